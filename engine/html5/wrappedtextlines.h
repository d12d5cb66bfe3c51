// The bounds of the writer that MakeWrappedTextLines (textlines.h) returns: what it holds in
// memory before it writes, and so what a user can be told.
#pragma once

#include <cstddef>

namespace veskor {

// A table is held whole to lay its columns out; one with more cell text or more cells than
// this is written as tab-separated rows, as without a width.
inline constexpr std::size_t kWrappedTableTextLimit = 1024 * 1024;
inline constexpr std::size_t kWrappedTableCellLimit = 65536;

// The widest --width a user may ask for: wider than any screen or page.
inline constexpr std::size_t kMaxTextWidth = 10000;

}  // namespace veskor
