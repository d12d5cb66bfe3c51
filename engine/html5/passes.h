// The passes of veskor-convert --html5, for today's pages: tags by their names, script and
// style left out, every reference of HTML5 decoded into the output's encoding. Each streams
// its source in bounded memory, as the passes of passes.h do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/html5/encoding.h"
#include "engine/html5/textlines.h"
#include "engine/io/passio.h"

namespace veskor {

// Removes tags, recognised by their names whatever their attributes; blocks, br, hr and li leave
// the line structure of the default rules, links become lines with showHref; comments and the
// content of script, style, template and title are left out. References pass untouched.
void Html5StripMarkup(PassInput& in, PassOutput& out, bool showHref);
// The file form skips the first skipBytes bytes of the source (a byte order mark).
void Html5StripMarkup(const std::string& source, const std::string& destination, bool showHref,
                      std::size_t skipBytes);

// Decodes named and numeric references as HTML5 does, recodes the text from source to output
// and folds runs of blank lines as DecodeCharRefs does. A reference whose character the output
// lacks is written as it came. Bytes that are no UTF-8 in a UTF-8 source are read as
// Windows-1252.
void Html5DecodeRefs(PassInput& in, PassOutput& out, TextEncoding source, OutputEncoding output);
void Html5DecodeRefs(const std::string& source, const std::string& destination,
                     TextEncoding sourceEncoding, OutputEncoding output);

// Lays a page out as text through lines, in UTF-8: script and style left out, every
// reference decoded, whitespace collapsed outside preformatted text, blocks apart by a blank
// line, lists with their markers, headings underlined, table rows on one line each; with
// showLinks each link's number after its text and the list of their targets at the end. A
// 0x1A is an ordinary byte; NUL and the other controls but tab and line breaks are dropped.
void Html5Layout(PassInput& in, TextLines& lines, TextEncoding source, bool showLinks);

// Recodes the layout's UTF-8 into a single-byte output: Windows-1252, a character it lacks
// as its numeric reference; or code page 850 with CR LF line breaks, a character it lacks as
// the OEM table's best fit or '?'.
void RecodeUtf8(PassInput& in, PassOutput& out, OutputEncoding output);

// Ends every line with CR LF, the last one included, as the OEM pass does, without recoding.
void EndLinesWithCrLf(PassInput& in, PassOutput& out);

}  // namespace veskor
