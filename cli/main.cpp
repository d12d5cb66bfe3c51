// veskor-convert: HTML files to plain text from the command line.
#include <unistd.h>

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "cli/convertcli.h"
#include "cli/interrupt.h"

namespace {

bool errIsTerminal = false;

// The progress line goes before the process does.
void ClearProgressLine() {
  if (errIsTerminal) {
    static constexpr char kErase[] = "\r\x1b[K";
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, kErase, sizeof kErase - 1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  veskor::cli::ReopenClosedStandardStreams();
  errIsTerminal = ::isatty(STDERR_FILENO) == 1;
  veskor::cli::HandleInterruptions(ClearProgressLine);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return veskor::cli::RunConvertCli(std::move(args), STDIN_FILENO, STDOUT_FILENO, std::cerr,
                                    errIsTerminal);
}
