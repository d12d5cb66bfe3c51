// veskor-convert: HTML files to plain text from the command line.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/convertcli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return veskor::cli::RunConvertCli(args, STDIN_FILENO, STDOUT_FILENO, std::cerr);
}
