// The engine's passes scan and copy in bulk; these tests hold them to the byte-at-a-time
// rules on random inputs rich in the bytes that matter, fed in pieces of every small size.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "engine/legacy/oem.h"
#include "engine/simd/scan.h"
#include "tests/engine/legacy/run_pass.h"
#include "tests/support/bytes.h"
#include "tests/support/reference_passes.h"

namespace veskor {
namespace {

std::string RandomInput(std::mt19937& rng, std::size_t maxLength) {
  static const std::vector<std::string> pieces = {"<",
                                                  ">",
                                                  "&",
                                                  ";",
                                                  "\r",
                                                  "\n",
                                                  "\r\n",
                                                  " ",
                                                  "  ",
                                                  "\x1A",
                                                  "#",
                                                  "a",
                                                  "Z",
                                                  "\xE4",
                                                  "\x80",
                                                  std::string(1, '\0'),
                                                  "<P>",
                                                  "<p>",
                                                  "<BR>",
                                                  "<LI>",
                                                  "<HR>",
                                                  "<hr size=2>",
                                                  "<TITLE>",
                                                  "</TITLE>",
                                                  "<a href='x.htm'>",
                                                  "<A HREF=\"#top\">",
                                                  "&amp;",
                                                  "&ouml;",
                                                  "&#214;",
                                                  "&#38;",
                                                  "&uml;",
                                                  "&60;",
                                                  "&abcdefg",
                                                  "\r\n\r\n",
                                                  " \r\n ",
                                                  "text ",
                                                  "<!-- c -->",
                                                  "\t"};
  std::uniform_int_distribution<std::size_t> count(0, maxLength);
  std::uniform_int_distribution<std::size_t> pick(0, pieces.size() - 1);
  std::string s;
  const std::size_t n = count(rng);
  for (std::size_t i = 0; i < n; ++i) {
    s += pieces[pick(rng)];
  }
  return s;
}

template <typename Pass>
void ExpectSameAsReference(const char* name, Pass&& pass,
                           const std::function<std::string(const std::string&)>& reference) {
  // Each scan level the processor has, the portable one included.
  const ScanLevel best = CurrentScanLevel();
  for (const ScanLevel level : AvailableScanLevels()) {
    SetScanLevel(level);
    std::mt19937 rng(20261222);
    for (int round = 0; round < 3000; ++round) {
      const std::string input = RandomInput(rng, 40);
      const std::string expected = reference(input);
      for (const auto& [chunk, buffer] : {std::pair<std::size_t, std::size_t>{1, 1},
                                          {2, 3},
                                          {7, 5},
                                          {SIZE_MAX, kPassBufferSize}}) {
        const std::string got = test::RunPass(pass, input, chunk, buffer);
        ASSERT_EQ(test::Printable(got), test::Printable(expected))
            << name << " input " << test::Printable(input) << " chunk " << chunk << " buffer "
            << buffer << " scan " << ScanLevelName(level);
      }
    }
  }
  SetScanLevel(best);
}

TEST(Differential, StripMarkup) {
  for (const bool showHref : {false, true}) {
    ExpectSameAsReference(
        "StripMarkup",
        [showHref](PassInput& in, PassOutput& out) { StripMarkup(in, out, showHref); },
        [showHref](const std::string& s) { return reference::StripMarkup(s, showHref); });
  }
}

// StripMarkup judges 64-byte blocks at once, looks a few bytes past each '<', and works a
// window of the buffer at a time: every kind of piece at every offset near those edges, fed
// through buffers and reads that split it at every point.
TEST(Differential, StripMarkupAtEveryOffsetOfBlocksWindowsAndRefills) {
  static const std::vector<std::string> pieces = {"<P>",
                                                  "<br>",
                                                  "<Li>",
                                                  "<hr size=2>",
                                                  "<HR>",
                                                  "<TITLE>T</title>x",
                                                  "<title>",
                                                  "<a href=\"x.htm\">",
                                                  "<A HREF=\"#t\">",
                                                  "<b>",
                                                  "</b>",
                                                  "<!-- c -->",
                                                  "a > b",
                                                  "<a title='<'>",
                                                  "<",
                                                  ">",
                                                  "<p",
                                                  "<P\x1A>",
                                                  "x\x1A<b>",
                                                  "<>",
                                                  "<<>>",
                                                  "<hR",
                                                  "<a hre",
                                                  "<a href"};
  struct Feed {
    std::size_t chunk;
    std::size_t buffer;
  };
  // Where the piece starts, and how the input is fed: around the first blocks through buffers
  // and reads of every kind, around the end of a 4 KiB buffer, and around the end of an 8 KiB
  // window of a whole buffer.
  struct Stretch {
    std::size_t first;
    std::size_t last;
    std::vector<Feed> feeds;
  };
  const std::vector<Stretch> stretches = {
      {0, 140, {{SIZE_MAX, kPassBufferSize}, {7, 100}, {64, 64}, {1, 1}}},
      {4096 - 72, 4096 + 8, {{SIZE_MAX, 4096}}},
      {8192 - 72, 8192 + 8, {{SIZE_MAX, kPassBufferSize}}}};
  const ScanLevel best = CurrentScanLevel();
  for (const std::string& piece : pieces) {
    for (const Stretch& stretch : stretches) {
      for (std::size_t at = stretch.first; at <= stretch.last; ++at) {
        // Text with tags in turn before the piece, so that blocks are judged whole up to it;
        // at odd offsets the last of those tags is cut, and the piece stands inside it.
        std::string input;
        while (input.size() + 12 <= at) {
          input += at % 2 == 0 ? "ab<i>cd</i> " : "text  <u>x</u";
        }
        input.resize(at, 'z');
        input += piece + "tail<b>bold</b> <P>end";
        for (const bool showHref : {false, true}) {
          const auto pass = [showHref](PassInput& in, PassOutput& out) {
            StripMarkup(in, out, showHref);
          };
          const std::string expected = reference::StripMarkup(input, showHref);
          for (const ScanLevel level : AvailableScanLevels()) {
            SetScanLevel(level);
            for (const Feed& feed : stretch.feeds) {
              ASSERT_EQ(test::Printable(test::RunPass(pass, input, feed.chunk, feed.buffer)),
                        test::Printable(expected))
                  << test::Printable(piece) << " at " << at << " chunk " << feed.chunk << " buffer "
                  << feed.buffer << " links " << showHref << " scan " << ScanLevelName(level);
            }
          }
        }
      }
    }
  }
  SetScanLevel(best);
}

// Tags longer than the kept text, than a block and than a window, ending at every offset
// around a block's end.
TEST(Differential, StripMarkupLongTagsAcrossBlocksAndWindows) {
  const ScanLevel best = CurrentScanLevel();
  for (const ScanLevel level : AvailableScanLevels()) {
    SetScanLevel(level);
    for (const bool showHref : {false, true}) {
      const auto pass = [showHref](PassInput& in, PassOutput& out) {
        StripMarkup(in, out, showHref);
      };
      for (const std::string head : {"<a href=\"", "<hr ", "<b ", "<title "}) {
        for (const std::size_t length : {250u, 260u, 8190u, 8300u}) {
          for (std::size_t shift = 0; shift < 70; shift += 3) {
            const std::string input = std::string(shift, 'x') + head + std::string(length, 'y') +
                                      "\">after<p>" + std::string(shift, 'w');
            const std::string expected = reference::StripMarkup(input, showHref);
            for (const std::size_t buffer :
                 {std::size_t{100}, std::size_t{4096}, kPassBufferSize}) {
              ASSERT_EQ(test::RunPass(pass, input, SIZE_MAX, buffer), expected)
                  << head << " length " << length << " shift " << shift << " buffer " << buffer
                  << " links " << showHref << " scan " << ScanLevelName(level);
            }
          }
        }
      }
    }
  }
  SetScanLevel(best);
}

TEST(Differential, DecodeCharRefs) {
  ExpectSameAsReference(
      "DecodeCharRefs", [](PassInput& in, PassOutput& out) { DecodeCharRefs(in, out); },
      [](const std::string& s) { return reference::DecodeCharRefs(s); });
}

TEST(Differential, ConvertUnixToDos) {
  ExpectSameAsReference(
      "ConvertUnixToDos", [](PassInput& in, PassOutput& out) { ConvertUnixToDos(in, out); },
      [](const std::string& s) { return reference::ConvertUnixToDos(s); });
}

TEST(Differential, ConvertToOem) {
  ExpectSameAsReference(
      "ConvertToOem", [](PassInput& in, PassOutput& out) { ConvertToOem(in, out); },
      [](const std::string& s) { return reference::ConvertToOem(s, kAnsiToOem); });
}

TEST(Differential, ClassifyLineEnds) {
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    const std::string input = RandomInput(rng, 6);
    for (std::size_t chunk : {1u, 2u, 1000u}) {
      ASSERT_EQ(test::Classify(input, chunk), reference::ClassifyLineEnds(input))
          << test::Printable(input);
    }
  }
}

TEST(Differential, LongLinesAcrossTheLineBuffer) {
  // Lines longer than the OEM pass's line buffer, with breaks falling on every offset near it.
  for (std::size_t length = 2040; length < 2060; ++length) {
    const std::string input = std::string(length, '\xE9') + "\r\n" + std::string(length, 'b') +
                              "\r" + std::string(length, '\0');
    EXPECT_EQ(test::Oem(input), reference::ConvertToOem(input, kAnsiToOem)) << length;
  }
}

// The passes that copy and mark in blocks of 64 bytes and pieces of 4096, each with its
// reference.
struct BlockPass {
  const char* name;
  std::function<void(PassInput&, PassOutput&)> run;
  std::function<std::string(const std::string&)> reference;
};

const std::vector<BlockPass>& BlockPasses() {
  static const std::vector<BlockPass> passes = {
      {"DecodeCharRefs", [](PassInput& in, PassOutput& out) { DecodeCharRefs(in, out); },
       [](const std::string& s) { return reference::DecodeCharRefs(s); }},
      {"ConvertUnixToDos", [](PassInput& in, PassOutput& out) { ConvertUnixToDos(in, out); },
       [](const std::string& s) { return reference::ConvertUnixToDos(s); }},
      {"ConvertToOem", [](PassInput& in, PassOutput& out) { ConvertToOem(in, out); },
       [](const std::string& s) { return reference::ConvertToOem(s, kAnsiToOem); }}};
  return passes;
}

// The pass reading bytes of exactly their size in place, so that a read past them is caught.
std::string RunInPlace(const BlockPass& pass, const std::string& input) {
  const std::vector<std::uint8_t> exact(input.begin(), input.end());
  test::MemorySink sink;
  PassInput in{std::span<const std::uint8_t>(exact)};
  PassOutput out(sink);
  pass.run(in, out);
  out.Flush();
  return sink.Bytes();
}

// The passes reach past a block or a piece while a reference or a line break lasts. Each
// pattern stands across each edge at every offset near it, ahead of a short and a long tail,
// read in buffers that end near the edges too, and read in place.
TEST(Differential, PatternsAcrossTheEdgesOfBlocksPiecesAndBuffers) {
  const std::vector<std::string> patterns = {"&amp;",
                                             "&ouml;x",
                                             "&frac12;",
                                             "&#214;",
                                             "&abcdefg&amp;",
                                             "&abcdefg&abcdefg&q",
                                             "&&&;",
                                             "&amp",
                                             "\r",
                                             "\r\n",
                                             "\r\r\n",
                                             "\r\rx",
                                             "\r\n\r\n  \n x",
                                             "\r\r\r",
                                             "\r\n&amp;",
                                             "\r\n\r\n&x",
                                             "\r&abc",
                                             "\n\n",
                                             "\xE9\xE9\xE9\xE9\xE9\xE9\xE9",
                                             "\xFF\r\xE4\n",
                                             "\x1A&amp;"};
  const ScanLevel best = CurrentScanLevel();
  for (const std::string& pattern : patterns) {
    for (const std::size_t edge : {64u, 4096u}) {
      for (std::size_t at = edge - 9; at <= edge + 1; ++at) {
        for (const std::size_t tail : {0u, 1u, 70u}) {
          // Text with a high byte now and then, so that the blocks before hold some.
          std::string input;
          for (std::size_t i = 0; i < at; ++i) {
            input += i % 29 == 5 ? '\xE4' : static_cast<char>('a' + i % 26);
          }
          input += pattern + std::string(tail, 'z');
          for (const BlockPass& pass : BlockPasses()) {
            const std::string expected = pass.reference(input);
            for (const ScanLevel level : AvailableScanLevels()) {
              SetScanLevel(level);
              const auto where = [&] {
                return std::string(pass.name) + " pattern " + test::Printable(pattern) + " at " +
                       std::to_string(at) + " tail " + std::to_string(tail) + " scan " +
                       ScanLevelName(level);
              };
              for (const std::size_t buffer : {edge, edge + 1, at, kPassBufferSize}) {
                ASSERT_EQ(test::Printable(test::RunPass(pass.run, input, SIZE_MAX, buffer)),
                          test::Printable(expected))
                    << where() << " buffer " << buffer;
              }
              ASSERT_EQ(test::Printable(RunInPlace(pass, input)), test::Printable(expected))
                  << where() << " in place";
            }
          }
        }
      }
    }
  }
  SetScanLevel(best);
}

// Every entry of the table, and texts near one (without its ';', with a byte changed, cut
// short, run on), with text behind it, so that the reference is decoded from the bulk of the
// buffered bytes and not only at their end.
TEST(Differential, TableEntriesAndNearMissesInsideText) {
  std::vector<std::string> texts;
  for (const std::string_view table : kCharRefTable) {
    std::size_t i = 0;
    while (i + 1 < table.size()) {
      const std::size_t semicolon = table.find(';', i + 1);
      const std::string text(table.substr(i + 1, semicolon - i));
      std::string changed = text;
      changed[0] = static_cast<char>(changed[0] ^ 0x20);
      texts.insert(texts.end(), {text, text.substr(0, text.size() - 1), changed, text.substr(1),
                                 text.substr(0, text.size() - 1) + "x;", text + ";", "&" + text,
                                 text + "&" + text});
      i = semicolon + 2;
    }
  }
  const ScanLevel best = CurrentScanLevel();
  const BlockPass& decode = BlockPasses()[0];
  for (const std::string& text : texts) {
    for (const std::string& input :
         {"a&" + text + " text after it",
          "&" + text + "\r\n&" + text + "\r\n\r\n&" + text + " and more text"}) {
      const std::string expected = decode.reference(input);
      for (const ScanLevel level : AvailableScanLevels()) {
        SetScanLevel(level);
        ASSERT_EQ(test::Printable(RunInPlace(decode, input)), test::Printable(expected))
            << test::Printable(input) << " scan " << ScanLevelName(level);
      }
    }
  }
  SetScanLevel(best);
}

// Long random inputs cross many blocks and pieces, in buffers that end inside the pieces.
TEST(Differential, LongInputsAcrossPieces) {
  const ScanLevel best = CurrentScanLevel();
  std::mt19937 rng(15);
  for (int round = 0; round < 40; ++round) {
    const std::string input = RandomInput(rng, 4000);
    for (const BlockPass& pass : BlockPasses()) {
      const std::string expected = pass.reference(input);
      for (const ScanLevel level : AvailableScanLevels()) {
        SetScanLevel(level);
        for (const std::size_t buffer : {4095u, 4097u, 10000u, 65536u}) {
          ASSERT_EQ(test::Printable(test::RunPass(pass.run, input, SIZE_MAX, buffer)),
                    test::Printable(expected))
              << pass.name << " round " << round << " buffer " << buffer << " scan "
              << ScanLevelName(level);
        }
        ASSERT_EQ(test::Printable(RunInPlace(pass, input)), test::Printable(expected))
            << pass.name << " in place, round " << round << " scan " << ScanLevelName(level);
      }
    }
  }
  SetScanLevel(best);
}

}  // namespace
}  // namespace veskor
