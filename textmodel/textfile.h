// Reading a text file into paragraphs and writing paragraphs back as CR LF lines.
#pragma once

#include <string>
#include <string_view>

#include "engine/io/safefile.h"
#include "textmodel/textbuffer.h"

namespace veskor {

inline constexpr std::size_t kSaveBufferSize = 8192;

// Splits bytes into paragraphs of into (which it resets): CR LF and a lone CR end a
// paragraph, a lone LF is data, the text ends at the first 0x1A.
void SplitParagraphs(std::string_view bytes, TextBuffer& into);

// The error text for a source that is a FIFO, a device or a socket.
inline constexpr const char* kNotRegularFile = "not a regular file";

// Opens path for reading when it is a regular file; a FIFO, a device or a socket is refused
// (kNotRegularFile) without waiting for a writer. Throws FileError naming path.
FileDescriptor OpenRegularFile(const std::string& path);

// Reads the file at path into into, as SplitParagraphs, opened by OpenRegularFile. Throws
// FileError naming path; into is then unchanged.
void ReadTextFile(const std::string& path, TextBuffer& into);

// Writes each paragraph followed by CR LF, an empty last paragraph left out, through a buffer
// of kSaveBufferSize bytes, into a FileReplacement (engine/io/safefile.h) of path: a new file
// beside path replaces it, so a failed write leaves the old file whole; a file with several hard
// links, or in a directory the user may not write, is rewritten in place, its room claimed first; a
// device is written into, and a FIFO that no process reads is refused at once. An existing
// file the user may not write is refused. Throws FileError naming path.
void WriteTextFile(const TextBuffer& text, const std::string& path);

// Writes the bytes WriteTextFile would write to the open descriptor fd. Throws FileError naming
// name.
void WriteText(const TextBuffer& text, int fd, const std::string& name);

}  // namespace veskor
