// Shared by the veskor-convert tests: what the engine itself makes of a source, sample pages,
// and small file-system helpers.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/legacy/filekind.h"
#include "tests/support/tempdir.h"

namespace veskor::test {

// The output the engine gives for these source bytes when they are opened and converted as
// the desktop program does it (Unix sources normalised first).
std::string ConvertedByEngine(std::string_view source, bool oem, bool showHref);
// The same, with the line-end kind given instead of found (None: found).
std::string ConvertedByEngineAs(std::string_view source, veskor::FileKind kind, bool oem,
                                bool showHref);

// A page of HTML made from seed: tags, links, references, accented bytes; with DOS, Unix or
// no line breaks by seed, of roughly size bytes.
std::string GeneratedPage(std::uint32_t seed, std::size_t size);

// The permission bits of a file.
unsigned FileMode(const std::string& path);

// The lines of a text, each without its '\n'; a last line without one is kept too.
std::vector<std::string> Lines(const std::string& text);

class TempDir;

// How a run of a program ended.
struct ProgramRun {
  int status = -1;  // the exit status, or -1 when the program did not exit normally
  std::string out;  // standard output, when it went to the file the run chose
  std::string err;
};

// Runs program with args, standard input from stdinPath and standard output to stdoutPath (to a
// file in io, read back into out, when empty); standard error is read back into err. inChild
// runs in the child just before the program starts; when it returns false the child ends with
// status 127.
ProgramRun RunProgramFrom(const std::string& program, const TempDir& io,
                          const std::vector<std::string>& args, const std::string& stdinPath,
                          std::string stdoutPath = {}, const std::function<bool()>& inChild = {});

}  // namespace veskor::test
