/*
 * Runs pdftotext through the shell and cuts what it prints into pages and lines, or picks word
 * positions out of its bbox markup. A command that prints nothing yields an empty result, not an
 * error.
 */
#include "tests/support/pdftext.h"

#include <cstdio>
#include <cstdlib>

namespace veskor::test {

namespace {

// What a command prints.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* out = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) {
      text.append(buffer, n);
    }
    ::pclose(out);
  }
  return text;
}

std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  // Runs one step past the end so that the piece after the last separator counts too: "a\fb\f"
  // gives "a", "b" and "", and empty text gives one empty piece.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == at) {
      parts.push_back(text.substr(from, i - from));
      from = i + 1;
    }
  }
  return parts;
}

}  // namespace

std::vector<std::vector<std::string>> PrintedPages(const std::string& pdf) {
  std::vector<std::vector<std::string>> pages;
  std::vector<std::string> raw = Split(Output("pdftotext -fixed 5.4 '" + pdf + "' -"), '\f');
  // The form feed closing the last page leaves such an empty piece, which is no page.
  if (!raw.empty() && raw.back().find_first_not_of('\n') == std::string::npos) {
    raw.pop_back();
  }
  for (const std::string& page : raw) {
    std::vector<std::string> lines = Split(page, '\n');
    while (!lines.empty() && lines.back().empty()) {
      lines.pop_back();
    }
    pages.push_back(lines);
  }
  return pages;
}

std::vector<double> WordTops(const std::string& pdf) {
  std::vector<double> tops;
  const std::string html = Output("pdftotext -bbox '" + pdf + "' -");
  const std::string key = "yMin=\"";
  for (std::size_t at = html.find(key); at != std::string::npos; at = html.find(key, at + 1)) {
    // atof stops at the closing quote, so the number needs no cutting out.
    tops.push_back(std::atof(html.c_str() + at + key.size()));
  }
  return tops;
}

}  // namespace veskor::test
