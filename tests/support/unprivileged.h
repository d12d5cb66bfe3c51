// Runs a piece of a test as an ordinary user: root may write anywhere, so a test of a refused
// write must give up its privileges first.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace veskor::test {

// Runs body in a child process as user nobody when the tests run as root, else in this
// process; returns what body returns (100: privileges could not be dropped, 101: the child
// did not exit normally).
int RunUnprivileged(const std::function<int()>& body);

// Two ordinary users who share a group, and a third one, by number: setting ids needs no entry
// in the user database, so root can make them up for a test.
inline constexpr gid_t kSharedGroup = 61000;
inline constexpr uid_t kAlice = 61001;
inline constexpr uid_t kBob = 61002;
inline constexpr uid_t kMallory = 61003;

// Runs body in a child process as user uid with primary group gid and the supplementary
// groups; returns as RunUnprivileged does. Only root can do this: see CanRunAsOtherUsers().
int RunAsUser(uid_t uid, gid_t gid, const std::vector<gid_t>& groups,
              const std::function<int()>& body);
bool CanRunAsOtherUsers();

// A user's own directory "docs" holding "NOTES.TXT", both the user's, and a link "out" to it
// that linkOwner planted in a world-writable sticky directory of root's (as /tmp is), through
// which a write may be turned onto the user's notes. Made as root; removed when it goes.
class PlantedDirectoryLink {
 public:
  PlantedDirectoryLink(uid_t user, uid_t linkOwner);
  ~PlantedDirectoryLink();
  PlantedDirectoryLink(const PlantedDirectoryLink&) = delete;
  PlantedDirectoryLink& operator=(const PlantedDirectoryLink&) = delete;

  bool Ok() const { return ok_; }
  // The sticky directory and the link in it.
  const std::string& Sticky() const { return sticky_; }
  std::string Link() const { return sticky_ + "/out"; }
  // The bytes of docs/NOTES.TXT: kNotes until something writes there.
  std::string Notes() const;

  static constexpr const char* kNotes = "the user's notes";

 private:
  std::string own_;
  std::string shared_;
  std::string sticky_;
  bool ok_ = false;
};

}  // namespace veskor::test
