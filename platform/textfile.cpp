#include "platform/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "engine/fileerror.h"

namespace veskor {
namespace {

constexpr std::size_t kReadChunk = 1 << 20;

// Collects paragraphs across read chunks; a CR at a chunk's end may pair with an LF after it.
class Splitter {
 public:
  explicit Splitter(TextBuffer& into) : into_(into) {}

  // Feeds bytes; returns false once 0x1A has ended the text.
  bool Feed(const char* data, std::size_t n) {
    const char* end = data + n;
    if (const void* z = std::memchr(data, 0x1A, n)) {
      end = static_cast<const char*>(z);
    }
    const char* p = data;
    // The CR that closed the last chunk has already ended its paragraph, so an LF here belongs to
    // it: "a\r" then "\nb" gives "a" and "b".
    if (afterCR_ && p < end && *p == '\n') {
      ++p;
    }
    afterCR_ = false;
    while (p < end) {
      const void* cr = std::memchr(p, '\r', static_cast<std::size_t>(end - p));
      if (cr == nullptr) {
        pending_.append(p, end);
        break;
      }
      const char* c = static_cast<const char*>(cr);
      // Only a paragraph begun in an earlier chunk has to be joined in pending_; others go in
      // straight from the chunk.
      if (pending_.empty()) {
        into_.AppendParagraph(std::string_view(p, static_cast<std::size_t>(c - p)));
      } else {
        pending_.append(p, c);
        into_.AppendParagraph(pending_);
        pending_.clear();
      }
      p = c + 1;
      if (p == end) {
        afterCR_ = true;
      } else if (*p == '\n') {
        ++p;
      }
    }
    return end == data + n;
  }

  // Adds what follows the last CR even when it is empty, so a buffer that was reset gets at least
  // one paragraph.
  void Finish() {
    into_.AppendParagraph(pending_);
    into_.ShrinkToFit();
  }

 private:
  TextBuffer& into_;
  std::string pending_;
  bool afterCR_ = false;
};

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now; returns the errno of a failing close, else 0.
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

void WriteAll(int fd, const char* data, std::size_t n, const std::string& name) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) {
        continue;
      }
      ThrowFileError(name, errno);
    }
    data += w;
    n -= static_cast<std::size_t>(w);
  }
}

void WriteParagraphs(const TextBuffer& text, int fd, const std::string& name) {
  std::vector<char> buffer(kSaveBufferSize);
  std::size_t used = 0;
  auto put = [&](const char* data, std::size_t n) {
    while (n > 0) {
      if (used == buffer.size()) {
        WriteAll(fd, buffer.data(), used, name);
        used = 0;
      }
      const std::size_t k = std::min(n, buffer.size() - used);
      std::memcpy(buffer.data() + used, data, k);
      used += k;
      data += k;
      n -= k;
    }
  };
  const std::size_t count = text.ParagraphCount();
  text.Scan(0, false, [&](std::size_t i, std::string_view p) {
    if (i + 1 == count && p.empty()) {
      return true;
    }
    put(p.data(), p.size());
    put("\r\n", 2);
    return false;
  });
  WriteAll(fd, buffer.data(), used, name);
}

// The bytes WriteParagraphs writes.
off_t SavedSize(const TextBuffer& text) {
  // "ab" and "c" give 3 + 2 * 2 = 7 bytes; a third, empty paragraph leaves it at 7.
  std::size_t size = text.ByteCount() + 2 * text.ParagraphCount();
  if (text.Paragraph(text.ParagraphCount() - 1).empty()) {
    size -= 2;
  }
  return static_cast<off_t>(size);
}

// Writes into the file itself, for a target that cannot be replaced by a new file: a device or
// pipe, or a file in a directory the user may not write. The room for the new text is claimed
// before the first old byte is overwritten, so a full disk leaves the old file whole.
void RewriteInPlace(const TextBuffer& text, const std::string& target, bool regular,
                    const std::string& path) {
  Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
  if (fd.get() < 0) {
    ThrowFileError(path, errno);
  }
  const off_t size = SavedSize(text);
  if (regular && size > 0) {
    const int err = ::posix_fallocate(fd.get(), 0, size);
    if (err != 0 && err != EOPNOTSUPP && err != EINVAL) {
      ThrowFileError(path, err);
    }
  }
  WriteParagraphs(text, fd.get(), path);
  if (regular && ::ftruncate(fd.get(), size) != 0) {
    ThrowFileError(path, errno);
  }
  if (const int err = fd.Close()) {
    ThrowFileError(path, err);
  }
}

// The file a save replaces: the target of a symbolic link, so that the link stays a link.
std::string ResolveTarget(const std::string& path) {
  char resolved[PATH_MAX];
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
      ::realpath(path.c_str(), resolved) != nullptr) {
    return resolved;
  }
  return path;
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Creates a new file in dir with a name nobody uses; -1 with errno when none can be made.
int CreateBeside(const std::string& dir, std::string& name) {
  std::random_device seed;
  std::mt19937 gen(seed());
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = dir + ".veskor-save-";
    for (int i = 0; i < 8; ++i) {
      name.push_back(kLetters[gen() % (sizeof(kLetters) - 1)]);
    }
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  return -1;
}

}  // namespace

void SplitParagraphs(std::string_view bytes, TextBuffer& into) {
  into.Reset();
  Splitter splitter(into);
  splitter.Feed(bytes.data(), bytes.size());
  splitter.Finish();
}

void ReadTextFile(const std::string& path, TextBuffer& into) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) {
    ThrowFileError(path, errno);
  }
  struct stat st;
  if (::fstat(fd.get(), &st) == 0 && S_ISDIR(st.st_mode)) {
    ThrowFileError(path, EISDIR);
  }
  TextBuffer fresh;
  fresh.SetWrap(into.EffectiveWrapColumn() > 0, into.EffectiveWrapColumn());
  fresh.Reset();
  Splitter splitter(fresh);
  std::vector<char> chunk(kReadChunk);
  for (;;) {
    const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      ThrowFileError(path, errno);
    }
    if (n == 0 || !splitter.Feed(chunk.data(), static_cast<std::size_t>(n))) {
      break;
    }
  }
  splitter.Finish();
  into = std::move(fresh);
}

void WriteTextFile(const TextBuffer& text, const std::string& path) {
  const std::string target = ResolveTarget(path);
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && S_ISDIR(old.st_mode)) {
    ThrowFileError(path, EISDIR);
  }
  // Replacing the file must not get round its protection: a file the user may not write is
  // refused, as opening it for writing would be.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    ThrowFileError(path, errno);
  }
  if (exists && !S_ISREG(old.st_mode)) {
    RewriteInPlace(text, target, false, path);
    return;
  }
  std::string temp;
  const int tempFd = CreateBeside(DirectoryOf(target), temp);
  if (tempFd < 0) {
    if (errno != EACCES && errno != EPERM) {
      ThrowFileError(path, errno);
    }
    // No new file may be made in that directory; the file itself may still be writable.
    RewriteInPlace(text, target, true, path);
    return;
  }
  Fd fd(tempFd);
  try {
    if (exists) {
      // The new file takes the old one's place: same mode, and same owner where the user may
      // give it (otherwise it stays the user's, who could write the old one).
      ::fchmod(fd.get(), old.st_mode & 07777);
      [[maybe_unused]] const int owned = ::fchown(fd.get(), old.st_uid, old.st_gid);
    }
    WriteParagraphs(text, fd.get(), path);
    if (::fsync(fd.get()) != 0) {
      ThrowFileError(path, errno);
    }
    if (const int err = fd.Close()) {
      ThrowFileError(path, err);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
      ThrowFileError(path, errno);
    }
  } catch (...) {
    ::unlink(temp.c_str());
    throw;
  }
}

}  // namespace veskor
