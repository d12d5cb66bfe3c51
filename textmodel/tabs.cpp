/*
 * Expands a line's tabs to spaces, up to a given length.
 */
#include "textmodel/tabs.h"

#include <algorithm>

#include "textmodel/textbuffer.h"

namespace veskor {

std::string ExpandTabs(std::string_view text, std::size_t capacity) {
  std::string out;
  std::size_t col = 0;
  for (std::size_t i = 0; i < text.size() && out.size() < capacity; ++i) {
    const std::size_t next = AdvanceColumn(col, text[i]);
    if (text[i] == '\t') {
      // A tab spanning 5 columns with room for 2 adds 2 spaces.
      out.append(std::min(next - col, capacity - out.size()), ' ');
    } else {
      out.push_back(text[i]);
    }
    col = next;
  }
  return out;
}

}  // namespace veskor
