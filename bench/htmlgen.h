// A made-up HTML document that looks like real pages, for measuring the conversion.
#pragma once

#include <cstdint>
#include <string>

namespace veskor::bench {

enum class LineBreaks { Dos, Unix };

// Writes a document of at least size bytes to path: headings, paragraphs with short and long
// lines (some over 2048 bytes), lists, links, tables, comments, named and numeric references.
// The same size and breaks give the same bytes. Throws FileError when path cannot be written.
void WriteGeneratedHtml(const std::string& path, std::uint64_t size, LineBreaks breaks);

}  // namespace veskor::bench
