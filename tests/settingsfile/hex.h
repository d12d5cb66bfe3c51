// Bytes as lower-case hexadecimal, so that a text of any bytes compares and prints plainly.
#pragma once

#include <cstdio>
#include <string>

namespace veskor::test {

inline std::string Hex(const std::string& text) {
  std::string hex;
  char buf[3];
  for (const char c : text) {
    std::snprintf(buf, sizeof buf, "%02x", static_cast<unsigned char>(c));
    hex += buf;
  }
  return hex;
}

}  // namespace veskor::test
