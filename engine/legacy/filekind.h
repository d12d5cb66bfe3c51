// What the line-end check makes of a source: the kind of its first line break.
#pragma once

#include <string_view>

namespace veskor {

enum class FileKind {
  // No source yet: nothing to convert.
  None,
  // Its first line break is CR LF.
  Dos,
  // Its first line break is a lone LF: the passes read a copy with CR LF breaks.
  Unix,
  // Its first break is neither, or it has none; converted as a Dos file once the user agrees.
  Unknown,
};

// The word the kind has always been written as: "dos", "unix", "bad", or empty for None.
constexpr std::string_view FileKindName(FileKind kind) {
  switch (kind) {
    case FileKind::Dos:
      return "dos";
    case FileKind::Unix:
      return "unix";
    case FileKind::Unknown:
      return "bad";
    case FileKind::None:
      break;
  }
  return {};
}

}  // namespace veskor
