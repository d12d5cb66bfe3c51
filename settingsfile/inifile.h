// The ini-file object: private-profile reads and writes on one settings file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/io/paths.h"

namespace veskor {

// Longest section or key name; longer names are cut.
inline constexpr std::size_t kIniNameMax = 127;
// Settings files larger than this are not read: no settings file of ours comes near it.
inline constexpr std::uintmax_t kIniFileMax = 1024 * 1024;

// The user's home directory with a trailing slash: $HOME, else the password database's entry.
std::string HomeDirectory();
// The user's configuration directory with a trailing slash: $XDG_CONFIG_HOME when it is an
// absolute path, else HomeDirectory() + ".config/".
std::string ConfigDirectory();

// Every call reads the file afresh and every write rewrites it before returning, so several
// objects on one file (and several running programs) never undo each other's writes.
// Sections and keys match without regard to the case of A to Z. Write errors are FileError.
class IniFile {
 public:
  // A name without a slash is looked for in ConfigDirectory(), as private-profile names are
  // looked for in the system's directory. Texts read are cut at PathTextMax(style).
  explicit IniFile(std::string_view fileName, PathStyle style = kNativePathStyle);

  // The full path of the file.
  const std::string& FileName() const { return fileName_; }

  // The value as an integer: decimal, or hexadecimal after "0x", "0X" or "$", with an optional
  // sign; def when the key is absent, the file unreadable or the value no 32-bit integer.
  std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t def) const;
  // ReadInteger(section, key, def ? 1 : 0) != 0.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  // The value without blanks around it and without one pair of enclosing quotes, cut to the
  // text limit; def when the key is absent or the file unreadable.
  std::string ReadString(std::string_view section, std::string_view key,
                         std::string_view def) const;
  // Whether the file holds the key in section.
  bool HasKey(std::string_view section, std::string_view key) const;

  // Writes the decimal form of value.
  void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
  // Writes "1" or "0".
  void WriteBool(std::string_view section, std::string_view key, bool value);
  // Writes value cut to the text limit, quoted when blanks around it or enclosing quotes would
  // otherwise be lost. Throws FileError, leaving the file as it was, when the write is refused
  // or value holds a line break or a NUL byte.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);

 private:
  std::string fileName_;
  std::size_t textMax_;
};

}  // namespace veskor
