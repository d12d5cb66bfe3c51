#include "tests/support/iculinebreaks.h"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace veskor::test {

std::vector<std::size_t> IcuLineBreaks(std::string_view text) {
  UErrorCode status = U_ZERO_ERROR;
  // Made once a thread: the sweeps ask for many short texts.
  thread_local const std::unique_ptr<icu::BreakIterator> lines(
      icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
  if (!lines) {
    throw std::runtime_error("ICU line breaks: no iterator");
  }
  UText utext = UTEXT_INITIALIZER;
  utext_openUTF8(&utext, text.data(), static_cast<std::int64_t>(text.size()), &status);
  if (U_SUCCESS(status)) {
    lines->setText(&utext, status);
  }
  std::vector<std::size_t> breaks;
  for (std::int32_t b = U_SUCCESS(status) ? lines->next() : icu::BreakIterator::DONE;
       b != icu::BreakIterator::DONE; b = lines->next()) {
    breaks.push_back(static_cast<std::size_t>(b));
  }
  utext_close(&utext);
  if (U_FAILURE(status)) {
    throw std::runtime_error(std::string("ICU line breaks: ") + u_errorName(status));
  }
  return breaks;
}

}  // namespace veskor::test
