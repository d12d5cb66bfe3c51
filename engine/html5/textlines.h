// How the --html5 layout hands its text to the writer that forms the output's lines: running
// text, which a writer may wrap, and lines that must stay as they are. The layout decides what
// is a paragraph, an indent, a blank line or a table row; the writer decides where lines break.
// All text is UTF-8; indents and widths count display columns.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/io/passio.h"

namespace veskor {

struct LineIndent {
  std::size_t First = 0;  // the paragraph's first line (where a list marker stands)
  std::size_t Rest = 0;   // its continuation lines, under the text after the marker
};

class TextLines {
 public:
  virtual ~TextLines() = default;

  // Starts a paragraph of running text with these indents.
  virtual void BeginParagraph(LineIndent indent) = 0;
  // Running text with its whitespace already collapsed to single spaces; it may come in pieces
  // that split a word.
  virtual void Words(std::string_view text) = 0;
  // Text that no line break may split, such as a URL or a link's number "[3]".
  virtual void Unbreakable(std::string_view text) = 0;
  // A forced break inside the paragraph (<br>): the next line takes the Rest indent.
  virtual void LineBreak() = 0;
  // Ends the paragraph's last line.
  virtual void EndParagraph() = 0;
  // The markers of list items begun together, from column at: they stand in the indent of the
  // next line that holds text, whatever block it is in, at least a blank before its text.
  virtual void Marker(std::string_view text, std::size_t at) = 0;

  // One line of preformatted text, written as it stands (tabs kept, never wrapped), after
  // indent blanks.
  virtual void PreformattedLine(std::string_view text, std::size_t indent) = 0;
  // A blank line between blocks; writers never write two in a row, nor one at the start or
  // the end of the output.
  virtual void BlankLine() = 0;

  // A table row: each cell's text collapsed into one line.
  virtual void TableRow(std::span<const std::string> cells, std::size_t indent) = 0;
  // The table's last row has come.
  virtual void EndTable() = 0;

  // The end of the document: whatever is held back is written.
  virtual void Finish() = 0;
};

// Display columns of UTF-8 text as the wrapping writer counts them, by grapheme clusters: wide
// and fullwidth characters and emoji take two, marks, format and control characters none.
std::size_t DisplayWidth(std::string_view text);
// The blanks that start a line of indent columns, with marker in them from column at when it is
// not empty.
void WriteIndent(PassOutput& out, std::size_t indent, std::string_view marker, std::size_t at);

// Writes every paragraph on one line and every table row as its cells apart by tabs: the
// output without a width, for grep, spreadsheets and editors that wrap by themselves.
std::unique_ptr<TextLines> MakeUnwrappedTextLines(PassOutput& out);
// Wraps running text at width display columns where Unicode's line-breaking rules allow and
// lays tables out in aligned columns that fit width, or each row's cells one under the other
// where the columns cannot fit side by side, within a bounded memory.
std::unique_ptr<TextLines> MakeWrappedTextLines(PassOutput& out, std::size_t width);

}  // namespace veskor
