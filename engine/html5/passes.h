// The passes of veskor-convert --html5, for today's pages: the layout of the page as text,
// and the recoding and line ends of its output. Each streams its source in bounded memory, as
// the passes of passes.h do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/html5/encoding.h"
#include "engine/html5/textlines.h"
#include "engine/io/passio.h"

namespace veskor {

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
