// The command line of veskor-convert, read into options without touching any file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace veskor::cli {

// The name that stands for standard input as a FILE, and for standard output after -o.
inline constexpr const char* kStdStream = "-";

struct CliOptions {
  std::vector<std::string> inputs;
  std::optional<std::string> outputFile;  // -o
  std::optional<std::string> outputDir;   // -d
  bool oem = false;                       // --oem
  bool links = false;                     // --links
  bool html5 = false;                     // --html5
  std::optional<std::string> encoding;    // --encoding NAME, as given
  std::size_t width = 0;                  // --width N; 0 leaves lines unwrapped
  std::optional<std::string> to;          // --to NAME, as given
  bool force = false;                     // -f, --force
  unsigned jobs = 0;                      // -j; 0 means the number of processors
  bool quiet = false;                     // -q, --quiet
  std::optional<std::string> filesFrom;   // --files-from
  bool nulSeparated = false;              // -0, --null
  bool help = false;                      // -h, --help
  bool version = false;                   // --version
};

struct ParsedCommandLine {
  CliOptions options;
  // Empty when the command line is usable; otherwise what is wrong with it, one line.
  std::string error;
};

// Reads the arguments after the program name. With --help or --version the other rules on
// inputs are not checked.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace veskor::cli
