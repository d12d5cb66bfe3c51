// A new output file written beside its final name, which it takes only when it is complete.
#pragma once

#include <string>

namespace veskor::cli {

class ReplacementFile {
 public:
  // Creates a new empty file in the destination's directory, with the mode every new file
  // gets (0666 less the umask). Throws FileError naming the destination.
  explicit ReplacementFile(std::string destination);
  // Removes the new file unless it has taken the destination's name.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // The new file, to be written under this name.
  const std::string& Path() const { return path_; }
  const std::string& Destination() const { return destination_; }

  // Puts the new file's bytes on disk, gives it the mode of the file it replaces and renames it
  // to the destination in one step. Returns false, changing nothing, when the destination exists
  // and replaceExisting is false. Throws FileError naming the destination.
  bool Commit(bool replaceExisting);

 private:
  std::string destination_;
  std::string path_;
  int fd_ = -1;
  bool committed_ = false;
};

}  // namespace veskor::cli
