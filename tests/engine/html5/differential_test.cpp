// The line-end pass of --html5 scans and copies in bulk; this test holds it to its
// byte-at-a-time rendering on random inputs rich in the bytes that matter, fed in pieces of
// every small size.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/html5/passes.h"
#include "tests/engine/legacy/run_pass.h"
#include "tests/support/bytes.h"
#include "tests/support/html5_reference.h"

namespace veskor {
namespace {

// Joins randomly drawn byte sequences into inputs and checks that the bulk EndLinesWithCrLf pass
// writes the same bytes as its reference. RandomInput makes one input from the list it is given.
// ExpectSameAsReference renders that input once with the reference, then runs the pass over it
// four times, changing the chunk and buffer sizes. The reference sees the whole string, so a
// difference between those four runs can come only from how the input was fed or buffered. One
// random engine runs through the rounds, so each input depends on the draws before it.
std::string RandomInput(std::mt19937& rng, const std::vector<std::string>& pieces,
                        std::size_t maxLength) {
  // The limit counts pieces, not bytes, and both ends can be drawn. Zero gives an empty input, and
  // thirty draws of "&NotEqualTilde;" would give 450 bytes.
  std::uniform_int_distribution<std::size_t> count(0, maxLength);
  // The list must not be empty: size() - 1 is unsigned and would wrap to a huge index.
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string s;
  const std::size_t n = count(rng);
  for (std::size_t i = 0; i < n; ++i) {
    s += pieces[pick(rng)];
  }
  return s;
}

// Fragments stand beside whole constructs so that neighbours can complete or break one another:
// "\r" followed by "\n" gives the same bytes as "\r\n". Each entry is equally likely, so every
// addition makes the line ends a little rarer.
const std::vector<std::string> kRefPieces = {"&",
                                             ";",
                                             "#",
                                             "x",
                                             "X",
                                             "0",
                                             "1",
                                             "9",
                                             "a",
                                             "f",
                                             "g",
                                             "amp",
                                             "amp;",
                                             "&amp;",
                                             "&lt",
                                             "&not",
                                             "&notin;",
                                             "&notit;",
                                             "&mdash;",
                                             "&mdash",
                                             "&euro;",
                                             "&rarr;",
                                             "&NotEqualTilde;",
                                             "&fjlig;",
                                             "&#",
                                             "&#x",
                                             "&#233;",
                                             "&#x2014;",
                                             "&#0;",
                                             "&#xD800;",
                                             "&#x110000;",
                                             "&#128;",
                                             "&#x81;",
                                             "&#99999999999;",
                                             "&#0000000065;",
                                             "&#26;",
                                             "\r",
                                             "\n",
                                             "\r\n",
                                             "\r\n\r\n",
                                             " ",
                                             "\x1A",
                                             "\xC3\xA9",
                                             "\xE2\x80\x94",
                                             "\xF0\x9F\x98\x80",
                                             "\xC3",
                                             "\xE2\x80",
                                             "\x80",
                                             "\xE9",
                                             "\xFF",
                                             "\xED\xA0\x80",
                                             "\xE2\x94\x80",
                                             "\xE4\xB8\xAD",
                                             "AT&T ",
                                             "&Auml;",
                                             "&auml"};

// The pass is called 8000 times, four times for each of 2000 inputs, so it must carry nothing over
// from one call to the next.
template <typename Pass, typename Reference>
void ExpectSameAsReference(const std::vector<std::string>& pieces, Pass&& pass,
                           Reference&& reference, const std::string& name) {
  // A constant seed brings a failing round back on the next run. The engine's numbers are fixed by
  // the standard but the distributions' are not, so another standard library may build other
  // inputs.
  std::mt19937 rng(20261222);
  for (int round = 0; round < 2000; ++round) {
    const std::string input = RandomInput(rng, pieces, 30);
    const std::string expected = reference(input);
    // With a chunk of 1 the two bytes of "\r\n" arrive apart. The middle pairs put the chunk below
    // the buffer size and then above it, and SIZE_MAX sets no limit on a piece.
    for (const auto& [chunk, buffer] :
         {std::pair<std::size_t, std::size_t>{1, 1}, {2, 3}, {7, 5}, {SIZE_MAX, kPassBufferSize}}) {
      const std::string got = test::RunPass(pass, input, chunk, buffer);
      ASSERT_EQ(test::Printable(got), test::Printable(expected))
          << name << " input " << test::Printable(input) << " chunk " << chunk << " buffer "
          << buffer;
    }
  }
}

TEST(Html5Differential, EndLinesWithCrLf) {
  ExpectSameAsReference(
      kRefPieces, [](PassInput& in, PassOutput& out) { EndLinesWithCrLf(in, out); },
      [](const std::string& s) { return reference::EndLinesWithCrLf(s); }, "EndLinesWithCrLf");
}

}  // namespace
}  // namespace veskor
