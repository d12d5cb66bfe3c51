#include "textmodel/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/io/fileerror.h"
#include "engine/io/safefile.h"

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

  void Finish() {
    into_.AppendParagraph(pending_);
    into_.ShrinkToFit();
  }

 private:
  TextBuffer& into_;
  std::string pending_;
  bool afterCR_ = false;
};

// Hands the bytes of text, as a save writes them, to write in pieces of kSaveBufferSize.
template <typename Write>
void WriteParagraphs(const TextBuffer& text, Write&& write) {
  std::vector<char> buffer(kSaveBufferSize);
  std::size_t used = 0;
  auto put = [&](const char* data, std::size_t n) {
    while (n > 0) {
      if (used == buffer.size()) {
        write(buffer.data(), used);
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
  write(buffer.data(), used);
}

// The bytes WriteParagraphs writes.
off_t SavedSize(const TextBuffer& text) {
  std::size_t size = text.ByteCount() + 2 * text.ParagraphCount();
  if (text.Paragraph(text.ParagraphCount() - 1).empty()) {
    size -= 2;
  }
  return static_cast<off_t>(size);
}

}  // namespace

void SplitParagraphs(std::string_view bytes, TextBuffer& into) {
  into.Reset();
  Splitter splitter(into);
  splitter.Feed(bytes.data(), bytes.size());
  splitter.Finish();
}

FileDescriptor OpenRegularFile(const std::string& path) {
  // A device is not opened at all (opening some has effects of its own).
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))) {
    throw FileError(path, kNotRegularFile);
  }
  // Without a writer a FIFO's open would wait for one: the check comes after an open that
  // does not wait, on what was opened.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) {
    ThrowFileError(path, errno);
  }
  if (::fstat(fd.Get(), &st) != 0) {
    ThrowFileError(path, errno);
  }
  if (S_ISDIR(st.st_mode)) {
    ThrowFileError(path, EISDIR);
  }
  // A FIFO or a device may give bytes late or without end.
  if (!S_ISREG(st.st_mode)) {
    throw FileError(path, kNotRegularFile);
  }
  return fd;
}

void ReadTextFile(const std::string& path, TextBuffer& into) {
  const FileDescriptor fd = OpenRegularFile(path);
  TextBuffer fresh;
  // Lines are counted once, as they come, in the encoding the text is to be read in.
  fresh.SetEncoding(into.Encoding());
  fresh.SetWrap(into.EffectiveWrapColumn() > 0, into.EffectiveWrapColumn());
  fresh.Reset();
  Splitter splitter(fresh);
  std::vector<char> chunk(kReadChunk);
  while (const std::size_t n = ReadSome(fd.Get(), chunk.data(), chunk.size(), path)) {
    if (!splitter.Feed(chunk.data(), n)) {
      break;
    }
  }
  splitter.Finish();
  into = std::move(fresh);
}

void WriteTextFile(const TextBuffer& text, const std::string& path) {
  ReplaceOptions options;
  // A file the user may write is saved even where its directory takes no new file.
  options.rewriteWhenDirectoryLocked = true;
  options.waitForReader = false;
  FileReplacement out(path, options);
  out.Reserve(SavedSize(text));
  WriteParagraphs(text, [&out](const char* data, std::size_t n) { out.Write(data, n); });
  out.Commit();
}

void WriteText(const TextBuffer& text, int fd, const std::string& name) {
  WriteParagraphs(text, [&](const char* data, std::size_t n) { WriteAll(fd, data, n, name); });
}

}  // namespace veskor
