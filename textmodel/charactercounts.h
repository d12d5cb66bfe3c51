// The document as one run of characters, as screen readers count it: characters as the user
// sees them (clusters in UTF-8, bytes in Windows-1252), each paragraph break one more.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "textmodel/textmodel.h"

namespace veskor {

class CharacterCounts {
 public:
  // Counts model's text when first asked; the owner passes on each change of the text.
  explicit CharacterCounts(const TextModel& model) : model_(model) {}

  // Keeps the counts in step with a change the model reports (see TextModel::TextChange).
  void Update(const TextChange& change);

  // Characters of the whole text.
  std::size_t Count() const;
  // The character offset of pos (a character boundary).
  std::size_t OffsetOf(TextPos pos) const;
  // The position of a character offset, clamped to the text.
  TextPos PosOf(std::size_t offset) const;
  // The offset at which paragraph para starts.
  std::size_t ParagraphStart(std::size_t para) const;
  // The characters of paragraph para, its break not counted.
  std::size_t ParagraphCount(std::size_t para) const;

 private:
  std::size_t CountParagraph(std::size_t para) const;
  // Counts every paragraph when nothing is counted, and the starts when they are stale.
  void Refresh() const;

  const TextModel& model_;
  mutable std::vector<std::size_t> counts_;  // per paragraph; empty until first asked
  mutable std::vector<std::size_t> starts_;  // per paragraph and one for the end
  mutable bool startsStale_ = true;
};

}  // namespace veskor
