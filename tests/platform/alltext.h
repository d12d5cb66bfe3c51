// The whole text of a model in one string, paragraphs joined by '|', for compact expectations.
#pragma once

#include <string>

#include "platform/textmodel.h"

namespace veskor::test {

inline std::string AllText(const TextModel& m) {
  std::string out;
  for (std::size_t i = 0; i < m.Buffer().ParagraphCount(); ++i) {
    if (i > 0) {
      out += '|';
    }
    out += m.Buffer().Paragraph(i);
  }
  return out;
}

}  // namespace veskor::test
