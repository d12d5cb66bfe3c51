// The named character references of HTML5, with their ';' and the legacy ones without it.
#pragma once

#include <cstddef>
#include <string_view>

namespace veskor {

struct Html5Entity {
  std::string_view name;  // without the '&'; with its ';' unless it is a legacy name
  char32_t first;
  char32_t second;  // 0 for a reference of one character
};

#include "engine/html5/entities.inc"

// The entry named exactly name, or nullptr.
const Html5Entity* FindHtml5Entity(std::string_view name);

}  // namespace veskor
