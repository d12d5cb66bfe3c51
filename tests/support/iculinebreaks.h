// The line breaks of a text by ICU's line-break iterator alone: the reference that the breaks
// found without ICU are checked against. No GoogleTest here: the fuzz targets link it too.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace veskor::test {

// Every break after the start of text, its end the last.
std::vector<std::size_t> IcuLineBreaks(std::string_view text);

}  // namespace veskor::test
