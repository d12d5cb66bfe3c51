// veskor-convert --html5 from end to end: today's pages in their own encoding, the encodings
// it refuses, --encoding, the warning without it, and the default output left byte for byte
// as the Convert rules make it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/convertcli.h"
#include "cli/html5mode.h"
#include "cli/reporter.h"
#include "engine/html5/encoding.h"
#include "engine/html5/wrappedtextlines.h"
#include "engine/legacy/oem.h"
#include "tests/cli/cli_test_support.h"
#include "tests/support/bytes.h"
#include "tests/support/reference_passes.h"
#include "tests/support/tempdir.h"

namespace veskor::cli {
namespace {

using test::ReadFileBytes;

// Pages are written into a temporary directory and converted by calling RunConvertCli in the
// test's own process, then the exit status, the messages and the bytes of the -o file are
// compared. Convert is the path for runs that must succeed and, unless the caller takes the
// messages, must also be silent. Run is called directly where a refusal or usage error is
// expected. The expected bytes are spelled out by hand, except in the last test, which derives
// them from the reference passes.
struct Outcome {
  int status = -1;
  std::string err;
};

class Html5Test : public testing::Test {
 protected:
  // Both descriptors go to /dev/null, so converted text can be checked only through a file named
  // with -o. Messages are caught in a string stream, and status starts at -1 until the call
  // returns.
  Outcome Run(const std::vector<std::string>& args) {
    const int inFd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int outFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    std::ostringstream err;
    Outcome outcome;
    outcome.status = RunConvertCli(args, inFd, outFd, err);
    ::close(inFd);
    ::close(outFd);
    outcome.err = err.str();
    return outcome;
  }

  // The output of converting page with options, which must succeed.
  std::string Convert(const std::string& page, std::vector<std::string> options,
                      std::string* err = nullptr) {
    // Both names are fixed, so a second call in one test rewrites page.htm and converts over the
    // earlier page.txt. That must succeed without -f.
    const std::string source = dir.Write("page.htm", page);
    const std::string output = dir.File("page.txt");
    // The options come in by value, so adding the file arguments leaves the caller's vector as it
    // was and a test can keep extending its own.
    options.insert(options.end(), {"-o", output, source});
    const Outcome outcome = Run(options);
    // A fatal ASSERT needs a function returning void, so a failed run is recorded here and the
    // reading below still takes place.
    EXPECT_EQ(outcome.status, kExitConverted) << outcome.err;
    if (err != nullptr) {
      *err = outcome.err;
    } else {
      // A caller that passes no string asserts silence; one that passes a string takes over that
      // check. The string is assigned, not appended to, so it can be reused between calls.
      EXPECT_EQ(outcome.err, "");
    }
    return ReadFileBytes(output);
  }

  test::TempDir dir;
};

// The style, script and comment all contain a '>' that does not end them, so a stripper stopping
// at the first one would leak their contents. Raw UTF-8 letters stand beside named, decimal and
// hexadecimal references.
constexpr const char* kUtf8Page =
    "<!DOCTYPE html>\n<html lang=\"de\"><head><meta charset=\"utf-8\">\n"
    "<title>K\xC3\xB6ln &ndash; Start</title>\n"
    "<style>body { font: 1em sans-serif } p > a { color: red }</style>\n"
    "<script>var s = \"<p>not text</p>\"; if (a < b && c > d) {}</script>\n"
    "</head><body>\n<h1 class=\"top\">K&ouml;ln &mdash; caf\xC3\xA9</h1>\n"
    "<!-- a comment > with a bracket -->\n"
    "<p class=lead>Preis: 5&nbsp;&euro; &hellip; &#8212; &#x2192; &amp; mehr</p>\n"
    "<ul><li id=a>eins</li><li>zwei</li></ul><br/>Ende\n"
    "<script type=module>import x from './x.js';</script>\n</body></html>\n";

// The text starts with the heading, underlined over its width; the head's line breaks and the
// source's blanks leave nothing; the items start with their markers.
constexpr const char* kUtf8Text =
    "K\xC3\xB6ln \xE2\x80\x94 caf\xC3\xA9\n===========\n\n"
    "Preis: 5\xC2\xA0\xE2\x82\xAC \xE2\x80\xA6 \xE2\x80\x94 \xE2\x86\x92 & mehr\n\n"
    "* eins\n* zwei\n\nEnde\n";

// &mdash; and &#8212; must both give E2 80 94, since 8212 is U+2014, and &#x2192; must give E2 86
// 92. The title, style and script texts must be absent.
TEST_F(Html5Test, Utf8PageComesOutCleanUtf8) {
  const std::string text = Convert(kUtf8Page, {"--html5"});
  EXPECT_EQ(test::Printable(text), test::Printable(kUtf8Text));
  EXPECT_TRUE(IsValidUtf8(text));
  // Unix and DOS line breaks give the same text.
  std::string dosPage;
  for (const char c : std::string(kUtf8Page)) {
    dosPage += c == '\n' ? std::string("\r\n") : std::string(1, c);
  }
  EXPECT_EQ(test::Printable(Convert(dosPage, {"--html5"})), test::Printable(kUtf8Text));
  // Without a declaration the page is found to be UTF-8 all the same.
  std::string undeclared = kUtf8Page;
  // 22 is the length of the meta tag searched for. Change both together with the page: erase
  // throws if the tag is not found.
  undeclared.erase(undeclared.find("<meta charset=\"utf-8\">"), 22);
  EXPECT_EQ(test::Printable(Convert(undeclared, {"--html5"})), test::Printable(kUtf8Text));
}

// A Windows-1252 page comes out in UTF-8; --to windows-1252 gives the single bytes, a
// character the code page lacks as its reference; --oem code page 850 with CR LF.
TEST_F(Html5Test, Windows1252PageComesOutUtf8) {
  const std::string page =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
      "</head><body><p>K\xF6ln &ndash; caf&eacute; \x80 &euro; &rarr; &#x2192;</p>\n\n";
  EXPECT_EQ(test::Printable(Convert(page, {"--html5"})),
            test::Printable("K\xC3\xB6ln \xE2\x80\x93 caf\xC3\xA9 \xE2\x82\xAC \xE2\x82\xAC "
                            "\xE2\x86\x92 \xE2\x86\x92\n"));
  for (const char* to : {"windows-1252", "--to=windows-1252"}) {
    std::vector<std::string> options = {"--html5", to};
    if (options[1] == "windows-1252") {
      options.insert(options.begin() + 1, "--to");
    }
    EXPECT_EQ(test::Printable(Convert(page, options)),
              test::Printable("K\xF6ln \x96 caf\xE9 \x80 \x80 &#8594; &#8594;\n"));
  }
  EXPECT_EQ(Convert(page, {"--html5", "--to", "utf-8"}), Convert(page, {"--html5"}));
  // Code page 850: characters it lacks by the OEM table's best fit, else '?'.
  EXPECT_EQ(test::Printable(Convert(page, {"--html5", "--oem"})),
            test::Printable("K\x94ln - caf\x82 E E ? ?\r\n"));
}

TEST_F(Html5Test, OemFromUtf8) {
  EXPECT_EQ(test::Printable(Convert("<p>caf\xC3\xA9 &eacute; \xE2\x82\xAC &euro; \xE2\x94\x80 "
                                    "&boxh; \xE4\xB8\xAD &mdash;\n",
                                    {"--html5", "--oem"})),
            test::Printable("caf\x82 \x82 E E \xC4 \xC4 ? -\r\n"));
}

TEST_F(Html5Test, ByteOrderMarks) {
  EXPECT_EQ(Convert("\xEF\xBB\xBF<p>caf\xC3\xA9\n", {"--html5"}), "caf\xC3\xA9\n");
  for (const std::string bom : {"\xFF\xFE", "\xFE\xFF"}) {
    const std::string source = dir.Write("utf16.htm", bom + std::string("<\0p\0\n\0", 6));
    const std::string output = dir.File("utf16.txt");
    const Outcome outcome = Run({"--html5", "-o", output, source});
    EXPECT_EQ(outcome.status, kExitFailed);
    EXPECT_NE(outcome.err.find("UTF-16"), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find("iconv"), std::string::npos) << outcome.err;
    // The refusal alone: no word on its line ends first.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
    EXPECT_FALSE(test::FileExists(output));
  }
}

TEST_F(Html5Test, DeclaredCharsetItDoesNotRead) {
  const std::string page = "<meta charset=\"Shift_JIS\"><p>x\n";
  const std::string source = dir.Write("sjis.htm", page);
  const std::string output = dir.File("sjis.txt");
  const Outcome refused = Run({"--html5", "-o", output, source});
  EXPECT_EQ(refused.status, kExitFailed);
  EXPECT_EQ(refused.err, "veskor-convert: " + source +
                             ": declares charset \"shift_jis\", which --html5 does not read: "
                             "convert it to UTF-8 first (iconv -f shift_jis -t UTF-8), or name "
                             "its encoding with --encoding\n");
  EXPECT_FALSE(test::FileExists(output));
  // Named, it is read as that encoding.
  EXPECT_EQ(Convert(page, {"--html5", "--encoding", "windows-1252"}), "x\n");
}

TEST_F(Html5Test, EncodingOverridesTheChoice) {
  const std::string page = "<meta charset=utf-8><p>caf\xE9 &eacute;\n";
  EXPECT_EQ(Convert(page, {"--html5"}), "caf\xC3\xA9 \xC3\xA9\n");
  EXPECT_EQ(Convert(page, {"--html5", "--encoding", "iso-8859-1"}), "caf\xC3\xA9 \xC3\xA9\n");
  EXPECT_EQ(Convert(page, {"--html5", "--encoding=Windows-1252"}), "caf\xC3\xA9 \xC3\xA9\n");
  EXPECT_EQ(Convert("<p>caf\xC3\xA9\n", {"--html5", "--encoding", "latin1"}),
            "caf\xC3\x83\xC2\xA9\n");
  EXPECT_EQ(Convert("\xEF\xBB\xBF<p>x\n", {"--html5", "--encoding", "utf-8"}), "x\n");
}

TEST_F(Html5Test, UsageErrors) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--encoding", "utf-8", "x.htm"},
                                             {"--html5", "--encoding", "koi8-r", "x.htm"},
                                             {"--html5", "--encoding=", "x.htm"},
                                             {"--html5", "x.htm", "--encoding"}}) {
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, kExitUsage) << args[1];
    EXPECT_NE(outcome.err.find("--encoding"), std::string::npos) << outcome.err;
  }
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"--to", "utf-8", "x.htm"},
                                             {"--html5", "--to", "cp850", "x.htm"},
                                             {"--html5", "--oem", "--to", "utf-8", "x.htm"},
                                             {"--html5", "x.htm", "--to"}}) {
    const Outcome outcome = Run(args);
    EXPECT_EQ(outcome.status, kExitUsage) << args[1];
    EXPECT_NE(outcome.err.find("--to"), std::string::npos) << outcome.err;
  }
}

// --width reaches the settings of the --html5 chain, beside the encoding chosen for the page.
TEST_F(Html5Test, WidthReachesTheSettings) {
  std::ostringstream err;
  Reporter reporter(err);
  for (const std::size_t width : {std::size_t{0}, std::size_t{1}, std::size_t{80}}) {
    const std::optional<Html5Settings> settings =
        PlanHtml5("<meta charset=windows-1252><p>x", true, std::nullopt,
                  {.showHref = true, .Width = width}, "page.htm", reporter);
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->Width, width);
    EXPECT_EQ(settings->encoding, TextEncoding::Windows1252);
    EXPECT_TRUE(settings->showHref);
  }
  EXPECT_EQ(err.str(), "");
}

// --width wraps the converter's text: running text and list items under their own indent,
// preformatted text and table cells as they are laid out; without it nothing is wrapped.
TEST_F(Html5Test, WidthWrapsTheText) {
  const std::string page =
      "<p>one two three four five six seven eight nine ten\n"
      "<ul><li>alpha beta gamma delta epsilon</ul>"
      "<pre>  a long preformatted line stays whole</pre>"
      "<table><tr><td>a</td><td>bb</td></tr><tr><td>ccc</td><td>d</td></tr></table>"
      "<table><tr><td>extraordinary<td>unbelievable things<tr><td>x<td>y</table>";
  EXPECT_EQ(Convert(page, {"--html5", "--width", "16"}),
            "one two three\nfour five six\nseven eight nine\nten\n\n"
            "* alpha beta\n  gamma delta\n  epsilon\n\n"
            "  a long preformatted line stays whole\n\n"
            "a    bb\nccc  d\n\n"
            "extraordinary\n    unbelievable\n    things\n\nx\n    y\n");
  EXPECT_EQ(Convert(page, {"--html5"}),
            "one two three four five six seven eight nine ten\n\n"
            "* alpha beta gamma delta epsilon\n\n"
            "  a long preformatted line stays whole\n\n"
            "a\tbb\nccc\td\n\n"
            "extraordinary\tunbelievable things\nx\ty\n");
}

TEST_F(Html5Test, HelpSaysWhenToUseIt) {
  const std::string out = dir.File("help.txt");
  const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  std::ostringstream err;
  EXPECT_EQ(RunConvertCli({"--help"}, 0, outFd, err), kExitConverted);
  ::close(outFd);
  const std::string help = ReadFileBytes(out);
  EXPECT_NE(help.find("--html5"), std::string::npos);
  EXPECT_NE(help.find("--encoding NAME"), std::string::npos);
  EXPECT_NE(help.find("--to NAME"), std::string::npos);
  EXPECT_NE(help.find("Use --html5 for a page written in\nUTF-8"), std::string::npos);
  EXPECT_NE(help.find("--width N"), std::string::npos);
  // The bound of the tables, as the writer keeps it.
  EXPECT_NE(help.find("more than " + std::to_string(kWrappedTableCellLimit) + " cells or\n" +
                      std::string(15, ' ') + std::to_string(kWrappedTableTextLimit) + " bytes"),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("1 to " + std::to_string(kMaxTextWidth) + ")"), std::string::npos);
}

// The warning without --html5: a UTF-8 page whose references the default rules decode to
// single bytes; never for a Windows-1252 page, ASCII references or with --html5.
TEST_F(Html5Test, WarningWithoutHtml5) {
  const std::string warning = "--html5 keeps it valid UTF-8";
  std::string err;
  Convert("<meta charset=utf-8><p>K&ouml;ln\n", {}, &err);
  EXPECT_NE(err.find(warning), std::string::npos) << err;
  // One newline means the warning is a single line and nothing else was reported.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  // No charset is declared here; the raw C3 A9 is what marks the page as UTF-8.
  Convert("<p>caf\xC3\xA9 K&ouml;ln &nbsp;\n", {}, &err);
  EXPECT_NE(err.find(warning), std::string::npos) << err;
  // The reasons for silence, in order: E9 is not valid UTF-8, the references stand for ASCII
  // characters, another charset is declared, there is no reference, and nothing points to UTF-8.
  for (const char* quiet : {"<p>caf\xE9 K&ouml;ln\n", "<p>caf\xC3\xA9 &amp; &lt;\n",
                            "<meta charset=windows-1252><p>K&ouml;ln\n", "<p>plain\n",
                            "<TITLE>t</TITLE>K&ouml;ln<P>\r\n"}) {
    Convert(quiet, {}, &err);
    EXPECT_EQ(err, "") << quiet;
  }
  Convert("<meta charset=utf-8><p>K&ouml;ln\n", {"--html5"}, &err);
  EXPECT_EQ(err, "");
}

// Without --html5, once per file and not with -q: a page that declares UTF-8 or whose script or
// style text the Convert rules keep (they strip each '<' to the next '>') gets a warning that
// names --html5; the warning on broken bytes stays the only one where it comes.
TEST_F(Html5Test, WarningsForPagesWrittenForHtml5) {
  const std::string utf8 = "declares UTF-8, which the default rules were not made for";
  const std::string script = "has script or style text, which the default rules keep in the result";
  const std::string tail = "; --html5 converts such pages\n";
  // Past the first buffer of the passes, and a tag split over two reads.
  const std::string far = "<p>" + std::string(64 * 1024 - 7, 'x');
  const struct {
    std::string page;
    std::string warning;
  } cases[] = {
      {"<meta charset=utf-8><p>x\n", utf8},
      {"<!-- c --><META CHARSET=\"UTF-8\"><p>x\n", utf8},
      {"<meta http-equiv=Content-Type content='text/html; charset=utf-8'><p>x\n", utf8},
      {"\xEF\xBB\xBF<p>x\n", utf8},
      {"<p>x<script>var a = 1;</script>\n", script},
      {"<STYLE type=text/css>\np { color: red }\n</STYLE><p>x\n", script},
      {"<script><!--\ndocument.write('<b>hi</b>');\n//--></script>\n", script},
      {far + "<script>x</script>\n", script},
      {far + "</p><style>x</style>\n", script},
      {"<meta charset=utf-8><style>p {}</style>\n", utf8 + ", and " + script},
      {"<p>plain\n", ""},
      {"<meta charset=windows-1252><p>x\n", ""},
      {"<p>caf\xC3\xA9\n", ""},
      {"<script src=x.js></script><p>x\n", ""},
      {"<script>\n  \t</script><style></style>\n", ""},
      {"<script><!--\ndocument.write('hi');\n//--></script>\n", ""},
      {"<scripts>x</scripts><p>a < b and c > d\n", ""},
      {"<p title=\"<script>\">x\n", ""},
      {"<p>" + std::string(2000, 'x') + "<meta charset=utf-8>\n", ""},
  };
  for (const auto& c : cases) {
    const std::string name = test::Printable(c.page.substr(0, 60));
    std::string err;
    Convert(c.page, {}, &err);
    const std::string expected = c.warning.empty() ? ""
                                                   : "veskor-convert: " + dir.File("page.htm") +
                                                         ": warning: " + c.warning + tail;
    EXPECT_EQ(err, expected) << name;
    Convert(c.page, {"--oem"}, &err);
    EXPECT_EQ(err, expected) << name << " --oem";
    for (const char* quiet : {"-q", "--html5"}) {
      Convert(c.page, {quiet}, &err);
      EXPECT_EQ(err, "") << name << " " << quiet;
    }
  }
  std::string err;
  Convert("<meta charset=utf-8><script>x</script><p>K&ouml;ln\n", {}, &err);
  EXPECT_NE(err.find("--html5 keeps it valid UTF-8"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Without --html5 the output is byte for byte what the Convert rules make, on pages old and
// new: the byte-at-a-time renderings of the rules give the expected bytes.
TEST_F(Html5Test, DefaultOutputIsTheConvertRules) {
  std::vector<std::string> pages = {kUtf8Page, "<p>caf\xE9 &eacute; &#8212; &mdash;\r\n"};
  for (std::uint32_t seed = 0; seed < 24; ++seed) {
    pages.push_back(test::GeneratedPage(seed, 3000));
  }
  for (const std::string& page : pages) {
    const std::string dos = reference::ClassifyLineEnds(page) == FileKind::Unix
                                ? reference::ConvertUnixToDos(page)
                                : page;
    for (const bool links : {false, true}) {
      const std::string decoded = reference::DecodeCharRefs(reference::StripMarkup(dos, links));
      std::vector<std::string> options;
      if (links) {
        options.push_back("--links");
      }
      std::string err;
      ASSERT_EQ(test::Printable(Convert(page, options, &err)), test::Printable(decoded))
          << test::Printable(page.substr(0, 80));
      options.push_back("--oem");
      ASSERT_EQ(test::Printable(Convert(page, options, &err)),
                test::Printable(reference::ConvertToOem(decoded, kAnsiToOem)))
          << test::Printable(page.substr(0, 80));
    }
  }
}

}  // namespace
}  // namespace veskor::cli
