/*
 * Runs test bodies under other user ids and sets up a linked directory owned by different users.
 * The ids change in a forked child, since a process that has given up root cannot take it back.
 * Only the exit status returns to the parent: variables the body changes stay in the child, and a
 * result of 256 arrives as 0.
 */
#include "tests/support/unprivileged.h"

#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/tempdir.h"

namespace veskor::test {

int RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
              const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The user id goes last: setgroups and setgid need the privileges that setuid gives up.
    if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(gid) != 0 ||
        ::setuid(uid) != 0) {
      ::_exit(100);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

bool CanRunAsOtherUsers() {
  return ::geteuid() == 0;
}

int RunUnprivileged(const std::function<int()>& body) {
  // Without root the body runs right here, so its result is not cut to eight bits.
  if (::geteuid() != 0) {
    return body();
  }
  constexpr uid_t kNobody = 65534;
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
      ::_exit(100);
    }
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

namespace {

// Returns an empty string on failure, which the constructor below checks.
std::string MakeReachableDirectory() {
  std::string path = (std::filesystem::temp_directory_path() / "veskor-planted-XXXXXX").string();
  if (::mkdtemp(path.data()) == nullptr || ::chmod(path.c_str(), 0755) != 0) {
    return {};
  }
  return path;
}

}  // namespace

PlantedDirectoryLink::PlantedDirectoryLink(uid_t user, uid_t linkOwner)
    : own_(MakeReachableDirectory()), shared_(MakeReachableDirectory()) {
  const std::string docs = own_ + "/docs";
  sticky_ = shared_ + "/x";
  const std::string link = Link();
  // The order matters: the empty checks come first, or docs would be "/docs" in the root
  // directory. chmod repeats the mode because the umask trims what mkdir sets, and lchown changes
  // the link's owner, not that of docs.
  ok_ = !own_.empty() && !shared_.empty() && ::mkdir(docs.c_str(), 0755) == 0 &&
        ::chown(docs.c_str(), user, user) == 0 && ::mkdir(sticky_.c_str(), 0777) == 0 &&
        ::chmod(sticky_.c_str(), 01777) == 0 && ::symlink(docs.c_str(), link.c_str()) == 0 &&
        ::lchown(link.c_str(), linkOwner, linkOwner) == 0;
  if (ok_) {
    WriteFileBytes(docs + "/NOTES.TXT", kNotes);
    ok_ = ::chown((docs + "/NOTES.TXT").c_str(), user, user) == 0;
  }
}

PlantedDirectoryLink::~PlantedDirectoryLink() {
  std::error_code ec;
  // Also clears up after a setup that stopped halfway; remove_all deletes the link without
  // following it.
  for (const std::string& dir : {own_, shared_}) {
    if (!dir.empty()) {
      std::filesystem::remove_all(dir, ec);
    }
  }
}

std::string PlantedDirectoryLink::Notes() const {
  return ReadFileBytes(own_ + "/docs/NOTES.TXT");
}

}  // namespace veskor::test
