// The line breaks and grapheme clusters of a text by ICU's iterators alone: the reference that
// those found without ICU are checked against. No GoogleTest here: the fuzz targets link it too.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace veskor::test {

// Every break after the start of text, its end the last.
std::vector<std::size_t> IcuLineBreaks(std::string_view text);

// Every end of a grapheme cluster, the text's end the last.
std::vector<std::size_t> IcuClusterEnds(std::string_view text);

}  // namespace veskor::test
