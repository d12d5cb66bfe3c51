// The --html5 passes through the in-memory pipeline against their chain through work files,
// for every kind of source, every option and both encodings, small and large, in pieces.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/html5/passes.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/conversion.h"
#include "engine/pipeline/pipeline.h"
#include "tests/support/bytes.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

// Gives the expected bytes. A Unix chain reads TempFile1 in place of InputFile, so that copy is
// made before the conversion starts.
std::string ThroughWorkFiles(const std::string& source, FileKind kind,
                             const Html5Settings& settings) {
  test::TempDir dir;
  ConversionFiles files;
  files.SetWorkFiles(dir.Path());
  files.InputFile = dir.Write("source.htm", source);
  files.OutputFile = dir.File("output");
  files.FileKind = kind;
  if (kind == FileKind::Unix) {
    ConvertUnixToDos(files.InputFile, files.TempFile1);
  }
  RunHtml5Conversion(files, settings);
  // A chain that writes no file gives an empty string, the same as a MemorySink that got no bytes.
  return test::FileExists(files.OutputFile) ? test::ReadFileBytes(files.OutputFile) : "";
}

std::string ThroughPipeline(const std::string& source, FileKind kind, const Html5Settings& settings,
                            std::size_t chunk) {
  test::MemorySource in(source, chunk);
  test::MemorySink out;
  // AtLastByte lets the bytes behind a 0x1A count, which the sources "ends early" and "ends late"
  // below depend on.
  RunPipeline(in, out, Html5PassChain(kind, settings), kPipelineWholeBound, SourceEnd::AtLastByte);
  return out.Bytes();
}

// Pages of today with the bytes that matter to the passes: UTF-8 and Windows-1252 letters,
// references, links, skipped content and both line ends.
std::string RandomPage(std::mt19937& rng, std::size_t size) {
  // Pieces also join into new ones: \xC3 followed by \x80 is a valid UTF-8 letter, followed by a
  // space it is a broken one, and \r followed by \n becomes one DOS break. \xE9 followed by a
  // space is a letter in Windows-1252 but not valid UTF-8.
  static const char* const kPieces[] = {"<p>",
                                        "</p>",
                                        "<br/>",
                                        "<li>",
                                        "<hr>",
                                        "<div class=x>",
                                        "<a href='x.htm'>",
                                        "</a>",
                                        "<script>if (a < b) {}</script>",
                                        "<style>p > a {}</style>",
                                        "<!-- c -->",
                                        "<title>t</title>",
                                        "&amp;",
                                        "&ouml;",
                                        "&mdash;",
                                        "&#8364;",
                                        "&#x2192;",
                                        "&nbsp;",
                                        "&notin;",
                                        "&bogus;",
                                        "&",
                                        "\xC3\xA9",
                                        "\xE2\x82\xAC",
                                        "\xE9",
                                        "\x80",
                                        "\xC3",
                                        "\r\n",
                                        "\n",
                                        "\r",
                                        "\r\n\r\n\r\n",
                                        " ",
                                        "\t",
                                        "text ",
                                        "K\xC3\xB6ln ",
                                        "<"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kPieces) - 1);
  std::string s;
  // Whole pieces only, so the page can pass size: the longest piece has 30 bytes, which makes a
  // page of 3000 come out between 3000 and 3029.
  while (s.size() < size) {
    s += kPieces[pick(rng)];
  }
  return s;
}

// Nine sources, three kinds, three outputs and links on or off make 162 combinations; for each,
// the bytes from the work files are compared with three pipeline runs and two runner runs.
TEST(Html5PipelineTest, SameBytesAsTheChainThroughWorkFiles) {
  std::mt19937 rng(20261222);
  const std::string small = RandomPage(rng, 3000);
  // More than three times the bound given to RunPipeline, so this source cannot be held whole.
  const std::string large = RandomPage(rng, kPipelineWholeBound * 3 + 17);
  struct Source {
    const char* what;
    std::string bytes;
    TextEncoding encoding;
    // Bytes the byte order mark takes at the front of the source: EF BB BF gives 3, no mark 0.
    std::size_t bomLength;
  };
  const std::vector<Source> sources = {
      {"small UTF-8", small, TextEncoding::Utf8, 0},
      {"small with BOM", "\xEF\xBB\xBF" + small, TextEncoding::Utf8, 3},
      {"small Windows-1252", small, TextEncoding::Windows1252, 0},
      {"large UTF-8", large, TextEncoding::Utf8, 0},
      {"large with BOM", "\xEF\xBB\xBF" + large, TextEncoding::Utf8, 3},
      {"large Windows-1252", large, TextEncoding::Windows1252, 0},
      // A 0x1A ends nothing: what comes after it counts, in the head or far behind it.
      {"ends early", small + "\x1A" + large, TextEncoding::Utf8, 0},
      {"ends late", large + "\x1A" + small, TextEncoding::Windows1252, 0},
      {"empty", "", TextEncoding::Utf8, 0},
  };
  // As a batch worker runs them: one runner for every source, small buffers among them.
  PipelineRunner runner;
  // Buffers of five bytes cannot hold a seven-byte reference whole, so the passes meet references
  // split over buffers.
  PipelineRunner tinyBuffers(5);
  for (const Source& source : sources) {
    for (const FileKind kind : {FileKind::Dos, FileKind::Unix, FileKind::Unknown}) {
      // One number covers two settings: 0 gives oem false with Utf8, 1 oem false with Windows1252,
      // and 2 oem true with Utf8. The pair of oem and Windows1252 is not tried.
      for (const int output : {0, 1, 2}) {
        const bool oem = output == 2;
        for (const bool links : {false, true}) {
          // UTF-8, the single-byte result of --to windows-1252, and code page 850.
          const Html5Settings settings{
              .encoding = source.encoding,
              .bomLength = source.bomLength,
              .oem = oem,
              .showHref = links,
              .output = output == 1 ? TextEncoding::Windows1252 : TextEncoding::Utf8};
          const std::string expected = ThroughWorkFiles(source.bytes, kind, settings);
          // Reads of 3 bytes cut tags and references, 4093 is prime and so falls out of step with
          // powers of two, and the last can take a small source in one go.
          for (const std::size_t chunk :
               {std::size_t{3}, std::size_t{4093}, std::size_t{1} << 20}) {
            SCOPED_TRACE(std::string(source.what) + ", " + std::string(FileKindName(kind)) +
                         ", output " + std::to_string(output) + (links ? ", links" : "") +
                         ", chunk " + std::to_string(chunk));
            // Compared inside EXPECT_TRUE to keep whole pages out of the failure message; the
            // trace names the case.
            EXPECT_TRUE(ThroughPipeline(source.bytes, kind, settings, chunk) == expected);
          }
          for (PipelineRunner* r : {&runner, &tinyBuffers}) {
            SCOPED_TRACE(std::string(source.what) + ", " + std::string(FileKindName(kind)) +
                         ", output " + std::to_string(output) + (links ? ", links" : "") +
                         (r == &runner ? ", runner" : ", tiny buffers"));
            test::MemorySource in(source.bytes, 4093);
            test::MemorySink out;
            // Both runners are used for all combinations in turn, so state left over from one run
            // would show in a later one.
            r->Run(in, out, Html5PassChain(kind, settings));
            EXPECT_TRUE(out.Bytes() == expected);
          }
        }
      }
    }
  }
}

// With no source opened nothing runs either way.
TEST(Html5PipelineTest, NoKindWritesNothing) {
  // No passes means no output: the pipeline must not copy the source through.
  EXPECT_TRUE(Html5PassChain(FileKind::None, Html5Settings{}).empty());
  EXPECT_EQ(ThroughPipeline("<p>x\r\n", FileKind::None, Html5Settings{}, 4), "");
}

}  // namespace
}  // namespace veskor
