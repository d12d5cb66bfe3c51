// File names in messages: one message stays one line, and no byte of a name reaches the
// terminal as a control sequence.
#pragma once

#include <string>
#include <string_view>

namespace veskor::cli {

// The name as it is when every byte is printable (UTF-8 letters included); otherwise quoted
// as `ls --quoting-style=shell-escape` does: 'a'$'\n''b'.
std::string QuotedName(std::string_view name);

}  // namespace veskor::cli
