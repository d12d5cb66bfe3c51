/*
 * Checks how ParseCommandLine turns an argument list, without the program name, into options or
 * into one error text. Accepted lines must leave the error empty, and their options are compared
 * after that. Refused lines are compared by their full text, so rewording a message means changing
 * the table here as well. The files named are not created, so parsing must not depend on their
 * being there.
 */
#include "cli/cliargs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace veskor::cli {
namespace {

TEST(ParseCommandLine, ReadsEveryOption) {
  const ParsedCommandLine parsed =
      ParseCommandLine({"--oem", "--links", "-f", "-j", "3", "-d", "out", "a.htm", "b.htm"});
  ASSERT_EQ(parsed.error, "");
  const CliOptions& o = parsed.options;
  EXPECT_TRUE(o.oem);
  EXPECT_TRUE(o.links);
  EXPECT_TRUE(o.force);
  EXPECT_EQ(o.jobs, 3u);
  EXPECT_EQ(o.outputDir, std::optional<std::string>("out"));
  // The output file and directory are optional values, so "not given" stays distinct from a name.
  EXPECT_FALSE(o.outputFile);
  EXPECT_EQ(o.inputs, (std::vector<std::string>{"a.htm", "b.htm"}));
  EXPECT_FALSE(o.help);
  EXPECT_FALSE(o.version);
}

TEST(ParseCommandLine, DefaultsWhenOnlyFilesAreGiven) {
  const ParsedCommandLine parsed = ParseCommandLine({"page.htm"});
  ASSERT_EQ(parsed.error, "");
  const CliOptions& o = parsed.options;
  EXPECT_FALSE(o.oem || o.links || o.force || o.help || o.version);
  // 0 means that no -j was given. A user cannot ask for it, because "-j 0" is refused as not
  // positive.
  EXPECT_EQ(o.jobs, 0u);
  EXPECT_FALSE(o.outputFile);
  EXPECT_FALSE(o.outputDir);
}

// A letter without a value lets the next letter of the word follow, while a letter with one takes
// the rest of the word: "-fj12" is -f and then -j with 12, and "-oout.txt" is -o with "out.txt".
TEST(ParseCommandLine, ValuesJoinedToTheirLetterAndGroupedFlags) {
  const ParsedCommandLine parsed = ParseCommandLine({"-fj12", "-oout.txt", "page.htm"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.force);
  EXPECT_EQ(parsed.options.jobs, 12u);
  EXPECT_EQ(parsed.options.outputFile, std::optional<std::string>("out.txt"));
}

TEST(ParseCommandLine, DashIsStandardInputAndDoubleDashEndsOptions) {
  ParsedCommandLine parsed = ParseCommandLine({"-"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.inputs, (std::vector<std::string>{"-"}));

  parsed = ParseCommandLine({"--force", "--", "-f", "--oem"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_TRUE(parsed.options.force);
  // The force flag comes from the word before "--". That oem stays false shows that the words
  // after it are kept as file names and not read as options too.
  EXPECT_FALSE(parsed.options.oem);
  EXPECT_EQ(parsed.options.inputs, (std::vector<std::string>{"-f", "--oem"}));
}

TEST(ParseCommandLine, BatchOptions) {
  struct Case {
    std::vector<std::string> args;
    bool quiet;
    std::optional<std::string> filesFrom;
    bool nul;
    std::vector<std::string> inputs;
  };
  // A list of files counts as input, so inputs may stay empty. The lone dash after --files-from is
  // that option's value, not a source, which is why the "-q0" row expects no inputs.
  const Case cases[] = {
      {{"-q", "a"}, true, std::nullopt, false, {"a"}},
      {{"--quiet", "a"}, true, std::nullopt, false, {"a"}},
      {{"--files-from", "list"}, false, "list", false, {}},
      {{"--files-from=list", "b"}, false, "list", false, {"b"}},
      {{"-q0", "--files-from", "-"}, true, "-", true, {}},
      {{"--null", "--files-from", "list", "-fq"}, true, "list", true, {}},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.args);
    ASSERT_EQ(parsed.error, "") << testing::PrintToString(c.args);
    EXPECT_EQ(parsed.options.quiet, c.quiet);
    EXPECT_EQ(parsed.options.filesFrom, c.filesFrom);
    EXPECT_EQ(parsed.options.nulSeparated, c.nul);
    EXPECT_EQ(parsed.options.inputs, c.inputs);
  }
}

// Help and version win over what would otherwise be refused: the last row combines -o with -d and
// names no input, yet gives no error.
TEST(ParseCommandLine, HelpAndVersionNeedNoInput) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-h"}, {"--help"}, {"--version"}, {"-o", "a", "-d", "b", "--help"}}) {
    const ParsedCommandLine parsed = ParseCommandLine(args);
    EXPECT_EQ(parsed.error, "") << args.front();
    EXPECT_TRUE(parsed.options.help || parsed.options.version) << args.front();
  }
}

// Width 0 stands for "not given", and both ends of the range, 1 and 10000, are accepted. A
// repeated --width takes the last value, 72 and then 40 giving 40, unlike -o, -d and --files-from,
// which may be given once only.
TEST(ParseCommandLine, Width) {
  const struct {
    std::vector<std::string> args;
    std::size_t width;
  } cases[] = {
      {{"--html5", "a"}, 0},
      {{"--html5", "--width", "80", "a"}, 80},
      {{"--width=1", "--html5", "a"}, 1},
      {{"--html5", "--width", "10000", "a"}, 10000},
      {{"--html5", "--width=72", "--width", "40", "a"}, 40},
  };
  for (const auto& c : cases) {
    const ParsedCommandLine parsed = ParseCommandLine(c.args);
    EXPECT_EQ(parsed.error, "") << c.args[1];
    EXPECT_EQ(parsed.options.width, c.width) << c.args[1];
  }
}

TEST(ParseCommandLine, UnusableCommandLines) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // The rows fix some less obvious choices. In "-fx" only the unknown letter is named, not the
  // word. "-2" after -j is taken as its value although it starts with a dash. The twenty-digit job
  // count exceeds what 64 bits hold and must be refused, not wrapped round to some usable number.
  // An empty "--files-from=" reads as a missing value, whereas an empty "--width=" reaches the
  // range check and is quoted as ''.
  const Case cases[] = {
      {{}, "no input file"},
      {{"--oem"}, "no input file"},
      {{"-x", "a"}, "unknown option '-x'"},
      {{"-fx", "a"}, "unknown option '-x'"},
      {{"--bogus", "a"}, "unknown option '--bogus'"},
      {{"--oem=1", "a"}, "unknown option '--oem=1'"},
      {{"a", "-o"}, "option -o needs a value"},
      {{"a", "-j"}, "option -j needs a value"},
      {{"-j", "0", "a"}, "-j needs a positive whole number, not '0'"},
      {{"-j", "-2", "a"}, "-j needs a positive whole number, not '-2'"},
      {{"-j", "4x", "a"}, "-j needs a positive whole number, not '4x'"},
      {{"-j", "99999999999999999999", "a"},
       "-j needs a positive whole number, not '99999999999999999999'"},
      {{"-o", "", "a"}, "option -o needs a file name"},
      {{"-d", "", "a"}, "option -d needs a directory name"},
      {{"-o", "x", "-o", "y", "a"}, "option -o is given twice"},
      {{"-d", "x", "-d", "y", "a"}, "option -d is given twice"},
      {{""}, "an input file name is empty"},
      {{"-", "a"}, "standard input (-) must be the only input"},
      {{"-", "-"}, "standard input (-) must be the only input"},
      {{"-o", "x", "-d", "y", "a"}, "-o and -d cannot be used together"},
      {{"-o", "x", "a", "b"}, "-o takes one input file only"},
      {{"-d", "out", "-"}, "-d cannot name the output of standard input; use -o"},
      {{"-0", "a"}, "-0 needs --files-from"},
      {{"--files-from"}, "option --files-from needs a file name"},
      {{"--files-from="}, "option --files-from needs a file name"},
      {{"--files-from", "l", "--files-from", "m"}, "option --files-from is given twice"},
      {{"--files-from", "l", "-"}, "standard input (-) must be the only input"},
      {{"--files-from", "l", "-o", "x"}, "-o takes one input file only, not a list"},
      {{"--html5", "a", "--width"}, "option --width needs a number of columns"},
      {{"--html5", "--width", "0", "a"},
       "--width needs a number of columns from 1 to 10000, not '0'"},
      {{"--html5", "--width", "-5", "a"},
       "--width needs a number of columns from 1 to 10000, not '-5'"},
      {{"--html5", "--width=+5", "a"},
       "--width needs a number of columns from 1 to 10000, not '+5'"},
      {{"--html5", "--width=", "a"}, "--width needs a number of columns from 1 to 10000, not ''"},
      {{"--html5", "--width", "eighty", "a"},
       "--width needs a number of columns from 1 to 10000, not 'eighty'"},
      {{"--html5", "--width", "80x", "a"},
       "--width needs a number of columns from 1 to 10000, not '80x'"},
      {{"--html5", "--width", "10001", "a"},
       "--width needs a number of columns from 1 to 10000, not '10001'"},
      {{"--html5", "--width", "99999999999999999999999", "a"},
       "--width needs a number of columns from 1 to 10000, not '99999999999999999999999'"},
      {{"--width", "80", "a"}, "--width needs --html5"},
      {{"--widths=80", "--html5", "a"}, "unknown option '--widths=80'"},
  };
  for (const Case& c : cases) {
    // Brackets keep empty arguments visible in a failure: -o, an empty word and a show as
    // [-o][][a].
    std::string joined;
    for (const std::string& a : c.args) {
      joined += "[" + a + "]";
    }
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error) << joined;
  }
}

}  // namespace
}  // namespace veskor::cli
