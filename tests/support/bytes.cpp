/*
 * Implements the in-memory sources and sink declared in the header, plus the rendering of bytes
 * for messages. Both sources advance pos_ and return 0 at the end.
 */
#include "tests/support/bytes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/io/fileerror.h"

namespace veskor::test {

std::size_t MemorySource::Read(std::uint8_t* buf, std::size_t max) {
  const std::size_t n = std::min({max, chunk_, bytes_.size() - pos_});
  std::memcpy(buf, bytes_.data() + pos_, n);
  pos_ += n;
  return n;
}

std::size_t ViewSource::Read(std::uint8_t* buf, std::size_t max) {
  // Checked first, because the 0 returned would look like the end of the input.
  if (max == 0) {
    std::fputs("ViewSource: Read asked for no bytes\n", stderr);
    std::abort();
  }
  const std::size_t n = std::min({max, chunk_, bytes_.size() - pos_});
  for (std::size_t i = 0; i < n; ++i) {
    buf[i] = static_cast<std::uint8_t>(bytes_[pos_ + i]);
  }
  pos_ += n;
  return n;
}

void MemorySink::Write(const std::uint8_t* data, std::size_t n) {
  // The inner min keeps the subtraction from wrapping. With failAfter_ 10 and 8 bytes held, a
  // write of 5 stores 2 and throws.
  const std::size_t room = failAfter_ - std::min(failAfter_, bytes_.size());
  bytes_.append(reinterpret_cast<const char*>(data), std::min(n, room));
  if (n > room) {
    ThrowFileError("memory sink", ENOSPC);
  }
}

std::string Printable(std::string_view bytes) {
  std::string out;
  for (const char byte : bytes) {
    const auto c = static_cast<unsigned char>(byte);
    if (c == '\r') {
      out += "<CR>";
    } else if (c == '\n') {
      out += "<LF>";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", c);
      out += hex;
    }
  }
  return out;
}

}  // namespace veskor::test
