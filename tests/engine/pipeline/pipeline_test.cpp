// The in-memory pass pipeline against the chain through work files, and against the
// byte-at-a-time reference passes, for every kind of source and every option.
#include "engine/pipeline/pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/io/fileerror.h"
#include "engine/legacy/oem.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/conversion.h"
#include "tests/support/bytes.h"
#include "tests/support/reference_passes.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

// What the work-file chain makes of source converted as kind.
std::string ThroughWorkFiles(const std::string& source, FileKind kind, bool oem, bool showHref) {
  test::TempDir dir;
  ConversionFiles files;
  files.SetWorkFiles(dir.Path());
  files.InputFile = dir.Write("source.htm", source);
  files.OutputFile = dir.File("output");
  files.FileKind = kind;
  if (kind == FileKind::Unix) {
    ConvertUnixToDos(files.InputFile, files.TempFile1);
  }
  RunConversion(files, oem, showHref);
  return test::FileExists(files.OutputFile) ? test::ReadFileBytes(files.OutputFile) : "";
}

// Works on whole strings, with no files or buffers that could cut a token in two. Markup goes
// before references because a decoded reference can give a less-than sign, which must stay as text
// and not be stripped as the start of a tag.
std::string ThroughReference(const std::string& source, FileKind kind, bool oem, bool showHref) {
  std::string s = kind == FileKind::Unix ? reference::ConvertUnixToDos(source) : source;
  s = reference::DecodeCharRefs(reference::StripMarkup(s, showHref));
  return oem ? reference::ConvertToOem(s, kAnsiToOem) : s;
}

// wholeBound is the amount RunPipeline may hold in memory before it turns to threads and pipes; 0
// sends it there at once.
std::string ThroughPipeline(const std::string& source, FileKind kind, bool oem, bool showHref,
                            std::size_t chunk, std::size_t wholeBound) {
  test::MemorySource in(source, chunk);
  test::MemorySink out;
  RunPipeline(in, out, kind, oem, showHref, wholeBound);
  return out.Bytes();
}

// The runner comes from the caller, so that a test can put many files through one and see whether
// a run leaves state behind; the chain is built anew each time.
std::string ThroughRunner(PipelineRunner& runner, const std::string& source, FileKind kind,
                          bool oem, bool showHref, std::size_t chunk) {
  test::MemorySource in(source, chunk);
  test::MemorySink out;
  runner.Run(in, out, ConversionPassChain(kind, oem, showHref));
  return out.Bytes();
}

// The size is given in pieces, not bytes. Single characters are among them so that chance builds
// tokens too, such as an ampersand, a # and a semicolon in a row. One piece in 29 is a 0x1A, so 60
// pieces hold about two, and much of a page can lie behind the end.
std::string RandomPage(std::mt19937& rng, std::size_t pieces) {
  static const char* const kPieces[] = {"<",        ">",
                                        "&",        ";",
                                        "\r",       "\n",
                                        "\r\n",     " ",
                                        "\x1A",     "#",
                                        "a",        "\xE4",
                                        "\x80",     "<P>",
                                        "<BR>",     "<LI>",
                                        "<HR>",     "<TITLE>",
                                        "</TITLE>", "<a href='x.htm'>",
                                        "&amp;",    "&ouml;",
                                        "&#214;",   "&nbsp;",
                                        "&abcdefg", "\r\n\r\n\r\n",
                                        "text ",    "<!-- c -->",
                                        "\t"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::string s;
  for (std::size_t i = 0; i < pieces; ++i) {
    s += kPieces[pick(rng)];
  }
  return s;
}

std::string SamplePage() {
  std::ifstream in(VESKOR_SAMPLE_PAGE, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sample page with its breaks made DOS ones, repeated past several pipe buffers.
std::string LargeRealPage() {
  const std::string sample = SamplePage();
  std::string dos;
  for (const char c : sample) {
    // Bare \n breaks are expected in the sample: each \n gets a \r in front, even one that has it
    // already.
    if (c == '\n') {
      dos += '\r';
    }
    dos += c;
  }
  std::string large;
  // Adds whole copies of the page until there are at least 12 * kPassBufferSize bytes; the last
  // copy may go past that.
  while (large.size() < 3 * kPassBufferSize * 4) {
    large += dos;
  }
  return large;
}

struct Options {
  bool oem;
  bool showHref;
};
constexpr Options kEveryOption[] = {{false, false}, {false, true}, {true, false}, {true, true}};
constexpr FileKind kKinds[] = {FileKind::Unix, FileKind::Dos, FileKind::Unknown};

// Each page goes through 3 kinds and 4 option pairs, and each of those through 6 pipeline runs and
// 3 runners, so 80 pages make 8640 comparisons.
TEST(Pipeline, RandomInputsGiveTheBytesOfTheWorkFileChain) {
  std::mt19937 rng(15);
  // One runner for every file, as a batch worker has; tiny buffers hand over byte by byte.
  PipelineRunner runners[] = {PipelineRunner(), PipelineRunner(2), PipelineRunner(7)};
  for (int round = 0; round < 80; ++round) {
    const std::string page = RandomPage(rng, round % 3 == 0 ? 3000 : 60);
    for (const FileKind kind : kKinds) {
      for (const Options o : kEveryOption) {
        const std::string expected = ThroughWorkFiles(page, kind, o.oem, o.showHref);
        // Checks the yardstick itself: the pipeline is compared with the work-file chain alone, so
        // a mistake common to both would show only against the reference.
        ASSERT_EQ(expected, ThroughReference(page, kind, o.oem, o.showHref));
        // In memory, and on threads with pipes (a bound of 0 holds nothing back).
        for (const std::size_t bound : {kPipelineWholeBound, std::size_t{0}, std::size_t{40}}) {
          // Each piece has at least one byte, so a page has 60 or more and a bound of 40 always
          // lies inside it: the source proves too long only after some of it is read. Reads of 7
          // bytes cut tags and references.
          for (const std::size_t chunk : {std::size_t{7}, SIZE_MAX}) {
            ASSERT_EQ(test::Printable(ThroughPipeline(page, kind, o.oem, o.showHref, chunk, bound)),
                      test::Printable(expected))
                << FileKindName(kind) << " oem " << o.oem << " href " << o.showHref << " bound "
                << bound << " chunk " << chunk << " input " << test::Printable(page);
          }
        }
        // These runners go on through all the pages without being made anew. With buffers of 2
        // bytes even a short tag crosses from one pass to the next in several parts.
        for (PipelineRunner& runner : runners) {
          ASSERT_EQ(test::Printable(ThroughRunner(runner, page, kind, o.oem, o.showHref, 7)),
                    test::Printable(expected))
              << FileKindName(kind) << " oem " << o.oem << " href " << o.showHref
              << " runner input " << test::Printable(page);
        }
      }
    }
  }
}

TEST(Pipeline, RealPageGivesTheBytesOfTheWorkFileChain) {
  PipelineRunner runner;
  const std::string sample = SamplePage();
  // SamplePage gives an empty string, not an error, for a file it cannot open. The check has to
  // come before LargeRealPage, whose loop ends only because the sample adds bytes to it.
  ASSERT_GT(sample.size(), 500u);
  const std::string large = LargeRealPage();
  for (const std::string* page : {&sample, &large}) {
    for (const FileKind kind : kKinds) {
      for (const Options o : kEveryOption) {
        const std::string expected = ThroughWorkFiles(*page, kind, o.oem, o.showHref);
        for (const std::size_t bound : {kPipelineWholeBound, std::size_t{0}}) {
          EXPECT_TRUE(ThroughPipeline(*page, kind, o.oem, o.showHref, SIZE_MAX, bound) == expected)
              << FileKindName(kind) << " oem " << o.oem << " href " << o.showHref << " bound "
              << bound << " size " << page->size();
        }
        EXPECT_TRUE(ThroughRunner(runner, *page, kind, o.oem, o.showHref, SIZE_MAX) == expected)
            << FileKindName(kind) << " oem " << o.oem << " href " << o.showHref << " runner size "
            << page->size();
      }
    }
  }
}

TEST(Pipeline, NothingWithNoKind) {
  EXPECT_EQ(
      ThroughPipeline("<P>x\r\n", FileKind::None, false, false, SIZE_MAX, kPipelineWholeBound), "");
}

// A source that fails after some bytes.
class FailingSource final : public ByteSource {
 public:
  explicit FailingSource(std::size_t failAfter) : left_(failAfter) {}
  // Hands out failAfter bytes in all and throws on the call after that: with 100, a Read of up to
  // 4096 gives 100 bytes and the next one throws. It never reports an end of its own.
  std::size_t Read(std::uint8_t* buf, std::size_t max) override {
    if (left_ == 0) {
      ThrowFileError("broken.htm", EIO);
    }
    const std::size_t n = std::min(max, left_);
    // Plain letters, with no markup and no 0x1A, give the passes no reason to stop before the
    // error.
    std::fill(buf, buf + n, 'x');
    left_ -= n;
    return n;
  }

 private:
  std::size_t left_;
};

TEST(Pipeline, ErrorsOfTheSourceAndOfTheSinkAreRaised) {
  PipelineRunner runner;
  for (const FileKind kind : kKinds) {
    // The runner's failures, between good runs: each starts afresh.
    for (const std::size_t failAfter : {std::size_t{0}, std::size_t{100}, std::size_t{700000}}) {
      SCOPED_TRACE(std::string(FileKindName(kind)) + " runner, source fails after " +
                   std::to_string(failAfter));
      FailingSource in(failAfter);
      test::MemorySink out;
      EXPECT_THROW(runner.Run(in, out, ConversionPassChain(kind, true, false)), FileError);
      // The same runner has to give the right bytes straight after the failure, so nothing of the
      // broken run may be left in its buffers or fibers.
      EXPECT_EQ(ThroughRunner(runner, "<P>a\r\n", kind, false, false, SIZE_MAX),
                ThroughWorkFiles("<P>a\r\n", kind, false, false));
    }
    for (const std::size_t failAfter : {std::size_t{0}, std::size_t{5000}, std::size_t{200000}}) {
      SCOPED_TRACE(std::string(FileKindName(kind)) + " runner, sink fails after " +
                   std::to_string(failAfter));
      const std::string page = LargeRealPage();
      const std::string expected = ThroughWorkFiles(page, kind, false, true);
      test::MemorySource in(page);
      test::MemorySink out(failAfter);
      try {
        runner.Run(in, out, ConversionPassChain(kind, false, true));
        // ADD_FAILURE lets the loops go on with the other cases, where FAIL would leave the test.
        ADD_FAILURE() << "no error raised";
      } catch (const FileError& e) {
        EXPECT_EQ(e.ErrorText(), "Disk full");
      }
      EXPECT_LE(out.Bytes().size(), failAfter);
      // What the sink took before it was full has to be the start of the right output, with
      // nothing lost, doubled or out of order.
      EXPECT_EQ(out.Bytes(), expected.substr(0, out.Bytes().size()));
    }
  }
  for (const FileKind kind : kKinds) {
    // Both ways of running are tried: within the bound on fibers, and with 0 on threads, where an
    // error has to be carried over to the caller's thread.
    for (const std::size_t bound : {kPipelineWholeBound, std::size_t{0}}) {
      SCOPED_TRACE(std::string(FileKindName(kind)) + " bound " + std::to_string(bound));
      for (const std::size_t failAfter : {std::size_t{0}, std::size_t{100}, std::size_t{700000}}) {
        FailingSource in(failAfter);
        test::MemorySink out;
        try {
          RunPipeline(in, out, kind, true, false, bound);
          ADD_FAILURE() << "no error raised";
        } catch (const FileError& e) {
          EXPECT_EQ(e.FileName(), "broken.htm");
        }
      }
      const std::string page = LargeRealPage();
      for (const std::size_t failAfter : {std::size_t{0}, std::size_t{5000}, std::size_t{200000}}) {
        test::MemorySource in(page);
        test::MemorySink out(failAfter);
        try {
          RunPipeline(in, out, kind, false, true, bound);
          ADD_FAILURE() << "no error raised";
        } catch (const FileError& e) {
          EXPECT_EQ(e.ErrorText(), "Disk full");
        }
        EXPECT_LE(out.Bytes().size(), failAfter);
      }
    }
  }
}

// A stream that fails when it is read again after handing out a 0x1A.
class FailsPastCtrlZ final : public ByteSource {
 public:
  explicit FailsPastCtrlZ(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(std::uint8_t* buf, std::size_t max) override {
    // Throws at the call after the one that gave a 0x1A. Bytes behind the 0x1A in the same read
    // are still handed out, since a reader cannot know of it before it has them.
    if (gaveCtrlZ_) {
      ThrowFileError("read past the end", EIO);
    }
    const std::size_t n = std::min(max, bytes_.size() - pos_);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_), n, buf);
    gaveCtrlZ_ = std::find(buf, buf + n, '\x1A') != buf + n;
    pos_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t pos_ = 0;
  bool gaveCtrlZ_ = false;
};

// Nothing after the first 0x1A counts, so a stream that goes on behind one is not read on.
TEST(Pipeline, StopsReadingAtTheFirstCtrlZ) {
  const std::string page = "<P>a&amp;b\r\n\x1A<P>more";
  // On fibers, and on threads with the reader ahead of the passes.
  for (const std::size_t bound : {kPipelineWholeBound, std::size_t{0}}) {
    FailsPastCtrlZ in(page);
    test::MemorySink out;
    RunPipeline(in, out, FileKind::Dos, false, false, bound);
    EXPECT_EQ(out.Bytes(), ThroughWorkFiles(page, FileKind::Dos, false, false))
        << "bound " << bound;
  }
}

// Passes of a made-up chain, each with its own effect on the bytes, to check the runner's
// hand-over by the bytes alone. Each stops at a 0x1A, as the conversion passes do.
enum class Effect { kUpper, kDouble, kDropThird, kStopAfter, kFailAfter };

// A pass counts the bytes it reads itself, not those of the source: behind kDouble, an after of
// 20000 is reached once 10000 source bytes have gone through. The two effects that stop or fail
// use after, and only kFailAfter uses index.
struct TestPass {
  Effect effect;
  std::size_t after = 0;  // bytes read before it stops or fails
  int index = 0;          // named in its error
};

// p is copied into the pass, which may outlive the TestPass it was made from, and read starts at 0
// in each run, so a pass can be run again. Apply follows the same rules on a whole string; a
// change to one needs the same change in the other.
PipelinePass MakePass(TestPass p) {
  return [p](PassInput& in, PassOutput& out) {
    std::size_t read = 0;
    while (!in.AtEnd()) {
      // Checked before the byte is read, so with after 0 the pass takes none. An input that ends
      // sooner lets the pass end normally, and a kFailAfter then raises no error.
      if ((p.effect == Effect::kStopAfter || p.effect == Effect::kFailAfter) && read == p.after) {
        if (p.effect == Effect::kStopAfter) {
          return;
        }
        ThrowFileError("pass " + std::to_string(p.index), EIO);
      }
      const std::uint8_t c = in.ReadChar();
      if (p.effect == Effect::kUpper) {
        out.WriteChar(c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 32) : c);
      } else if (p.effect == Effect::kDouble) {
        out.WriteChar(c);
        out.WriteChar(c);
      } else if (p.effect != Effect::kDropThird || read % 3 != 2) {
        // Copies the byte for the stopping and failing passes too, up to their limit. For
        // kDropThird, read runs from 0, so bytes 0, 1, 3 and 4 are kept and 2 and 5 dropped.
        out.WriteChar(c);
      }
      ++read;
    }
  };
}

// What the pass makes of all of text; throws where the pass fails.
std::string Apply(const TestPass& p, const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && text[i] != '\x1A'; ++i) {
    if ((p.effect == Effect::kStopAfter || p.effect == Effect::kFailAfter) && i == p.after) {
      if (p.effect == Effect::kFailAfter) {
        // A failing pass has no expected text; the error test puts a kStopAfter in its place
        // before it calls Apply.
        throw std::runtime_error("fails");
      }
      break;
    }
    const char c = text[i];
    if (p.effect == Effect::kUpper) {
      out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    } else if (p.effect == Effect::kDouble) {
      out += std::string(2, c);
    } else if (p.effect != Effect::kDropThird || i % 3 != 2) {
      out += c;
    }
  }
  return out;
}

std::vector<PipelinePass> MakeChain(const std::vector<TestPass>& passes) {
  std::vector<PipelinePass> chain;
  for (const TestPass& p : passes) {
    chain.push_back(MakePass(p));
  }
  return chain;
}

std::string RandomBytes(std::mt19937& rng, std::size_t n, bool withCtrlZ) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s(n, '\0');
  for (char& c : s) {
    c = static_cast<char>(byte(rng));
    // With a z in its place, a test decides where the first 0x1A stands. The passes here make none
    // of their own either, as kUpper only maps a-z to A-Z.
    if (c == '\x1A' && !withCtrlZ) {
      c = 'z';
    }
  }
  return s;
}

// Counts the bytes handed out, so that a test sees how far the source was read.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(const std::string& bytes, std::size_t chunk) : inner_(bytes, chunk) {}
  std::size_t Read(std::uint8_t* buf, std::size_t max) override {
    const std::size_t n = inner_.Read(buf, max);
    read_ += n;
    return n;
  }
  std::size_t BytesRead() const { return read_; }

 private:
  test::MemorySource inner_;
  std::size_t read_ = 0;
};

constexpr TestPass kUpper{Effect::kUpper};
constexpr TestPass kDouble{Effect::kDouble};
constexpr TestPass kDropThird{Effect::kDropThird};

// The expected bytes come from applying the passes one by one to the whole input. Through
// kDropThird, kDouble and kUpper, abc becomes ab, then aabb, then AABB. Five passes are one more
// than the work files allow.
TEST(PipelineRunner, EveryChainLengthGivesTheBytesOfItsPassesOneAfterTheOther) {
  const std::vector<std::vector<TestPass>> chains = {
      {kUpper},
      {kDouble, kUpper},
      {kDropThird, kDouble, kUpper},
      {kDouble, kDropThird, kDouble, kUpper},
      {kUpper, kDouble, kDropThird, kDouble, kDropThird},
  };
  struct Case {
    std::size_t size;
    std::size_t bufferSize;
    std::size_t chunk;
  };
  // The edges are an empty and a one-byte input, buffers of 2 bytes and reads of single bytes.
  // 70000 bytes in buffers of 7 mean at least 10000 fills for the first pass alone.
  const Case cases[] = {
      {0, 2, SIZE_MAX},
      {1, 2, SIZE_MAX},
      {5, 2, 1},
      {100, 2, 7},
      {100, 7, SIZE_MAX},
      {70000, 7, 4096},
      {70000, kRunnerBufferSize, 1},
      {70000, kRunnerBufferSize, SIZE_MAX},
      {1000000, 4096, SIZE_MAX},
      {1000000, kRunnerBufferSize, 65536},
  };
  std::mt19937 rng(1);
  PipelineRunner sharedRunner;
  for (const Case& c : cases) {
    // One runner per buffer size for every chain and input, and one for all of them.
    PipelineRunner runner(c.bufferSize);
    const std::string input = RandomBytes(rng, c.size, false);
    for (const std::vector<TestPass>& passes : chains) {
      std::string expected = input;
      for (const TestPass& p : passes) {
        expected = Apply(p, expected);
      }
      for (PipelineRunner* r : {&runner, &sharedRunner}) {
        test::MemorySource in(input, c.chunk);
        test::MemorySink out;
        r->Run(in, out, MakeChain(passes));
        ASSERT_TRUE(out.Bytes() == expected)
            << passes.size() << " passes, " << c.size << " bytes, buffers of " << c.bufferSize
            << ", reads of " << c.chunk;
      }
    }
  }
}

// When a pass returns early, the passes before it are still in the middle of their input and have
// to be ended too, while those behind it finish what they were given.
TEST(PipelineRunner, APassThatStopsStopsThePassesBeforeIt) {
  std::mt19937 rng(2);
  const std::string input = RandomBytes(rng, 1000000, false);
  PipelineRunner runner;
  // The stopping pass at every place of a chain of four.
  for (std::size_t at = 0; at < 4; ++at) {
    for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{20000}}) {
      std::vector<TestPass> passes = {kDouble, kUpper, kDropThird, kDouble};
      // Puts the stop in place of one pass. With it last and after 20000, kDropThird has to read
      // 30000 bytes, which kDouble makes from 15000 of the source; with it first, it reads 20000
      // itself. So 2 * after covers each place, and the buffers come on top.
      passes[at] = TestPass{Effect::kStopAfter, after};
      std::string expected = input;
      for (const TestPass& p : passes) {
        expected = Apply(p, expected);
      }
      CountingSource in(input, SIZE_MAX);
      test::MemorySink out;
      runner.Run(in, out, MakeChain(passes));
      EXPECT_TRUE(out.Bytes() == expected) << "stops at pass " << at << " after " << after;
      // Read no further than the buffers ahead of the stop.
      EXPECT_LE(in.BytesRead(), 2 * after + 8 * kRunnerBufferSize)
          << "stops at pass " << at << " after " << after;
    }
  }
}

TEST(PipelineRunner, AtACtrlZInTheMiddleTheWholeChainStops) {
  std::mt19937 rng(3);
  const std::string input =
      RandomBytes(rng, 300000, false) + "\x1A" + RandomBytes(rng, 300000, true);
  const std::vector<TestPass> passes = {kDropThird, kDouble, kUpper};
  std::string expected = input;
  for (const TestPass& p : passes) {
    expected = Apply(p, expected);
  }
  for (const std::size_t bufferSize : {std::size_t{7}, kRunnerBufferSize}) {
    PipelineRunner runner(bufferSize);
    CountingSource in(input, SIZE_MAX);
    test::MemorySink out;
    runner.Run(in, out, MakeChain(passes));
    EXPECT_TRUE(out.Bytes() == expected) << "buffers of " << bufferSize;
    // The first part is free of 0x1A, so 300000 bytes and the 0x1A itself make 300001; the read
    // that brought it may have filled the rest of one buffer.
    EXPECT_LE(in.BytesRead(), 300001 + bufferSize) << "buffers of " << bufferSize;
  }
}

TEST(PipelineRunner, AnErrorInAnyPassIsRaisedAndTheBytesBeforeItStayWritten) {
  std::mt19937 rng(4);
  // Longer than the largest after, and kDouble only lengthens it, so each failing pass does reach
  // its failure.
  const std::string input = RandomBytes(rng, 200000, false);
  PipelineRunner runner;
  for (std::size_t length = 1; length <= 4; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (const std::size_t after : {std::size_t{0}, std::size_t{10}, std::size_t{50000}}) {
        SCOPED_TRACE(std::to_string(length) + " passes, pass " + std::to_string(at) +
                     " fails after " + std::to_string(after));
        std::vector<TestPass> passes(length, kDouble);
        passes[at] = TestPass{Effect::kFailAfter, after, static_cast<int>(at)};
        // Without the failure the pass would copy: the bytes written are a start of these.
        std::vector<TestPass> whole = passes;
        whole[at] = TestPass{Effect::kStopAfter, SIZE_MAX};
        std::string expected = input;
        for (const TestPass& p : whole) {
          expected = Apply(p, expected);
        }
        test::MemorySource in(input);
        test::MemorySink out;
        try {
          runner.Run(in, out, MakeChain(passes));
          ADD_FAILURE() << "no error raised";
        } catch (const FileError& e) {
          EXPECT_EQ(e.FileName(), "pass " + std::to_string(at));
        }
        // The length is left open here and only the start compared. The least amount checked next
        // doubles with each pass behind the failing one: in a chain of four, pass 1 failing after
        // 10 bytes must leave 40 in the sink.
        EXPECT_EQ(out.Bytes(), expected.substr(0, out.Bytes().size()));
        // The failing pass's bytes before the failure reach the sink.
        EXPECT_GE(out.Bytes().size(), after << (length - 1 - at));
        // The runner goes on with the next file as if nothing had happened.
        test::MemorySource next("abc");
        test::MemorySink nextOut;
        runner.Run(next, nextOut, MakeChain({kUpper, kDouble}));
        EXPECT_EQ(nextOut.Bytes(), "AABBCC");
      }
    }
  }
}

TEST(PipelineRunner, ASinkThatFailsStopsEveryPass) {
  std::mt19937 rng(5);
  const std::string input = RandomBytes(rng, 500000, false);
  PipelineRunner runner;
  for (std::size_t length = 1; length <= 4; ++length) {
    for (const std::size_t failAfter : {std::size_t{0}, std::size_t{3}, std::size_t{100000}}) {
      // kUpper gives one byte for each byte read and changes nothing when applied again, so one
      // Apply stands for the whole chain and bytes read can be set against bytes written.
      const std::vector<TestPass> passes(length, kUpper);
      CountingSource in(input, SIZE_MAX);
      test::MemorySink out(failAfter);
      EXPECT_THROW(runner.Run(in, out, MakeChain(passes)), FileError)
          << length << " passes, sink fails after " << failAfter;
      EXPECT_EQ(out.Bytes(), Apply(kUpper, input).substr(0, out.Bytes().size()));
      // What was read beyond the bytes the sink took can only sit in buffers; a chain of four
      // passes is allowed six of them.
      EXPECT_LE(in.BytesRead(), failAfter + (length + 2) * kRunnerBufferSize)
          << length << " passes, sink fails after " << failAfter;
    }
  }
}

TEST(PipelineRunner, ManyFilesThroughOneRunnerStayWithinItsStacks) {
  std::mt19937 rng(6);
  PipelineRunner runner;
  const std::string large = LargeRealPage();
  for (int file = 0; file < 300; ++file) {
    // Files 0, 50 and so on to 250 are the large page; the others grow by 7 pieces from file to
    // file, up to 2094 for file 299.
    const std::string page =
        file % 50 == 0 ? large : RandomPage(rng, 1 + static_cast<std::size_t>(file) * 7);
    // 3 and 4 have no common divisor, so kind and options run through all 12 pairs every 12 files,
    // 25 times in 300.
    const FileKind kind = kKinds[file % 3];
    const Options o = kEveryOption[file % 4];
    ASSERT_TRUE(ThroughRunner(runner, page, kind, o.oem, o.showHref, SIZE_MAX) ==
                ThroughReference(page, kind, o.oem, o.showHref))
        << "file " << file << " " << FileKindName(kind) << " oem " << o.oem << " href "
        << o.showHref;
  }
  // With room to spare for deeper calls: errors thrown and reported on a fiber included.
  FailingSource broken(100);
  test::MemorySink out;
  EXPECT_THROW(runner.Run(broken, out, ConversionPassChain(FileKind::Unix, true, true)), FileError);
  // A value above 0 shows that the use is measured at all; without it the next check could pass
  // for nothing.
  EXPECT_GT(runner.DeepestStackUse(), 0u);
  EXPECT_LT(runner.DeepestStackUse(), kRunnerStackSize / 4);
}

}  // namespace
}  // namespace veskor
