// Windows-1252 to code page 850.
#pragma once

#include <array>
#include <cstdint>

namespace veskor {

// The code page 850 byte for each Windows-1252 byte. Characters code page 850 lacks get a
// plain best fit: quotes, dashes and the ellipsis their ASCII look-alikes, the euro sign 'E',
// the bullet '*', letters with a caron or ligatures their base letters, undefined bytes '?'.
extern const std::array<std::uint8_t, 256> kAnsiToOem;

}  // namespace veskor
