// A short silent wave file for the sound tests, and the wait for a sound to be read.
#pragma once

#include <QTest>
#include <cstdint>
#include <string>

#include "desktop/waveplayer.h"

namespace veskor::test {

// The bytes of a valid 8-bit mono PCM wave file of samples silent samples at 8000 Hz.
inline std::string SilentWave(std::uint32_t samples = 800) {
  std::string bytes;
  const auto le32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  const auto le16 = [&](std::uint16_t v) {
    for (int i = 0; i < 2; ++i)
      bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
  };
  bytes += "RIFF";
  le32(36 + samples);
  bytes += "WAVEfmt ";
  le32(16);
  le16(1);  // PCM
  le16(1);  // mono
  le32(8000);
  le32(8000);
  le16(1);
  le16(8);
  bytes += "data";
  le32(samples);
  bytes.append(samples, static_cast<char>(0x80));
  return bytes;
}

// Waits until player has finished reading its sound; false if that takes over 30 seconds
// (generous: the sound library starts slowly on a loaded machine, under the sanitizers). A test
// that starts a sound calls it before it ends, as the sound library leaks a read that the end of
// the program cuts short.
inline bool WaitUntilRead(const WavePlayer& player) {
  return QTest::qWaitFor([&] { return !player.Loading(); }, 30000);
}

}  // namespace veskor::test
