// veskor-convert as a function: the whole program apart from its process.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace veskor::cli {

inline constexpr int kExitConverted = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs veskor-convert with the arguments after the program name. "-" reads stdinFd and
// writes stdoutFd; help and version go to stdoutFd, every message to err, and with
// errIsTerminal a progress line on long runs. Returns the exit status: kExitConverted when
// every file converted, kExitFailed when any failed, kExitUsage for a command line that cannot
// be used.
int RunConvertCli(std::vector<std::string> args, int stdinFd, int stdoutFd, std::ostream& err,
                  bool errIsTerminal = false);

}  // namespace veskor::cli
