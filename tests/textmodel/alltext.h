// A text model's text in forms that make compact expectations.
#pragma once

#include <string>
#include <vector>

#include "textmodel/textmodel.h"

namespace veskor::test {

// The whole text in one string, paragraphs joined by '|'.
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

inline std::vector<std::string> Paragraphs(const TextModel& m) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < m.Buffer().ParagraphCount(); ++i) {
    out.emplace_back(m.Buffer().Paragraph(i));
  }
  return out;
}

}  // namespace veskor::test
