// veskor-make-html: writes a generated HTML file of a given size, for memory and speed checks.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "bench/htmlgen.h"

namespace {

// "123", "10K", "10M" or "2G" (binary multiples) as bytes; 0 when the text is no such size.
std::uint64_t ParseSize(const std::string& text) {
  std::size_t used = 0;
  std::uint64_t n = 0;
  try {
    n = std::stoull(text, &used);
  } catch (const std::exception&) {
    return 0;
  }
  const std::string unit = text.substr(used);
  if (unit.empty()) {
    return n;
  }
  if (unit.size() != 1) {
    return 0;
  }
  switch (unit[0]) {
    case 'K':
      return n << 10;
    case 'M':
      return n << 20;
    case 'G':
      return n << 30;
    default:
      return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int arg = 1;
  auto breaks = veskor::bench::LineBreaks::Dos;
  if (arg < argc && std::strcmp(argv[arg], "--unix") == 0) {
    breaks = veskor::bench::LineBreaks::Unix;
    ++arg;
  }
  const std::uint64_t size = arg + 2 == argc ? ParseSize(argv[arg]) : 0;
  if (size == 0) {
    std::fprintf(stderr,
                 "usage: veskor-make-html [--unix] SIZE FILE   (SIZE like 500000, 10M, 1G)\n");
    return 2;
  }
  try {
    veskor::bench::WriteGeneratedHtml(argv[arg + 1], size, breaks);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "veskor-make-html: %s\n", e.what());
    return 1;
  }
  return 0;
}
