/*
 * Checks the buffered reader and writer that the passes work through, and the errors raised when
 * files fail. The first tests use memory sources and sinks with tiny buffers, so that refills and
 * flushes fall in the middle of the data. The later ones run whole passes over real paths, special
 * files and a source that breaks off, to see which file an error names and what the destination
 * holds afterwards.
 */
#include "engine/io/passio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/io/fileerror.h"
#include "engine/legacy/passes.h"
#include "tests/support/bytes.h"
#include "tests/support/tempdir.h"

namespace veskor {
namespace {

using test::MemorySink;
using test::MemorySource;

TEST(PassInput, CtrlZEndsTheInputForReadersThatAsk) {
  for (std::size_t chunk : {1u, 2u, 100u}) {
    MemorySource source(std::string("ab\x1A"
                                    "cd",
                                    5),
                        chunk);
    // A buffer of two bytes makes the five-byte input need several refills, with the 0x1A at the
    // start of one of them.
    PassInput in(source, 2);
    std::string seen;
    while (!in.AtEnd()) {
      seen += static_cast<char>(in.ReadChar());
    }
    EXPECT_EQ(seen, "ab") << chunk;
    // Asking again gives the same answer, because AtEnd does not consume the 0x1A.
    EXPECT_TRUE(in.AtEnd());
  }
}

TEST(PassInput, ReadCharDeliversCtrlZAndBeyondWhenNotAsked) {
  // The literal is split because a hex escape takes in every hex digit that follows, so "\x1Ab"
  // would be read as one escape.
  MemorySource source(
      std::string("a\x1A"
                  "b",
                  3));
  PassInput in(source);
  EXPECT_EQ(in.ReadChar(), 'a');
  // AtEnd only looks at the next byte. It is true before the 0x1A, yet ReadChar still delivers
  // that byte, and AtEnd is false again once 'b' is next.
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(in.ReadChar(), kCtrlZ);
  EXPECT_FALSE(in.AtEnd());
  EXPECT_EQ(in.ReadChar(), 'b');
  EXPECT_TRUE(in.AtEnd());
  // At the physical end ReadChar yields 0x1A and stays there.
  EXPECT_EQ(in.ReadChar(), kCtrlZ);
  EXPECT_EQ(in.ReadChar(), kCtrlZ);
  EXPECT_TRUE(in.AtEnd());
}

TEST(PassInput, EmptySourceIsAtEnd) {
  MemorySource source("");
  PassInput in(source);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(in.ReadChar(), kCtrlZ);
}

struct LineCase {
  const char* name;
  std::string input;
  // The size of the caller's buffer, and so the most bytes that one ReadLine call may return.
  std::size_t capacity;
  std::vector<std::pair<std::string, bool>> chunks;  // bytes, lineEnded
  std::string rest;                                  // what AtEnd/ReadChar see afterwards
};

TEST(PassInput, ReadLineEndsLinesAtCrAndKeepsLoneLf) {
  // A line longer than the capacity comes back in pieces, and only the last has lineEnded set.
  // With "abc\r\n" and room for 3, the first call fills up before it sees the CR, so a second
  // returns no bytes and ends the line. The end of the input also ends a line.
  const std::vector<LineCase> cases = {
      {"crlf", "ab\r\ncd", 10, {{"ab", true}}, "cd"},
      {"lone cr", "ab\rcd", 10, {{"ab", true}}, "cd"},
      {"lf is data", "a\nb\r\nc", 10, {{"a\nb", true}}, "c"},
      {"cr cr lf ends at first cr", "a\r\r\nb", 10, {{"a", true}}, "\r\nb"},
      {"end without break", "abc", 10, {{"abc", true}}, ""},
      {"ctrl-z not consumed",
       std::string("ab\x1A"
                   "c",
                   4),
       10,
       {{"ab", true}},
       ""},
      {"cr before ctrl-z keeps ctrl-z", std::string("a\r\x1A\n", 4), 10, {{"a", true}}, ""},
      {"long line continues",
       "abcdefg\r\nx",
       3,
       {{"abc", false}, {"def", false}, {"g", true}},
       "x"},
      {"exact capacity", "abc\r\nx", 3, {{"abc", false}, {"", true}}, "x"},
      {"zero byte is data", std::string("a\0b\r\n", 5), 10, {{std::string("a\0b", 3), true}}, ""},
  };
  for (const LineCase& c : cases) {
    for (std::size_t chunk : {1u, 2u, 64u}) {
      MemorySource source(c.input, chunk);
      // With this buffer and small reads, the LF after a CR may not be buffered yet when the CR is
      // found. It must still be swallowed as part of the same break.
      PassInput in(source, 2);
      std::vector<std::uint8_t> buf(c.capacity);
      for (const auto& [bytes, ended] : c.chunks) {
        const PassInput::LineChunk got = in.ReadLine(buf.data(), buf.size());
        // The length decides what is compared, since the buffer has no terminator and may hold
        // zero bytes or leftovers of an earlier chunk.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buf.data()), got.length), bytes)
            << c.name << " chunk " << chunk;
        EXPECT_EQ(got.lineEnded, ended) << c.name << " chunk " << chunk;
      }
      std::string rest;
      while (!in.AtEnd()) {
        rest += static_cast<char>(in.ReadChar());
      }
      EXPECT_EQ(rest, c.rest) << c.name << " chunk " << chunk;
    }
  }
}

TEST(PassOutput, WritesExactlyTheBytesInOrder) {
  MemorySink sink;
  // Three bytes of buffer, so the five-byte text has to be split over several flushes.
  PassOutput out(sink, 3);
  out.WriteChar('a');
  out.WriteText("");
  out.WriteText("bcdef");
  out.WriteLineBreak();
  out.WriteChar('\0');
  out.Flush();
  // The explicit length of 9 keeps the final zero byte, which a plain literal would lose: 6
  // letters, CR, LF and the zero.
  EXPECT_EQ(sink.Bytes(), std::string("abcdef\r\n\0", 9));
}

TEST(PassOutput, FailingSinkRaisesDiskFull) {
  // The sink takes 4 bytes and then fails, while the writer buffers 2. The error may surface in
  // WriteText or in Flush, so both stand inside the try.
  MemorySink sink(4);
  PassOutput out(sink, 2);
  try {
    out.WriteText("abcdefgh");
    out.Flush();
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.ErrorText(), "Disk full");
  }
  // What was accepted before the failure stays in the sink.
  EXPECT_EQ(sink.Bytes(), "abcd");
}

TEST(FileErrors, CarryFileNameAndPlainText) {
  test::TempDir dir;
  const std::string missing = dir.File("missing.htm");
  try {
    FileSource source(missing);
    FAIL() << "opened a missing file";
  } catch (const FileError& e) {
    EXPECT_EQ(e.FileName(), missing);
    EXPECT_EQ(e.ErrorText(), "File not found");
    EXPECT_EQ(std::string(e.what()), "File not found: " + missing);
  }
  // A directory is refused as a source, though its path exists.
  EXPECT_THROW(FileSource{dir.Path()}, FileError);
  try {
    // For a file being created, a missing directory reads "Path not found", whereas a missing
    // source file reads "File not found".
    FileSink sink(dir.File("no/such/dir/out.txt"));
    FAIL() << "created a file in a missing directory";
  } catch (const FileError& e) {
    EXPECT_EQ(e.ErrorText(), "Path not found");
  }
  try {
    FileSink sink(dir.Write("plain", "x") + "/out.txt");
    FAIL() << "created a file under a regular file";
  } catch (const FileError& e) {
    EXPECT_EQ(e.ErrorText(), "Path not found");
  }
  EXPECT_EQ(FileErrorText(EACCES), "File access denied");
  EXPECT_EQ(FileErrorText(ENOSPC), "Disk full");
  // A code without a wording of its own falls back to the system's text.
  EXPECT_EQ(FileErrorText(EIO), std::string(std::strerror(EIO)));
}

TEST(FilePass, MissingSourceLeavesTheDestinationAlone) {
  test::TempDir dir;
  const std::string dst = dir.Write("out.txt", "keep me");
  // The source has to be opened before the destination is created or cut to zero length, or a
  // mistyped name would wipe an existing file.
  EXPECT_THROW(DecodeCharRefs(dir.File("missing.htm"), dst), FileError);
  EXPECT_EQ(test::ReadFileBytes(dst), "keep me");
}

TEST(FilePass, DiskFullNamesTheDestination) {
  // On Linux each write to this device fails with ENOSPC, which stands in for a full disk.
  if (::access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "no /dev/full on this system";
  }
  test::TempDir dir;
  const std::string src = dir.Write("in.htm", std::string(200000, 'x'));
  try {
    StripMarkup(src, "/dev/full", false);
    FAIL() << "no error on a full disk";
  } catch (const FileError& e) {
    EXPECT_EQ(e.FileName(), "/dev/full");
    EXPECT_EQ(e.ErrorText(), "Disk full");
  }
}

// A source whose read fails after it has handed out some bytes.
class FailingSource final : public ByteSource {
 public:
  std::size_t Read(std::uint8_t* buf, std::size_t max) override {
    // The second call throws, so the error arrives while the pass is already under way.
    if (given_) {
      ThrowFileError("flaky.htm", EIO);
    }
    given_ = true;
    const std::string first = "Hello <B>world";
    // Never hands out more than the caller has room for. The text is 14 bytes, and whatever did
    // not fit would be lost, as no later call returns data.
    const std::size_t n = std::min(max, first.size());
    std::memcpy(buf, first.data(), n);
    return n;
  }

 private:
  bool given_ = false;
};

TEST(FilePass, ReadErrorKeepsWhatTheDestinationReceived) {
  FailingSource source;
  MemorySink sink;
  try {
    RunStreamPass(source, sink,
                  [](PassInput& in, PassOutput& out) { StripMarkup(in, out, false); });
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.FileName(), "flaky.htm");
  }
  // Output made before the failed read must still reach the sink. Of the 14 bytes read, "<B>" is
  // dropped and the other 11 arrive.
  EXPECT_EQ(sink.Bytes(), "Hello world");
}

TEST(FilePass, ReadErrorOfARealFileIsRaised) {
  // Reading the start of /proc/self/mem fails with an I/O error on Linux.
  test::TempDir dir;
  const std::string dst = dir.File("out.txt");
  try {
    StripMarkup("/proc/self/mem", dst, false);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.FileName(), "/proc/self/mem");
    EXPECT_EQ(e.ErrorText(), std::string(std::strerror(EIO)));
  }
  // The very first read fails, so no text was produced for the destination.
  EXPECT_EQ(test::ReadFileBytes(dst), "");
}

}  // namespace
}  // namespace veskor
