// The editor's save and the settings write go through the engine's file layer: devices are
// written into, links followed only as the kernel would, hard links rewritten in place.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/fileerror.h"
#include "engine/io/safefile.h"
#include "settingsfile/inifile.h"
#include "tests/support/tempdir.h"
#include "textmodel/textmodel.h"

namespace veskor {
namespace {

namespace fs = std::filesystem;

using test::DirectoryNames;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

constexpr uid_t kNobody = 65534;
constexpr const char* kNotFollowed =
    "Symbolic link of another user in a shared directory, not followed";
constexpr const char* kDangling = "Symbolic link to a missing file, not followed";

// The two writers under test, each writing a little text to path.
struct Writer {
  const char* name;
  std::function<void(const std::string&)> write;
  std::string written;  // what the file then holds
  // Whether its open of a FIFO waits for a reader; the editor's is refused at once without one.
  bool waitsForReader;
};

// Built once and shared by the tests. The editor's save must stay first, since one test picks it
// by index. The written text of the settings write holds for a file that was new, empty or had
// only the OEM key; other keys would be kept beside it.
const std::vector<Writer>& Writers() {
  static const std::vector<Writer> writers = {
      {"editor save",
       [](const std::string& path) {
         TextModel m;
         m.SetText("new");
         m.SaveToFile(path);
       },
       "new\r\n", false},
      {"settings write",
       [](const std::string& path) { IniFile(path).WriteBool("Options", "OEM", true); },
       "[Options]\nOEM=1\n", true},
  };
  return writers;
}

// The error text of write's FileError, which must name path; empty when nothing is thrown.
std::string ErrorOf(const Writer& writer, const std::string& path) {
  // Only FileError is turned into text; any other exception leaves here and fails the test. The
  // error must name the path as given, so for a link it is the link and not its target.
  try {
    writer.write(path);
  } catch (const FileError& e) {
    EXPECT_EQ(e.FileName(), path) << writer.name;
    return e.ErrorText();
  }
  return {};
}

TEST(FileWriters, WriteIntoDevicesAndFifosWithoutReplacingThem) {
  for (const Writer& writer : Writers()) {
    EXPECT_EQ(ErrorOf(writer, "/dev/null"), "") << writer.name;
    // Had the writer put a new file in place of the device, this would now be a regular file.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    // Linux lets /dev/full be opened but fails each write to it for lack of space, which brings
    // out the error of the write itself and not of the open.
    EXPECT_EQ(ErrorOf(writer, "/dev/full"), "Disk full") << writer.name;
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    if (writer.waitsForReader) {
      // The writer's open blocks until somebody reads, so the reader has to run in a second
      // thread. got may be looked at only after the join, which ends the reader's use of it.
      std::thread reader([&] {
        FileDescriptor fd(::open(fifo.c_str(), O_RDONLY | O_CLOEXEC));
        ReadAll(fd.Get(), got, 1000, fifo);
      });
      EXPECT_EQ(ErrorOf(writer, fifo), "") << writer.name;
      reader.join();
    } else {
      // The reader must be open before the write. O_NONBLOCK lets its open return although there
      // is no writer yet, and the short text then waits in the pipe until ReadAll.
      FileDescriptor fd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
      EXPECT_EQ(ErrorOf(writer, fifo), "") << writer.name;
      ReadAll(fd.Get(), got, 1000, fifo);
      fd.Close();
      // With the one reader closed, the same write must now fail at once and not hang.
      EXPECT_EQ(ErrorOf(writer, fifo), "No process reads the FIFO") << writer.name;
    }
    EXPECT_EQ(got, writer.written) << writer.name;
    EXPECT_TRUE(fs::is_fifo(fifo));
    // No temporary or backup file may be left beside the FIFO.
    EXPECT_EQ(DirectoryNames(dir.Path()), std::vector<std::string>{"fifo"}) << writer.name;
  }
}

TEST(FileWriters, RefuseASocket) {
  for (const Writer& writer : Writers()) {
    TempDir dir;
    const std::string path = dir.File("sock");
    FileDescriptor sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed, and copying at most one byte less than its size leaves the ending
    // zero in place.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    // Binding is what creates the socket's entry in the directory.
    ASSERT_EQ(::bind(sock.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(ErrorOf(writer, path), "Is a socket, not a file to write") << writer.name;
    EXPECT_TRUE(fs::is_socket(path));
  }
}

TEST(FileWriters, RewriteAHardLinkedFileInPlace) {
  for (const Writer& writer : Writers()) {
    TempDir dir;
    const std::string path =
        dir.Write("a", "[Options]\nOEM=0\nKept=a longer value than the new text\n");
    const std::string other = dir.File("b");
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    EXPECT_EQ(ErrorOf(writer, path), "") << writer.name;
    EXPECT_EQ(ReadFileBytes(other), ReadFileBytes(path)) << writer.name;
    // Replacing the file by renaming a new one over it would leave path with a link count of 1 and
    // b with the old text.
    EXPECT_EQ(fs::hard_link_count(path), 2u);
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"a", "b"})) << writer.name;
  }
  TempDir dir;
  const std::string path = dir.Write("a", "[Options]\nOEM=0\n");
  ASSERT_EQ(::link(path.c_str(), dir.File("b").c_str()), 0);
  // Checks the exact bytes, as the loop only compares the two names with each other. The old text
  // has 16 bytes and the new one 5, so a rewrite that did not shorten the file would show the old
  // tail.
  Writers()[0].write(path);
  EXPECT_EQ(ReadFileBytes(dir.File("b")), "new\r\n");
}

TEST(FileWriters, AHardLinkedSettingsFileKeepsACopyNotALinkAsItsBackup) {
  TempDir dir;
  // The length is given because the text starts with a zero byte, at which a plain C string would
  // end.
  const std::string binary("\0\1\2", 3);
  const std::string path = dir.Write("a.ini", binary);
  ASSERT_EQ(::link(path.c_str(), dir.File("b.ini").c_str()), 0);
  IniFile(path).WriteBool("Options", "OEM", true);
  EXPECT_EQ(ReadFileBytes(path), "[Options]\nOEM=1\n");
  EXPECT_EQ(ReadFileBytes(dir.File("b.ini")), "[Options]\nOEM=1\n");
  EXPECT_EQ(ReadFileBytes(dir.File("a.ini.bak")), binary);
  // A backup made as a hard link would share its bytes with the file and be overwritten by the
  // rewrite in place, so it has to be a separate copy.
  EXPECT_EQ(fs::hard_link_count(dir.File("a.ini.bak")), 1u);
}

TEST(FileWriters, FollowALinkKeepingItAndRefuseADanglingOne) {
  for (const Writer& writer : Writers()) {
    TempDir dir;
    const std::string target = dir.Write("real", "[Options]\nOEM=0\n");
    // The relative target is looked up from the link's own directory, not from the current one.
    fs::create_symlink("real", dir.File("link"));
    EXPECT_EQ(ErrorOf(writer, dir.File("link")), "") << writer.name;
    EXPECT_TRUE(fs::is_symlink(dir.File("link")));
    EXPECT_EQ(ReadFileBytes(target), writer.written) << writer.name;

    fs::create_symlink("missing", dir.File("dangling"));
    EXPECT_EQ(ErrorOf(writer, dir.File("dangling")), kDangling) << writer.name;
    // The refused write must not have created "missing".
    EXPECT_EQ(DirectoryNames(dir.Path()), (std::vector<std::string>{"dangling", "link", "real"}))
        << writer.name;
  }
}

TEST(FileWriters, RefuseALinkPlantedInAStickyDirectory) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "making a link of another user needs root";
  }
  for (const Writer& writer : Writers()) {
    std::string base = (fs::temp_directory_path() / "veskor-planted-XXXXXX").string();
    ASSERT_NE(::mkdtemp(base.data()), nullptr);
    const std::string victim = base + "/victim";
    WriteFileBytes(victim, "[Options]\nOEM=0\n");
    const std::string sticky = base + "/tmp";
    ASSERT_EQ(::mkdir(sticky.c_str(), 0777), 0);
    // mkdir's mode is narrowed by the umask, so chmod sets the sticky bit and write access for
    // everybody explicitly.
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    const std::string link = sticky + "/planted";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    // lchown changes the link and not the victim. The link then belongs neither to this process
    // nor to the owner of the sticky directory, which is the case where Linux's own protection of
    // links refuses to follow.
    ASSERT_EQ(::lchown(link.c_str(), kNobody, kNobody), 0);
    EXPECT_EQ(ErrorOf(writer, link), kNotFollowed) << writer.name;
    EXPECT_EQ(ReadFileBytes(victim), "[Options]\nOEM=0\n") << writer.name;
    EXPECT_TRUE(fs::is_symlink(link));
    // This tree is not in a TempDir, so it is removed by hand; remove_all deletes the link without
    // following it.
    fs::remove_all(base);
  }
}

TEST(FileWriters, KeepTheModeOfTheFileTheyReplace) {
  for (const Writer& writer : Writers()) {
    TempDir dir;
    const std::string path = dir.Write("a", "[Options]\nOEM=0\n");
    // 0604 is a mode that a newly made file would hardly get by itself: under the common umask 022
    // it would have 0644. Finding it afterwards shows that it was carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    EXPECT_EQ(ErrorOf(writer, path), "") << writer.name;
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read)
        << writer.name;
  }
}

}  // namespace
}  // namespace veskor
