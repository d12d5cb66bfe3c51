// The in-memory pass pipeline against the chain through work files, and against the
// byte-at-a-time reference passes, for every kind of source and every option.
#include "engine/pipeline.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/conversion.h"
#include "engine/fileerror.h"
#include "engine/oem.h"
#include "engine/passes.h"
#include "tests/support/bytes.h"
#include "tests/support/reference_passes.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

// What the work-file chain makes of source converted as kind.
std::string ThroughWorkFiles(const std::string& source, const std::string& kind, bool oem,
                             bool showHref) {
  // The directory comes first because every other path is made inside it. It must also outlive the
  // final read of the output, which is done before this function returns.
  test::TempDir dir;
  ConversionFiles files;
  files.SetWorkFiles(dir.Path());
  files.InputFile = dir.Write("source.htm", source);
  files.OutputFile = dir.File("output");
  files.FileKind = kind;
  // For "unix" the break conversion is a call of its own that writes TempFile1, and it has to be
  // finished before RunConversion starts. The other kinds go to RunConversion with nothing but the
  // input file written.
  if (kind == "unix") {
    ConvertUnixToDos(files.InputFile, files.TempFile1);
  }
  RunConversion(files, oem, showHref);
  // A conversion that leaves no output file counts as empty output, so it compares equal to a
  // pipeline that wrote no bytes.
  return test::FileExists(files.OutputFile) ? test::ReadFileBytes(files.OutputFile) : "";
}

// Markup is stripped before references are decoded. In the other order a reference such as
// "&#60;", which stands for "<", could be taken for the start of a tag. Only "unix" changes the
// input here, so "dos" and "bad" expect the same bytes from the same source.
std::string ThroughReference(const std::string& source, const std::string& kind, bool oem,
                             bool showHref) {
  std::string s = kind == "unix" ? reference::ConvertUnixToDos(source) : source;
  s = reference::DecodeCharRefs(reference::StripMarkup(s, showHref));
  return oem ? reference::ConvertToOem(s, kAnsiToOem) : s;
}

std::string ThroughPipeline(const std::string& source, const std::string& kind, bool oem,
                            bool showHref, std::size_t chunk, std::size_t wholeBound) {
  test::MemorySource in(source, chunk);
  test::MemorySink out;
  RunPipeline(in, out, kind, oem, showHref, wholeBound);
  return out.Bytes();
}

// The count is of pieces drawn, not bytes: a piece is 1 to 16 bytes long, so 60 pieces give 60 to
// 960 bytes. Fragments can join into new constructs, as "<", "a", ">" do into a tag, or stay
// unfinished, like a lone "&" or a "<TITLE>" that is never closed.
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
  // Both ends of the distribution are inclusive, hence the - 1; without it a draw could index one
  // past the table.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::string s;
  for (std::size_t i = 0; i < pieces; ++i) {
    s += kPieces[pick(rng)];
  }
  return s;
}

// Binary mode keeps "\r\n" and 0x1A from being translated on platforms that do so. A file that
// can't be opened gives an empty string and no error.
std::string SamplePage() {
  std::ifstream in(VESKOR_SAMPLE_PAGE, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The sample page with its breaks made DOS ones, repeated past several pipe buffers.
std::string LargeRealPage() {
  const std::string sample = SamplePage();
  std::string dos;
  // Each "\n" gets a "\r" whatever stands before it: "a\nb" becomes "a\r\nb", but "a\r\nb" would
  // become "a\r\r\nb". The sample is therefore expected to have bare "\n" breaks.
  for (const char c : sample) {
    if (c == '\n') {
      dos += '\r';
    }
    dos += c;
  }
  std::string large;
  // Whole copies are appended, so the result is at least 12 times kPassBufferSize and may exceed
  // that by less than one copy.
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
const char* const kKinds[] = {"unix", "dos", "bad"};

TEST(Pipeline, RandomInputsGiveTheBytesOfTheWorkFileChain) {
  std::mt19937 rng(15);
  for (int round = 0; round < 80; ++round) {
    // Every third page is long. Each page goes through 3 kinds and 4 options, and each of those 12
    // results is compared with 6 pipeline runs, one for each pair of bound and chunk.
    const std::string page = RandomPage(rng, round % 3 == 0 ? 3000 : 60);
    for (const char* kind : kKinds) {
      for (const Options o : kEveryOption) {
        const std::string expected = ThroughWorkFiles(page, kind, o.oem, o.showHref);
        // The two older ways must agree first, so a later mismatch points at the pipeline and not
        // at the expected bytes.
        ASSERT_EQ(expected, ThroughReference(page, kind, o.oem, o.showHref));
        // In memory, and on threads with pipes (a bound of 0 holds nothing back).
        for (const std::size_t bound : {kPipelineWholeBound, std::size_t{0}, std::size_t{40}}) {
          // A chunk of 7 is shorter than pieces such as the 16-byte "<a href='x.htm'>", while
          // SIZE_MAX sets no practical limit.
          for (const std::size_t chunk : {std::size_t{7}, SIZE_MAX}) {
            ASSERT_EQ(test::Printable(ThroughPipeline(page, kind, o.oem, o.showHref, chunk, bound)),
                      test::Printable(expected))
                << kind << " oem " << o.oem << " href " << o.showHref << " bound " << bound
                << " chunk " << chunk << " input " << test::Printable(page);
          }
        }
      }
    }
  }
}

TEST(Pipeline, RealPageGivesTheBytesOfTheWorkFileChain) {
  const std::string sample = SamplePage();
  // This has to precede LargeRealPage, whose loop would never end if the sample were empty.
  ASSERT_GT(sample.size(), 500u);
  const std::string large = LargeRealPage();
  for (const std::string* page : {&sample, &large}) {
    for (const char* kind : kKinds) {
      for (const Options o : kEveryOption) {
        const std::string expected = ThroughWorkFiles(*page, kind, o.oem, o.showHref);
        for (const std::size_t bound : {kPipelineWholeBound, std::size_t{0}}) {
          // Comparing inside EXPECT_TRUE keeps a failure from printing the whole large page; the
          // message gives its size instead.
          EXPECT_TRUE(ThroughPipeline(*page, kind, o.oem, o.showHref, SIZE_MAX, bound) == expected)
              << kind << " oem " << o.oem << " href " << o.showHref << " bound " << bound
              << " size " << page->size();
        }
      }
    }
  }
}

TEST(Pipeline, NothingForAnUnknownKind) {
  EXPECT_EQ(ThroughPipeline("<P>x\r\n", "", false, false, SIZE_MAX, kPipelineWholeBound), "");
}

// A source that fails after some bytes.
class FailingSource final : public ByteSource {
 public:
  explicit FailingSource(std::size_t failAfter) : left_(failAfter) {}
  // The error comes on the read after the last byte was delivered, not together with it. With
  // failAfter 100 and max 64 the reads give 64, then 36, then throw. The source never ends
  // normally, so a caller that keeps reading must meet the error.
  std::size_t Read(std::uint8_t* buf, std::size_t max) override {
    if (left_ == 0) {
      ThrowFileError("broken.htm", EIO);
    }
    const std::size_t n = std::min(max, left_);
    std::fill(buf, buf + n, 'x');
    left_ -= n;
    return n;
  }

 private:
  std::size_t left_;
};

TEST(Pipeline, ErrorsOfTheSourceAndOfTheSinkAreRaised) {
  for (const char* kind : kKinds) {
    for (const std::size_t bound : {kPipelineWholeBound, std::size_t{0}}) {
      SCOPED_TRACE(std::string(kind) + " bound " + std::to_string(bound));
      for (const std::size_t failAfter : {std::size_t{0}, std::size_t{100}, std::size_t{700000}}) {
        FailingSource in(failAfter);
        test::MemorySink out;
        try {
          RunPipeline(in, out, kind, true, false, bound);
          ADD_FAILURE() << "no error raised";
        } catch (const FileError& e) {
          // The file name shows that the source's own error arrived, and not a follow-up error
          // from another pass. With a bound of 0 it also has to cross from a pipeline thread to
          // the caller to be caught here.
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
        // Checked after the throw: the sink must not hold bytes beyond the point where it failed.
        EXPECT_LE(out.Bytes().size(), failAfter);
      }
    }
  }
}

// A source that hands out its bytes once and fails when read again.
class ReadOnce final : public ByteSource {
 public:
  explicit ReadOnce(std::string bytes) : bytes_(std::move(bytes)) {}
  // A second call throws even if the first left bytes behind because max was too small, so the
  // test relies on a first read that takes in the whole page.
  std::size_t Read(std::uint8_t* buf, std::size_t max) override {
    if (done_) {
      ThrowFileError("read past the end", EIO);
    }
    done_ = true;
    const std::size_t n = std::min(max, bytes_.size());
    std::copy(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(n), buf);
    return n;
  }

 private:
  std::string bytes_;
  bool done_ = false;
};

// Nothing after the first 0x1A counts, so a stream that goes on behind one is not read on.
TEST(Pipeline, StopsReadingAtTheFirstCtrlZ) {
  // The page is 20 bytes with 0x1A at offset 12, so a single read brings in both the end mark and
  // the text behind it. Asking for more would raise a FileError that nothing here catches, which
  // fails the test.
  const std::string page = "<P>a&amp;b\r\n\x1A<P>more";
  ReadOnce in(page);
  test::MemorySink out;
  RunPipeline(in, out, "dos", false, false);
  EXPECT_EQ(out.Bytes(), ThroughWorkFiles(page, "dos", false, false));
}

}  // namespace
}  // namespace veskor
