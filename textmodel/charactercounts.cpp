/*
 * Turns positions of the text into character offsets and back, using a cached character count per
 * paragraph and running starts built from those counts. Queries call Refresh first, which fills
 * whatever is missing. Update changes only the counts an edit touched and marks the starts stale,
 * so the next query sums them again without counting the whole text.
 */
#include "textmodel/charactercounts.h"

#include <algorithm>
#include <iterator>

namespace veskor {

namespace {

std::size_t BreaksIn(std::string_view bytes) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), TextBuffer::kBreak));
}

}  // namespace

std::size_t CharacterCounts::CountParagraph(std::size_t para) const {
  const std::string_view text = model_.Buffer().Paragraph(para);
  return CharacterIndex(model_.Encoding(), text, 0, text.size());
}

// Must run once the buffer already holds the change, because CountParagraph reads the new text
// from the model.
void CharacterCounts::Update(const TextChange& change) {
  startsStale_ = true;
  if (counts_.empty()) {
    return;  // nothing counted yet: counted in full when first asked
  }
  const std::size_t para = change.Pos.para;
  const std::size_t breaks = BreaksIn(change.Bytes);
  const auto at = counts_.begin() + static_cast<std::ptrdiff_t>(para);
  switch (change.Kind) {
    case TextChangeKind::Inserted:
      // Text with two breaks put into paragraph 3 opens slots 4 and 5, then 3, 4 and 5 are
      // counted.
      counts_.insert(std::next(at), breaks, 0);
      for (std::size_t p = para; p <= para + breaks; ++p) {
        counts_[p] = CountParagraph(p);
      }
      break;
    case TextChangeKind::Erased:
      // The erased breaks joined that many following paragraphs to this one, so their entries go
      // and the joined paragraph is counted again.
      counts_.erase(std::next(at), std::next(at, static_cast<std::ptrdiff_t>(breaks) + 1));
      counts_[para] = CountParagraph(para);
      break;
    case TextChangeKind::Replacing:
      break;
    case TextChangeKind::Replaced:
      counts_.clear();
      break;
  }
}

void CharacterCounts::Refresh() const {
  const TextBuffer& buffer = model_.Buffer();
  if (counts_.empty()) {
    counts_.resize(buffer.ParagraphCount());
    for (std::size_t p = 0; p < counts_.size(); ++p) {
      counts_[p] = CountParagraph(p);
    }
    startsStale_ = true;
  }
  if (!startsStale_) {
    return;
  }
  starts_.resize(counts_.size() + 1);
  std::size_t offset = 0;
  for (std::size_t p = 0; p < counts_.size(); ++p) {
    starts_[p] = offset;
    offset += counts_[p] + 1;
  }
  // Paragraphs of 2 and 1 characters give starts 0 and 3, and the sum 5 becomes the end 4.
  starts_.back() = offset - 1;  // the last paragraph has no break
  startsStale_ = false;
}

std::size_t CharacterCounts::Count() const {
  Refresh();
  return starts_.back();
}

std::size_t CharacterCounts::ParagraphStart(std::size_t para) const {
  Refresh();
  return starts_[std::min(para, counts_.size() - 1)];
}

std::size_t CharacterCounts::ParagraphCount(std::size_t para) const {
  Refresh();
  return counts_[std::min(para, counts_.size() - 1)];
}

std::size_t CharacterCounts::OffsetOf(TextPos pos) const {
  Refresh();
  const std::size_t para = std::min(pos.para, counts_.size() - 1);
  const std::string_view text = model_.Buffer().Paragraph(para);
  return starts_[para] +
         CharacterIndex(model_.Encoding(), text, 0, std::min(pos.offset, text.size()));
}

TextPos CharacterCounts::PosOf(std::size_t offset) const {
  Refresh();
  offset = std::min(offset, starts_.back());
  // The last paragraph whose start is at or before offset.
  const auto it = std::upper_bound(starts_.begin(), std::prev(starts_.end()), offset);
  // The search leaves out the end entry, so the end offset still falls in the last paragraph.
  const auto para = static_cast<std::size_t>(std::distance(starts_.begin(), it)) - 1;
  const std::string_view text = model_.Buffer().Paragraph(para);
  return {para, CharacterOffset(model_.Encoding(), text, 0, offset - starts_[para], text.size())};
}

}  // namespace veskor
