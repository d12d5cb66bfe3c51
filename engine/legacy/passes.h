// The conversion passes. Each streams its source to its destination in bounded memory.
// The stream forms work on any PassInput/PassOutput; the file forms open the source, then
// create the destination, run the pass and close both files, also when it fails.
#pragma once

#include <string>

#include "engine/io/passio.h"
#include "engine/legacy/filekind.h"

namespace veskor {

// Removes tags; a few tags become line structure, links become lines with showHref.
void StripMarkup(PassInput& in, PassOutput& out, bool showHref);
void StripMarkup(const std::string& source, const std::string& destination, bool showHref);

// Decodes character references and folds runs of blank lines.
void DecodeCharRefs(PassInput& in, PassOutput& out);
void DecodeCharRefs(const std::string& source, const std::string& destination);

// Dos, Unix or Unknown, from the first line break of the source; reads only.
FileKind ClassifyLineEnds(PassInput& in);
FileKind ClassifyLineEnds(const std::string& source);

// Every LF becomes CR LF; every other byte stays.
void ConvertUnixToDos(PassInput& in, PassOutput& out);
void ConvertUnixToDos(const std::string& source, const std::string& destination);

// Windows-1252 to code page 850, line by line; every line ends with CR LF.
void ConvertToOem(PassInput& in, PassOutput& out);
void ConvertToOem(const std::string& source, const std::string& destination);

// Runs body(in, out), then hands the buffered bytes on. Bytes already handed to the writer
// reach its sink even when the pass fails; the first error is the one raised.
template <typename Body>
void RunPass(PassInput& in, PassOutput& out, Body&& body) {
  try {
    body(in, out);
    out.Flush();
  } catch (...) {
    try {
      out.Flush();
    } catch (...) {
      // Reported already by the error on its way out.
    }
    throw;
  }
}

// Runs body(in, out) over a source and a sink, as RunPass does.
template <typename Body>
void RunStreamPass(ByteSource& source, ByteSink& sink, Body&& body,
                   std::size_t bufferSize = kPassBufferSize) {
  PassInput in(source, bufferSize);
  PassOutput out(sink, bufferSize);
  RunPass(in, out, body);
}

// Opens the source, then creates the destination, runs body and closes both, also on failure.
template <typename Body>
void RunFilePass(const std::string& source, const std::string& destination, Body&& body) {
  FileSource src(source);
  FileSink dst(destination);
  RunStreamPass(src, dst, body);
  dst.Close();
}

}  // namespace veskor
