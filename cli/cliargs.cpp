/*
 * Turns the program's argument list into a set of options, or into a message that says why it
 * cannot be used. A first pass walks the arguments from left to right and stores what it finds; a
 * second pass, made only if the first found no error and neither help nor the version is asked
 * for, checks that the stored options fit together. The readers share one index of the next
 * argument, so an option that takes its value from the following argument also moves the walk past
 * it. Errors travel as strings, an empty one meaning success, and the first one ends the parse.
 */
#include "cli/cliargs.h"

#include <charconv>
#include <string_view>

#include "cli/quoting.h"
#include "engine/html5/encoding.h"
#include "engine/html5/wrappedtextlines.h"

namespace veskor::cli {
namespace {

// An argument in a message: in single quotes, or quoted as a file name where it holds bytes
// that must not reach the terminal.
std::string ShownArgument(std::string_view arg) {
  // An argument that comes back unchanged needed no quoting and gets plain single quotes; one that
  // was changed already carries its own.
  const std::string quoted = QuotedName(arg);
  return quoted == arg ? "'" + quoted + "'" : quoted;
}

// Holds a reference to the argument list, not a copy, so the list must outlive the parser.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& args) : args_(args) {}

  ParsedCommandLine Run() {
    ParsedCommandLine result;
    result.error = ReadArguments(result.options);
    // Help and version skip the checks, so "--help" works with no input file. An argument that
    // cannot be read is still an error next to them.
    if (result.error.empty() && !result.options.help && !result.options.version) {
      result.error = CheckInputs(result.options);
    }
    return result;
  }

 private:
  std::string ReadArguments(CliOptions& o) {
    bool filesOnly = false;
    // The loop has no step of its own: next_ advances here and in each reader that consumes a
    // separate value.
    for (next_ = 0; next_ < args_.size();) {
      const std::string& arg = args_[next_++];
      // An empty argument is kept as an input so that CheckInputs can reject it by name. After
      // "--" everything lands here, a second "--" included.
      if (filesOnly || arg == kStdStream || arg.empty() || arg[0] != '-') {
        o.inputs.push_back(arg);
      } else if (arg == "--") {
        filesOnly = true;
      } else if (arg == "--encoding" || arg.starts_with("--encoding=")) {
        if (std::string error = ReadEncoding(arg, o); !error.empty()) {
          return error;
        }
      } else if (arg == "--width" || arg.starts_with("--width=")) {
        if (std::string error = ReadWidth(arg, o); !error.empty()) {
          return error;
        }
      } else if (arg == "--to" || arg.starts_with("--to=")) {
        if (std::string error = ReadOutputEncoding(arg, o); !error.empty()) {
          return error;
        }
      } else if (arg.starts_with("--")) {
        // Must come after the tests for --encoding, --width and --to, which ReadLongOption does
        // not know and would report as unknown.
        if (std::string error = ReadLongOption(arg, o); !error.empty()) {
          return error;
        }
      } else if (std::string error = ReadShortOptions(arg, o); !error.empty()) {
        return error;
      }
    }
    return {};
  }

  std::string ReadLongOption(const std::string& arg, CliOptions& o) {
    if (arg == "--files-from" || arg.starts_with("--files-from=")) {
      if (o.filesFrom) {
        return "option --files-from is given twice";
      }
      std::string value;
      // Anything longer than the bare name has "=" next, as the caller's test ensures.
      // "--files-from=" alone gives an empty value, refused below, and does not fall back to the
      // next argument.
      if (arg.size() > std::string_view("--files-from").size()) {
        value = arg.substr(std::string_view("--files-from=").size());
      } else if (next_ < args_.size()) {
        value = args_[next_++];
      } else {
        return "option --files-from needs a file name";
      }
      if (value.empty()) {
        return "option --files-from needs a file name";
      }
      o.filesFrom = value;
    } else if (arg == "--quiet") {
      o.quiet = true;
    } else if (arg == "--null") {
      o.nulSeparated = true;
    } else if (arg == "--oem") {
      o.oem = true;
    } else if (arg == "--links") {
      o.links = true;
    } else if (arg == "--html5") {
      o.html5 = true;
    } else if (arg == "--force") {
      o.force = true;
    } else if (arg == "--help") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else {
      return "unknown option " + ShownArgument(arg);
    }
    return {};
  }

  // "--encoding NAME" or "--encoding=NAME".
  std::string ReadEncoding(const std::string& arg, CliOptions& o) {
    std::string value;
    // "--encoding" is 10 characters long, so a longer argument has "=" at index 10 and its value
    // from index 11: "--encoding=utf-8" gives "utf-8".
    if (arg.size() > 10) {
      value = arg.substr(11);
    } else if (next_ < args_.size()) {
      value = args_[next_++];
    } else {
      return "option --encoding needs an encoding name";
    }
    if (!EncodingFromLabel(value)) {
      return "--encoding names utf-8, windows-1252 or iso-8859-1, not " + ShownArgument(value);
    }
    o.encoding = value;
    return {};
  }

  // "--width N" or "--width=N": a number of columns, written in decimal digits alone.
  std::string ReadWidth(const std::string& arg, CliOptions& o) {
    std::string value;
    if (arg.size() > std::string_view("--width").size()) {
      value = arg.substr(std::string_view("--width=").size());
    } else if (next_ < args_.size()) {
      value = args_[next_++];
    } else {
      return "option --width needs a number of columns";
    }
    std::size_t width = 0;
    const char* end = value.data() + value.size();
    const auto [ptr, ec] = std::from_chars(value.data(), end, width);
    // The whole value must be used up: "80x" stops at the "x" and fails on ptr, and a number too
    // large for the type fails on ec. Zero is refused because a width of 0 in the options means
    // that none was given.
    if (value.empty() || value[0] == '+' || ec != std::errc() || ptr != end || width == 0 ||
        width > kMaxTextWidth) {
      return "--width needs a number of columns from 1 to " + std::to_string(kMaxTextWidth) +
             ", not '" + value + "'";
    }
    o.width = width;
    return {};
  }

  // "--to NAME" or "--to=NAME": utf-8, or windows-1252 for the single-byte result.
  std::string ReadOutputEncoding(const std::string& arg, CliOptions& o) {
    std::string value;
    // "--to" is 4 characters long, so the value after "=" starts at index 5.
    if (arg.size() > 4) {
      value = arg.substr(5);
    } else if (next_ < args_.size()) {
      value = args_[next_++];
    } else {
      return "option --to needs an encoding name";
    }
    if (!EncodingFromLabel(value)) {
      return "--to names utf-8 or windows-1252, not '" + value + "'";
    }
    o.to = value;
    return {};
  }

  // A group such as "-fj4" or "-o out.txt": flags, then at most one option with a value,
  // which is the rest of the group or else the next argument.
  std::string ReadShortOptions(const std::string& arg, CliOptions& o) {
    // Starts after the dash. For "-fj4", index 1 sets force, index 2 finds "j", and the rest, "4",
    // becomes its value; the return below then ends the group.
    for (std::size_t i = 1; i < arg.size(); ++i) {
      const char letter = arg[i];
      if (letter == 'f') {
        o.force = true;
        continue;
      }
      if (letter == 'h') {
        o.help = true;
        continue;
      }
      if (letter == 'q') {
        o.quiet = true;
        continue;
      }
      if (letter == '0') {
        o.nulSeparated = true;
        continue;
      }
      if (letter != 'o' && letter != 'd' && letter != 'j') {
        return "unknown option " + ShownArgument(std::string("-") + letter);
      }
      std::string value;
      if (i + 1 < arg.size()) {
        value = arg.substr(i + 1);
      } else if (next_ < args_.size()) {
        // Taken whatever it looks like: in "-o -f" the output file is named "-f".
        value = args_[next_++];
      } else {
        return std::string("option -") + letter + " needs a value";
      }
      return ReadValue(letter, value, o);
    }
    return {};
  }

  // Expects only "o", "d" or "j", which ReadShortOptions has made sure of.
  static std::string ReadValue(char letter, const std::string& value, CliOptions& o) {
    if (letter == 'j') {
      unsigned jobs = 0;
      const char* end = value.data() + value.size();
      const auto [ptr, ec] = std::from_chars(value.data(), end, jobs);
      // An empty value, a sign, trailing characters and a number too large for unsigned all fail
      // here, so a stored count is at least 1.
      if (ec != std::errc() || ptr != end || jobs == 0) {
        return "-j needs a positive whole number, not " + ShownArgument(value);
      }
      o.jobs = jobs;
      return {};
    }
    // A reference to the chosen field, so one set of checks serves both -o and -d.
    std::optional<std::string>& target = letter == 'o' ? o.outputFile : o.outputDir;
    if (target) {
      return std::string("option -") + letter + " is given twice";
    }
    if (value.empty()) {
      return std::string("option -") + letter +
             (letter == 'o' ? " needs a file name" : " needs a directory name");
    }
    target = value;
    return {};
  }

  // The options that only --html5 reads.
  static std::string CheckHtml5Options(const CliOptions& o) {
    if (o.encoding && !o.html5) {
      return "--encoding needs --html5";
    }
    if (o.width != 0 && !o.html5) {
      return "--width needs --html5";
    }
    if (o.to && !o.html5) {
      return "--to needs --html5";
    }
    // Reached with --to only when --html5 is given too, since the test above returns otherwise.
    if (o.to && o.oem) {
      return "--to and --oem cannot be used together: --oem writes code page 850";
    }
    return {};
  }

  // The order of the checks decides which message a command line with several mistakes gets.
  static std::string CheckInputs(const CliOptions& o) {
    if (o.nulSeparated && !o.filesFrom) {
      return "-0 needs --files-from";
    }
    if (o.inputs.empty() && !o.filesFrom) {
      return "no input file";
    }
    for (const std::string& input : o.inputs) {
      if (input.empty()) {
        return "an input file name is empty";
      }
      // Once this loop has passed, standard input can only be the sole input, which is why the -d
      // check below looks at the first input alone.
      if (input == kStdStream && (o.inputs.size() > 1 || o.filesFrom)) {
        return "standard input (-) must be the only input";
      }
    }
    if (o.outputFile && o.filesFrom) {
      return "-o takes one input file only, not a list";
    }
    if (std::string error = CheckHtml5Options(o); !error.empty()) {
      return error;
    }
    if (o.outputFile && o.outputDir) {
      return "-o and -d cannot be used together";
    }
    if (o.outputFile && o.inputs.size() > 1) {
      return "-o takes one input file only";
    }
    if (o.outputDir && !o.inputs.empty() && o.inputs.front() == kStdStream) {
      return "-d cannot name the output of standard input; use -o";
    }
    return {};
  }

  const std::vector<std::string>& args_;
  std::size_t next_ = 0;
};

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  return Parser(args).Run();
}

}  // namespace veskor::cli
