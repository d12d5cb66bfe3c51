/*
 * Streams pseudo-random HTML to a file until it has reached a requested number of bytes. Document
 * chooses what comes next by drawing from its Random and passes each piece of text to its Writer,
 * which buffers the bytes and keeps two counts: the length of the current line, used for wrapping,
 * and the total so far, used to decide when to stop. The seed is fixed and the draws happen in
 * program order, so adding, dropping or moving a draw changes the bytes that follow it.
 * Writer::Close has to come last, because it sends the remaining buffer to the sink.
 */
#include "bench/htmlgen.h"

#include <array>
#include <string_view>

#include "engine/io/bytestream.h"

namespace veskor::bench {
namespace {

// splitmix64: a fixed, portable sequence, unlike the standard distributions.
class Random {
 public:
  // Only the counter is stored; the mixing works on a copy. Unsigned arithmetic wraps by
  // definition, so the sequence is the same on every platform.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // A number from 0 to n - 1.
  std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
  // Below(100) gives 0 to 99, so 30 is true for 0 to 29, 0 is never true and 100 always is. One
  // draw is used whatever the answer.
  bool Chance(unsigned percent) { return Below(100) < percent; }
  // The array must not be empty, since N is the divisor in Below.
  template <typename T, std::size_t N>
  const T& Pick(const std::array<T, N>& items) {
    return items[Below(N)];
  }

 private:
  // Each new Random starts here, which is what makes two documents of the same size equal.
  std::uint64_t state_ = 0x5645534B4F52ULL;
};

// Accented letters are single Windows-1252 bytes, matching the charset that Head declares. One
// word is split into two literals because a hex escape takes in every hex digit after it, and the
// "e" would become part of the number.
constexpr std::array<std::string_view, 48> kWords = {"the",
                                                     "of",
                                                     "and",
                                                     "conversion",
                                                     "file",
                                                     "text",
                                                     "page",
                                                     "window",
                                                     "document",
                                                     "is",
                                                     "a",
                                                     "to",
                                                     "in",
                                                     "that",
                                                     "for",
                                                     "with",
                                                     "output",
                                                     "directory",
                                                     "settings",
                                                     "program",
                                                     "line",
                                                     "paragraph",
                                                     "character",
                                                     "reference",
                                                     "table",
                                                     "list",
                                                     "editor",
                                                     "viewer",
                                                     "caf\xE9",
                                                     "na\xEFve",
                                                     "K\xF6ln",
                                                     "Stra\xDF"
                                                     "e",
                                                     "r\xE9sum\xE9",
                                                     "M\xFCnchen",
                                                     "se\xF1or",
                                                     "version",
                                                     "release",
                                                     "option",
                                                     "search",
                                                     "print",
                                                     "bookmark",
                                                     "user",
                                                     "source",
                                                     "markup",
                                                     "format",
                                                     "DOS",
                                                     "Windows",
                                                     "HTML"};

constexpr std::array<std::string_view, 22> kReferences = {
    "&amp;",  "&ouml;",   "&#214;",   "&nbsp;",  "&lt;",     "&gt;",  "&quot;", "&copy;",
    "&#38;",  "&eacute;", "&Uuml;",   "&szlig;", "&#160;",   "&reg;", "&#233;", "&auml;",
    "&euro;", "&#8212;",  "&hellip;", "&#039;",  "&frac12;", "&deg;"};

// Bare names, so that Sentence can build the opening and the closing tag from one pick.
constexpr std::array<std::string_view, 6> kInlineTags = {"b", "i", "em", "strong", "code", "span"};

constexpr std::array<std::string_view, 4> kParagraphOpen = {
    "<p>", "<P>", "<p class=\"body\">", "<p style=\"margin-left: 2em\" class=\"note\">"};

// Collects small pieces in memory and hands them to the sink in large blocks.
class Writer {
 public:
  // break_ views a string literal, which lives as long as the program. The extra 16 KB leave room
  // for the piece that takes the buffer past kFlushAt.
  Writer(const std::string& path, LineBreaks breaks)
      : sink_(path), break_(breaks == LineBreaks::Dos ? "\r\n" : "\n") {
    buffer_.reserve(kFlushAt + 16 * 1024);
  }

  // Line length is counted in bytes, and only Break resets it, so s should hold no line break of
  // its own.
  void Text(std::string_view s) {
    buffer_.append(s);
    line_ += s.size();
    if (buffer_.size() >= kFlushAt) {
      Flush();
    }
  }
  void Number(std::size_t n) { Text(std::to_string(n)); }
  // The reset comes after Text, which has just added the one or two bytes of the break to line_.
  void Break() {
    Text(break_);
    line_ = 0;
  }
  std::size_t LineLength() const { return line_; }
  // Includes the bytes still in the buffer; otherwise the total would only move at each flush and
  // Document::Write would run far past its size.
  std::uint64_t Written() const { return written_ + buffer_.size(); }
  void Close() {
    Flush();
    sink_.Close();
  }

 private:
  static constexpr std::size_t kFlushAt = 256 * 1024;

  // The sink reads straight from the buffer, so clearing comes last.
  void Flush() {
    sink_.Write(reinterpret_cast<const std::uint8_t*>(buffer_.data()), buffer_.size());
    written_ += buffer_.size();
    buffer_.clear();
  }

  FileSink sink_;
  std::string_view break_;
  std::string buffer_;
  std::uint64_t written_ = 0;
  std::size_t line_ = 0;
};

class Document {
 public:
  Document(const std::string& path, LineBreaks breaks) : w_(path, breaks) {}

  // The size is tested only between sections, so no section is cut short and the file ends up
  // larger than asked by part of a section and the closing tags. A size of 1 is already passed by
  // the head and gives a page with no sections.
  void Write(std::uint64_t size) {
    Head();
    while (w_.Written() < size) {
      Section();
    }
    w_.Text("</body>");
    w_.Break();
    w_.Text("</html>");
    w_.Break();
    w_.Close();
  }

 private:
  void Head() {
    for (const std::string_view line :
         {"<!DOCTYPE html>", "<html lang=\"en\">", "<head>",
          "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">",
          "<title>VESKOR sample &amp; test document</title>",
          "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">", "</head>",
          "<body bgcolor=\"#FFFFFF\">", "<a name=\"top\"></a>"}) {
      w_.Text(line);
      w_.Break();
    }
  }

  // Counting up first makes the numbers start at 1. The id "s" plus the number is what the "#s"
  // links in Link point to.
  void Section() {
    ++section_;
    w_.Text("<!-- section ");
    w_.Number(section_);
    w_.Text(" -->");
    w_.Break();
    w_.Text("<h2 id=\"s");
    w_.Number(section_);
    w_.Text("\">");
    Words(2 + rng_.Below(5));
    w_.Text("</h2>");
    w_.Break();
    const std::size_t blocks = 3 + rng_.Below(6);
    for (std::size_t i = 0; i < blocks; ++i) {
      // One draw against cumulative limits: 55% paragraphs, 15% lists, 8% tables, 8% addresses, 7%
      // minified blocks and 7% rules.
      const std::size_t kind = rng_.Below(100);
      if (kind < 55) {
        Paragraph();
      } else if (kind < 70) {
        List();
      } else if (kind < 78) {
        Table();
      } else if (kind < 86) {
        Address();
      } else if (kind < 93) {
        Minified();
      } else {
        w_.Text(rng_.Chance(50) ? "<hr>" : "<HR SIZE=2 NOSHADE>");
        w_.Break();
      }
      // Every block has ended its own line, so this break leaves an empty line.
      if (rng_.Chance(40)) {
        w_.Break();
      }
    }
  }

  void Words(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (i > 0) {
        w_.Text(" ");
      }
      w_.Text(rng_.Pick(kWords));
    }
  }

  // One sentence; wrap > 0 breaks the line when it grows past that many bytes.
  void Sentence(std::size_t wrap, std::string_view indent) {
    // 5 to 18 pieces, where a piece is a word, a tagged word, a link or a reference.
    const std::size_t n = 5 + rng_.Below(14);
    for (std::size_t i = 0; i < n; ++i) {
      // Tested before a piece is written, so a line can pass wrap by one piece. With wrap 60 and
      // 58 bytes on the line, a space and "conversion" make 69, and the next piece starts a new
      // line. The break stands in for the space.
      if (wrap > 0 && w_.LineLength() >= wrap) {
        w_.Break();
        w_.Text(indent);
      } else if (i > 0) {
        w_.Text(" ");
      }
      // Cumulative again: 6% tagged words, 4% links, 6% lone references, 2% references glued
      // between two words, 1% a bare ampersand, and plain words for the other 81%.
      const std::size_t kind = rng_.Below(100);
      if (kind < 6) {
        const std::string_view tag = rng_.Pick(kInlineTags);
        w_.Text("<");
        w_.Text(tag);
        w_.Text(">");
        w_.Text(rng_.Pick(kWords));
        w_.Text("</");
        w_.Text(tag);
        w_.Text(">");
      } else if (kind < 10) {
        Link();
      } else if (kind < 16) {
        w_.Text(rng_.Pick(kReferences));
      } else if (kind < 18) {
        w_.Text(rng_.Pick(kWords));
        w_.Text(rng_.Pick(kReferences));
        w_.Text(rng_.Pick(kWords));
      } else if (kind < 19) {
        w_.Text("AT&T");
      } else {
        w_.Text(rng_.Pick(kWords));
      }
    }
    // The second draw happens only when the first fails, so "?" and "!" get about 7.5% each.
    w_.Text(rng_.Chance(85) ? "." : (rng_.Chance(50) ? "?" : "!"));
  }

  // Four equally likely spellings, which differ in tag case, quote style, attributes and kind of
  // target.
  void Link() {
    switch (rng_.Below(4)) {
      case 0:
        w_.Text("<a href=\"page");
        w_.Number(rng_.Below(500));
        w_.Text(".htm\">");
        break;
      case 1:
        w_.Text("<A HREF=\"#s");
        // section_ already counts the current section, so the link never points ahead to one not
        // yet written.
        w_.Number(rng_.Below(section_ + 1));
        w_.Text("\">");
        break;
      case 2:
        w_.Text("<a href=\"http://www.example.org/docs/index.php?id=");
        w_.Number(rng_.Below(100000));
        w_.Text("&amp;lang=en\" title=\"More about this\" target=\"_blank\">");
        break;
      default:
        w_.Text("<a class=\"ref\" href='../chapter");
        w_.Number(rng_.Below(40));
        w_.Text(".html#part2'>");
        break;
    }
    Words(1 + rng_.Below(3));
    w_.Text("</a>");
  }

  void Paragraph() {
    w_.Text(rng_.Pick(kParagraphOpen));
    // Most paragraphs are wrapped like hand-written pages; some are one long line.
    const bool oneLine = rng_.Chance(12);
    // Zero turns wrapping off in Sentence. A one-line paragraph then holds 20 to 59 sentences, at
    // least 100 pieces, while a wrapped one has 2 to 9 sentences and a limit of 60 to 99 bytes.
    const std::size_t wrap = oneLine ? 0 : 60 + rng_.Below(40);
    const std::size_t sentences = oneLine ? 20 + rng_.Below(40) : 2 + rng_.Below(8);
    for (std::size_t i = 0; i < sentences; ++i) {
      if (i > 0) {
        w_.Text(" ");
      }
      Sentence(wrap, "");
    }
    w_.Text("</p>");
    w_.Break();
  }

  void List() {
    const bool ordered = rng_.Chance(30);
    w_.Text(ordered ? "<ol>" : "<ul class=\"items\">");
    w_.Break();
    const std::size_t items = 2 + rng_.Below(9);
    for (std::size_t i = 0; i < items; ++i) {
      w_.Text(rng_.Chance(20) ? "  <LI>" : "  <li>");
      if (rng_.Chance(40)) {
        Link();
        w_.Text(" ");
      }
      Words(2 + rng_.Below(10));
      // About three items in ten go without the end tag, which HTML allows for list items.
      if (rng_.Chance(70)) {
        w_.Text("</li>");
      }
      w_.Break();
    }
    w_.Text(ordered ? "</ol>" : "</ul>");
    w_.Break();
  }

  void Table() {
    w_.Text("<table border=\"1\" cellpadding=\"4\" width=\"100%\">");
    w_.Break();
    // 2 to 7 rows; the first is the header, so at least one data row follows.
    const std::size_t rows = 2 + rng_.Below(6);
    for (std::size_t r = 0; r < rows; ++r) {
      w_.Text("  <tr>");
      for (std::size_t c = 0; c < 3; ++c) {
        w_.Text(r == 0 ? "<th>" : "<td align=\"right\">");
        // The last column of a data row is an amount, the other cells are words.
        if (r > 0 && c == 2) {
          w_.Number(rng_.Below(100000));
          w_.Text("&nbsp;&euro;");
        } else {
          Words(1 + rng_.Below(3));
        }
        w_.Text(r == 0 ? "</th>" : "</td>");
      }
      w_.Text("</tr>");
      w_.Break();
    }
    w_.Text("</table>");
    w_.Break();
  }

  void Address() {
    w_.Text("<address>");
    Words(2);
    w_.Text("<br>");
    w_.Break();
    w_.Text("Hauptstra&szlig;e ");
    w_.Number(1 + rng_.Below(200));
    w_.Text("<BR>");
    w_.Break();
    w_.Text("D-50667 K&ouml;ln &middot; Tel. &#43;49&nbsp;221&nbsp;");
    // The lower bound of 100000 keeps this at six digits.
    w_.Number(100000 + rng_.Below(900000));
    w_.Text("</address>");
    w_.Break();
  }

  // Markup written by a tool: many tags and no line break for several kilobytes.
  void Minified() {
    w_.Text("<div class=\"nav\">");
    // 30 to 89 links. Nothing here looks at the line length, so they all stay on one line.
    const std::size_t items = 30 + rng_.Below(60);
    for (std::size_t i = 0; i < items; ++i) {
      w_.Text("<span class=\"item\" data-id=\"");
      w_.Number(rng_.Below(1000000));
      w_.Text("\">");
      Link();
      w_.Text(" &middot; </span>");
    }
    w_.Text("</div>");
    w_.Break();
  }

  Writer w_;
  Random rng_;
  std::size_t section_ = 0;
};

}  // namespace

// The temporary Document lives until Write returns, and Write closes the sink itself. Exceptions
// pass through to the caller.
void WriteGeneratedHtml(const std::string& path, std::uint64_t size, LineBreaks breaks) {
  Document(path, breaks).Write(size);
}

}  // namespace veskor::bench
