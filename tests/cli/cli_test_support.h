// Shared by the veskor-convert tests: what the engine itself makes of a source, sample pages,
// and small file-system helpers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::test {

// The output the engine gives for these source bytes when they are opened and converted as
// the desktop program does it (Unix sources normalised first).
std::string ConvertedByEngine(std::string_view source, bool oem, bool showHref);
// The same, with the line-end kind given instead of found.
std::string ConvertedByEngineAs(std::string_view source, const std::string& kind, bool oem,
                                bool showHref);

// A page of HTML made from seed: tags, links, references, accented bytes; with DOS, Unix or
// no line breaks by seed, of roughly size bytes.
std::string GeneratedPage(std::uint32_t seed, std::size_t size);

// The names in a directory, sorted.
std::vector<std::string> DirectoryNames(const std::string& dir);

// The permission bits of a file.
unsigned FileMode(const std::string& path);

// The lines of a text, each without its '\n'; a last line without one is kept too.
std::vector<std::string> Lines(const std::string& text);

}  // namespace veskor::test
