// A private directory for the work files of one running program or one conversion.
#pragma once

#include <string>

namespace veskor {

class WorkDirectory {
 public:
  // Makes a new directory, mode 0700, under $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
  // Throws FileError when none can be made.
  WorkDirectory();
  // Removes the directory with everything in it.
  ~WorkDirectory();
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  // The directory's path with a trailing separator.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace veskor
