// Tab expansion as the editor shows a line, shared by the display and the printout.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veskor {

// text with each tab made the spaces up to the next tab stop (every kTabSize columns, text
// starting at column 0); every other byte, control bytes included, takes one column and stays
// as it is. The result is cut after capacity characters, in the middle of a tab if need be.
std::string ExpandTabs(std::string_view text, std::size_t capacity);

}  // namespace veskor
