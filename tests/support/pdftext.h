// Reading a printout back: a PDF through pdftotext, as lines of fixed-pitch text and as the tops
// of its words.
#pragma once

#include <string>
#include <vector>

namespace veskor::test {

// The printout as `pdftotext -fixed 5.4` reads it (the pitch of a 9-point fixed font, so that a
// printed column is a column of text): pages of lines, trailing empty lines of each page left
// out. Empty when the file cannot be read.
std::vector<std::vector<std::string>> PrintedPages(const std::string& pdf);

// The top of each printed word, in points from the top of its page, in the order pdftotext
// gives them.
std::vector<double> WordTops(const std::string& pdf);

}  // namespace veskor::test
