// The ini file's writes over any settings file: a write reads back as written and leaves every
// other key as it was; a refused write leaves the file as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/io/fileerror.h"
#include "fuzz/fuzz_pass.h"
#include "settingsfile/inifile.h"

namespace {

using namespace veskor;
using fuzz::Check;
namespace fs = std::filesystem;

void RemoveWorkDir();

// A directory of this process's own, made once, emptied for every input and removed at exit; in
// memory where the system has a place for that, since every write syncs the file.
const fs::path& WorkDir() {
  static const fs::path dir = [] {
    std::error_code ec;
    const fs::path base =
        fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string name = (base / "ini_file_fuzz.XXXXXX").string();
    Check(::mkdtemp(name.data()) != nullptr, "cannot make a work directory");
    return fs::path(name);
  }();
  // Registered once dir is made, so that it runs before dir is destroyed.
  static const bool removed = std::atexit(RemoveWorkDir) == 0;
  static_cast<void>(removed);
  return dir;
}

void RemoveWorkDir() {
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A name as the file keys it: cut to kIniNameMax, without the blanks around it, A to Z folded.
std::string KeyOf(std::string_view name) {
  name = name.substr(0, std::min(name.size(), kIniNameMax));
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!name.empty() && blank(name.front())) {
    name.remove_prefix(1);
  }
  while (!name.empty() && blank(name.back())) {
    name.remove_suffix(1);
  }
  return UpperCaseAscii(name);
}

struct Write {
  std::string section, key, value;
  std::uint8_t kind;  // 0: string, 1: integer, 2: bool
};

// Fields split at 0x01; four fields a write: kind, section, key, value.
std::vector<Write> ParseWrites(std::string_view text) {
  std::vector<std::string> fields;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\x01', at), text.size());
    fields.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::vector<Write> writes;
  for (std::size_t i = 0; i + 3 < fields.size(); i += 4) {
    const auto kind = static_cast<std::uint8_t>(fields[i].empty() ? 0 : fields[i][0] % 3);
    writes.push_back({fields[i + 1], fields[i + 2], fields[i + 3], kind});
  }
  return writes;
}

// What a write of w stores, as ReadString gives it back.
std::string Stored(const Write& w) {
  if (w.kind == 1) {
    return std::to_string(static_cast<std::int32_t>(std::hash<std::string>{}(w.value)));
  }
  if (w.kind == 2) {
    return w.value.empty() ? "0" : "1";
  }
  return CutText(w.value, PathTextMax(kNativePathStyle));
}

}  // namespace

// The input: the settings file's bytes up to the first 0x02, then the writes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\x02');
  const std::vector<Write> writes =
      ParseWrites(split == std::string_view::npos ? "" : input.substr(split + 1));
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
  fs::create_directory(WorkDir());
  const fs::path path = WorkDir() / "veskor.ini";
  std::ofstream(path, std::ios::binary) << input.substr(0, split);
  IniFile ini(path.string());

  constexpr std::string_view kAbsent =
      "\x01"
      "absent";
  for (std::size_t i = 0; i < writes.size(); ++i) {
    const Write& w = writes[i];
    std::vector<std::string> before;
    for (const Write& other : writes) {
      before.push_back(ini.ReadString(other.section, other.key, kAbsent));
    }
    const std::string bytesBefore = FileBytes(path);
    const std::string stored = Stored(w);
    try {
      if (w.kind == 1) {
        ini.WriteInteger(w.section, w.key, static_cast<std::int32_t>(std::stoll(stored)));
      } else if (w.kind == 2) {
        ini.WriteBool(w.section, w.key, stored == "1");
      } else {
        ini.WriteString(w.section, w.key, w.value);
      }
    } catch (const FileError&) {
      Check(FileBytes(path) == bytesBefore, "a refused write changed the file");
      continue;
    }
    Check(ini.ReadString(w.section, w.key, kAbsent) == stored, "a write did not read back");
    for (std::size_t j = 0; j < writes.size(); ++j) {
      const Write& other = writes[j];
      const bool same =
          KeyOf(other.section) == KeyOf(w.section) && KeyOf(other.key) == KeyOf(w.key);
      Check(same || ini.ReadString(other.section, other.key, kAbsent) == before[j],
            "a write changed another key");
    }
  }
  return 0;
}
