// A private directory for the work files of one running program or one conversion.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace veskor {

// Told of a base directory that could not hold a work directory, and why.
using WorkBaseSkipped = std::function<void(const std::string& base, const std::string& why)>;

class WorkDirectory {
 public:
  // Makes a new directory, mode 0700, under $TMPDIR, else /tmp, trying the next when one
  // cannot be used or is full (skipped hears of each). Its name tells later runs which process
  // made it, in which pid namespace: stale ones of dead processes of this user in that base are
  // removed first.
  // Throws FileError naming the last base tried when none can be used.
  explicit WorkDirectory(const WorkBaseSkipped& skipped = {});
  // Removes the directory with everything in it.
  ~WorkDirectory();
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  // The directory's path with a trailing separator.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The bases for work directories, in the order they are tried: $TMPDIR (when set to an
// absolute path), then /tmp.
std::vector<std::string> WorkBaseDirectories();

// Removes the work directories in base that processes of this user made and that are no
// longer running (the process is gone, or its number now belongs to a later process). One made
// in another pid namespace, whose processes are not seen here, is left until it is a week old.
void RemoveStaleWorkDirectories(const std::string& base);

// The name prefix of this process's work directories:
// "veskor-<pid>-<start time>-<pid namespace's inode>-".
std::string WorkDirectoryPrefix();

}  // namespace veskor
