#include "settingsfile/inifile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/fileerror.h"
#include "engine/io/safefile.h"

// Header-only use, bytes kept as they are: the file is Windows-1252 and paths are the
// platform's bytes, neither of which may be decoded.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

namespace veskor {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The blanks the ini library trims around names and values.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

bool IsQuoted(std::string_view text) {
  return text.size() >= 2 && IsQuote(text.front()) && text.back() == text.front();
}

// A name as the file holds it: cut, without blanks around it; empty when no ini line could
// hold it, so that reads give their default and writes are refused.
std::string CleanName(std::string_view name, bool isSection) {
  name = Trim(name.substr(0, std::min(name.size(), kIniNameMax)));
  for (char c : name) {
    const bool breaksLine = c == '\0' || c == '\r' || c == '\n';
    if (breaksLine || (isSection && c == ']') || (!isSection && c == '=')) {
      return {};
    }
  }
  if (!isSection && !name.empty() &&
      (name.front() == '[' || name.front() == ';' || name.front() == '#')) {
    return {};
  }
  return std::string(name);
}

// Every line that carries something, in the form the ini library writes it back, sorted: two
// texts give the same list exactly when a rewrite keeps every line of the first.
std::vector<std::string> MeaningfulLines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty()) {
      continue;
    }
    const std::size_t close = line.find(']');
    const std::size_t equals = line.find('=');
    if (line.front() == '[' && close != std::string_view::npos) {
      lines.push_back("[" + std::string(Trim(line.substr(1, close - 1))) + "]" +
                      std::string(Trim(line.substr(close + 1))));
    } else if (line.front() != ';' && line.front() != '#' && equals != std::string_view::npos &&
               equals > 0) {
      lines.push_back(std::string(Trim(line.substr(0, equals))) + "=" +
                      std::string(Trim(line.substr(equals + 1))));
    } else {
      lines.emplace_back(line);
    }
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::unique_ptr<CSimpleIniA> NewIni() {
  auto ini = std::make_unique<CSimpleIniA>();
  ini->SetUnicode(false);
  ini->SetSpaces(false);
  ini->SetQuotes(false);
  ini->SetMultiLine(false);
  // Several values of one key are kept in the file; reads see the first, as the system did.
  ini->SetMultiKey(true);
  return ini;
}

// What the settings file holds, read once for one call.
struct LoadedFile {
  int statError = 0;         // why the file's kind could not be told, else 0
  bool exists = false;       // something of that name exists
  bool regular = false;      // and it is a regular file
  bool readable = false;     // and it is an ini text that the library parsed
  bool keptWhole = true;     // a rewrite keeps every line of it
  bool hasBom = false;       // it begins with a UTF-8 byte order mark
  bool isDirectory = false;  // it is a directory
  mode_t mode = 0600;
  std::unique_ptr<CSimpleIniA> ini = NewIni();
};

std::optional<std::string> ReadWholeFile(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.IsOpen()) {
    return std::nullopt;
  }
  std::string bytes;
  try {
    if (!ReadAll(fd.Get(), bytes, kIniFileMax, path)) {
      return std::nullopt;
    }
  } catch (const FileError&) {
    return std::nullopt;
  }
  return bytes;
}

// Anything that is not an ini text (a directory, binary bytes, a huge file) loads as empty, so
// that every read gives its default.
LoadedFile Load(const std::string& path) {
  LoadedFile file;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) {
      file.statError = errno;
    }
    return file;
  }
  file.exists = true;
  file.mode = st.st_mode & 07777;
  file.isDirectory = S_ISDIR(st.st_mode);
  file.regular = S_ISREG(st.st_mode);
  file.keptWhole = false;
  if (!file.regular || static_cast<std::uintmax_t>(st.st_size) > kIniFileMax) {
    return file;
  }
  std::optional<std::string> bytes = ReadWholeFile(path);
  if (!bytes || bytes->find('\0') != std::string::npos) {
    return file;
  }
  std::string_view text = *bytes;
  if (text.starts_with(kUtf8Bom)) {
    file.hasBom = true;
    text.remove_prefix(kUtf8Bom.size());
  }
  if (file.ini->LoadData(text.data(), text.size()) < 0) {
    file.ini = NewIni();
    return file;
  }
  file.readable = true;
  std::string resaved;
  file.keptWhole =
      file.ini->Save(resaved) >= 0 && MeaningfulLines(text) == MeaningfulLines(resaved);
  return file;
}

// Keeps the old file under a free name beside it: name.bak, else name.bak2, name.bak3, ...
// A hard link costs no copy, however large the file; a file that is to be rewritten in place
// is copied, since a link would be rewritten with it.
void KeepBackup(const std::string& path, bool copy) {
  for (int n = 1;; ++n) {
    const std::string backup = path + ".bak" + (n == 1 ? "" : std::to_string(n));
    std::error_code ec;
    if (fs::exists(backup, ec)) {
      continue;
    }
    if (!copy) {
      fs::create_hard_link(path, backup, ec);
    }
    if (copy || ec) {
      fs::copy_file(path, backup, ec);
    }
    if (ec) {
      throw FileError(backup, "Cannot keep a copy of the unreadable settings file");
    }
    return;
  }
}

// Replaces the file at path with bytes through the file layer: the file holds either all of the
// old text or all of the new, whatever happens meanwhile.
void ReplaceFile(const std::string& path, std::string_view bytes, bool exists, bool keepOld) {
  const fs::path dir = fs::path(path).parent_path();
  std::error_code ec;
  if (!dir.empty() && !fs::exists(dir, ec)) {
    // The configuration directory of a new account may not exist yet.
    fs::create_directories(dir, ec);
    if (ec) {
      ThrowFileError(path, ec.value());
    }
    fs::permissions(dir, fs::perms::owner_all, ec);
  }
  ReplaceOptions options;
  // A new settings file is the user's own.
  options.modeCap = exists ? 07777 : 0600;
  FileReplacement out(path, options);
  if (keepOld) {
    KeepBackup(out.Target(), out.How() == FileReplacement::Method::kInPlace);
  }
  out.Reserve(static_cast<off_t>(bytes.size()));
  out.Write(bytes.data(), bytes.size());
  out.Commit();
}

std::optional<std::int32_t> ParseInteger(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  } else if (text.starts_with("$")) {
    base = 16;
    text.remove_prefix(1);
  }
  std::uint64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  // Hexadecimal spells the 32 bits, so $FFFFFFFF is -1; decimal must be in range.
  if (base == 16) {
    if (magnitude > 0xFFFFFFFFu) {
      return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(magnitude);
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
  }
  const std::uint64_t limit =
      negative ? std::uint64_t{1} << 31 : std::uint64_t{std::numeric_limits<std::int32_t>::max()};
  if (magnitude > limit) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                            : static_cast<std::int64_t>(magnitude));
}

// The key as the file spells it, so that a write in other letter cases changes the key in
// place without renaming it.
std::string KeySpelling(const CSimpleIniA& ini, const std::string& section,
                        const std::string& key) {
  CSimpleIniA::TNamesDepend keys;
  ini.GetAllKeys(section.c_str(), keys);
  for (const CSimpleIniA::Entry& entry : keys) {
    if (SameTextIgnoringCase(entry.pItem, key)) {
      return entry.pItem;
    }
  }
  return key;
}

// The raw value of a key, or nothing when the key or the file is missing.
std::optional<std::string> ReadRaw(const std::string& path, std::string_view section,
                                   std::string_view key) {
  const std::string s = CleanName(section, true);
  const std::string k = CleanName(key, false);
  if (s.empty() || k.empty()) {
    return std::nullopt;
  }
  const LoadedFile file = Load(path);
  if (!file.readable) {
    return std::nullopt;
  }
  const char* value = file.ini->GetValue(s.c_str(), k.c_str(), nullptr);
  if (value == nullptr) {
    return std::nullopt;
  }
  return std::string(value);
}

void WriteRaw(const std::string& path, std::string_view section, std::string_view key,
              const std::string& value) {
  const std::string s = CleanName(section, true);
  const std::string k = CleanName(key, false);
  if (s.empty() || k.empty()) {
    throw FileError(path, "Invalid section or key name");
  }
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    throw FileError(path, "Cannot store a line break or NUL byte in key " + k);
  }
  LoadedFile file = Load(path);
  if (file.statError != 0) {
    ThrowFileError(path, file.statError);
  }
  if (file.isDirectory) {
    throw FileError(path, "Is a directory");
  }
  // Renaming over a file needs no write permission on it, but a settings file that its owner
  // made read-only must stay as it is; root passes access(), so look at the mode bits too.
  if (file.regular && (::access(path.c_str(), W_OK) != 0 || (file.mode & 0222) == 0)) {
    ThrowFileError(path, EACCES);
  }
  if (file.ini->SetValue(s.c_str(), KeySpelling(*file.ini, s, k).c_str(), value.c_str(), nullptr,
                         true) < 0) {
    ThrowFileError(path, ENOMEM);
  }
  std::string bytes;
  if (file.ini->Save(bytes) < 0) {
    ThrowFileError(path, ENOMEM);
  }
  if (file.hasBom) {
    bytes.insert(0, kUtf8Bom);
  }
  ReplaceFile(path, bytes, file.exists, file.regular && !file.keptWhole);
}

}  // namespace

std::string HomeDirectory() {
  const char* home = std::getenv("HOME");
  std::string dir = home != nullptr ? home : "";
  if (dir.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
      dir = pw->pw_dir;
    }
  }
  return AddTrailingBackslash(dir.empty() ? "/" : dir, PathStyle::Posix);
}

std::string ConfigDirectory() {
  // A relative $XDG_CONFIG_HOME is invalid and to be ignored.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') {
    return AddTrailingBackslash(config, PathStyle::Posix);
  }
  return HomeDirectory() + ".config/";
}

IniFile::IniFile(std::string_view fileName, PathStyle style)
    : fileName_(fileName.find('/') == std::string_view::npos
                    ? ConfigDirectory() + std::string(fileName)
                    : std::string(fileName)),
      textMax_(PathTextMax(style)) {}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t def) const {
  const std::optional<std::string> raw = ReadRaw(fileName_, section, key);
  if (!raw) {
    return def;
  }
  return ParseInteger(*raw).value_or(def);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key,
                                std::string_view def) const {
  std::optional<std::string> raw = ReadRaw(fileName_, section, key);
  if (!raw) {
    return std::string(def);
  }
  std::string_view value = *raw;
  if (IsQuoted(value)) {
    value = value.substr(1, value.size() - 2);
  }
  return CutText(value, textMax_);
}

bool IniFile::HasKey(std::string_view section, std::string_view key) const {
  return ReadRaw(fileName_, section, key).has_value();
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
  WriteRaw(fileName_, section, key, std::to_string(value));
}

void IniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
  WriteRaw(fileName_, section, key, value ? "1" : "0");
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string text = CutText(value, textMax_);
  if (!text.empty() && (IsBlank(text.front()) || IsBlank(text.back()) || IsQuoted(text))) {
    text = "\"" + text + "\"";
  }
  WriteRaw(fileName_, section, key, text);
}

}  // namespace veskor
