// One conversion of veskor-convert: a source, its output, and the checks between them.
#pragma once

#include <optional>
#include <string>

#include "cli/reporter.h"
#include "engine/html5_encoding.h"

namespace veskor::cli {

struct ConvertJob {
  std::string source;            // a path, or "-" for standard input
  std::string destination;       // a path, or "-" for standard output
  bool replaceExisting = false;  // an existing destination may be replaced
};

struct ConvertSettings {
  bool oem = false;
  bool showHref = false;
  int stdinFd = 0;
  int stdoutFd = 1;
  bool html5 = false;
  std::optional<TextEncoding> encoding;  // named with --encoding; else chosen per source
};

// Classifies and normalises the source as the Open command does, then converts it as the
// Convert command does, in a work directory of its own. The result is then put in place by a
// FileReplacement (engine/safefile.h), capped at the source's mode. Each problem becomes one
// message naming the file. True when the output was written.
bool ConvertFile(const ConvertJob& job, const ConvertSettings& settings, Reporter& reporter);

}  // namespace veskor::cli
