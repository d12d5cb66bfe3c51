/*
 * Walks an ICU root-locale break iterator over UTF-8 text and returns the byte offsets it stops
 * at. Both public functions pass a per-thread iterator to one shared walk, which throws when ICU
 * reports an error, so that a failure is not mistaken for a text without breaks.
 */
#include "tests/support/iculinebreaks.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace veskor::test {

namespace {

// The boundaries after the start that iterator finds in text.
std::vector<std::size_t> Boundaries(icu::BreakIterator* iterator, std::string_view text) {
  if (iterator == nullptr) {
    throw std::runtime_error("ICU: no break iterator");
  }
  UErrorCode status = U_ZERO_ERROR;
  UText utext = UTEXT_INITIALIZER;
  // A UText over UTF-8 indexes by byte, so the clusters of "aé" end at 1 and 3.
  utext_openUTF8(&utext, text.data(), static_cast<std::int64_t>(text.size()), &status);
  if (U_SUCCESS(status)) {
    iterator->setText(&utext, status);
  }
  std::vector<std::size_t> boundaries;
  // Starting with next() leaves out offset 0.
  for (std::int32_t b = U_SUCCESS(status) ? iterator->next() : icu::BreakIterator::DONE;
       b != icu::BreakIterator::DONE; b = iterator->next()) {
    boundaries.push_back(static_cast<std::size_t>(b));
  }
  // Closed before the status check, so the throw leaves no UText open.
  utext_close(&utext);
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU: ") + u_errorName(status));
  }
  return boundaries;
}

}  // namespace

// The iterators are made once a thread: the sweeps ask for many short texts.
std::vector<std::size_t> IcuLineBreaks(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  thread_local const std::unique_ptr<icu::BreakIterator> lines(
      icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
  return Boundaries(lines.get(), text);
}

// An iterator holds its text and position, hence one per thread.
std::vector<std::size_t> IcuClusterEnds(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  thread_local const std::unique_ptr<icu::BreakIterator> clusters(
      icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
  return Boundaries(clusters.get(), text);
}

}  // namespace veskor::test
