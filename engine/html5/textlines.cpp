/*
 * Writes the layout's text without wrapping, and holds blank lines and list markers back until a
 * line needs them. Running text goes through Write, which starts a line only when the first
 * non-empty piece comes; table rows and preformatted lines are written whole. The shared flags
 * record whether a line is open, whether anything was written and whether a blank is due.
 */
#include <string>

#include "engine/html5/textlines.h"

namespace veskor {
namespace {

class UnwrappedTextLines final : public TextLines {
 public:
  explicit UnwrappedTextLines(PassOutput& out) : out_(out) {}

  // Does not end an open line, so EndParagraph has to come first.
  void BeginParagraph(LineIndent indent) override {
    indent_ = indent;
    firstLine_ = true;
    lineStarted_ = false;
  }
  void Words(std::string_view text) override { Write(text); }
  void Unbreakable(std::string_view text) override { Write(text); }
  void LineBreak() override {
    // An empty line gets no indent: no line of blanks alone.
    EndLine();
    firstLine_ = false;
  }
  void EndParagraph() override {
    if (lineStarted_) {
      EndLine();
    }
    lineStarted_ = false;
  }
  void Marker(std::string_view text, std::size_t at) override {
    marker_ = text;
    markerAt_ = at;
  }

  void PreformattedLine(std::string_view text, std::size_t indent) override {
    // The output starts with its first text, even when that is preformatted.
    if (text.empty() && !wrote_) {
      return;
    }
    WriteHeldBlank();
    // An empty line skips Indent and so leaves a waiting marker for the next line with text.
    if (!text.empty()) {
      Indent(indent);
      out_.WriteText(text);
    }
    EndLine();
  }
  // Repeated calls merge into one blank, and a call before the first line is ignored.
  void BlankLine() override { blankHeld_ = wrote_; }

  void TableRow(std::span<const std::string> cells, std::size_t indent) override {
    WriteHeldBlank();
    Indent(indent);
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) {
        out_.WriteChar('\t');
      }
      out_.WriteText(cells[i]);
    }
    EndLine();
  }
  void EndTable() override {}
  // A blank line held back at the end is never written.
  void Finish() override {}

 private:
  void Write(std::string_view text) {
    if (text.empty()) {
      return;
    }
    if (!lineStarted_) {
      WriteHeldBlank();
      Indent(firstLine_ ? indent_.First : indent_.Rest);
      lineStarted_ = true;
    }
    out_.WriteText(text);
  }
  void Indent(std::size_t n) {
    WriteIndent(out_, n, marker_, markerAt_);
    marker_.clear();
  }
  void EndLine() {
    // Matters for a LineBreak with no text before it; elsewhere the blank is already out.
    WriteHeldBlank();
    out_.WriteChar('\n');
    lineStarted_ = false;
    wrote_ = true;
  }
  void WriteHeldBlank() {
    if (blankHeld_) {
      blankHeld_ = false;
      out_.WriteChar('\n');
    }
  }

  PassOutput& out_;
  LineIndent indent_;
  std::string marker_;
  std::size_t markerAt_ = 0;
  bool firstLine_ = true;
  bool lineStarted_ = false;
  bool wrote_ = false;
  bool blankHeld_ = false;
};

}  // namespace

// With indent 4 and marker "1." at 1, the marker and its blank reach column 4 and no padding
// follows. A wider marker pushes the text past indent, as column then exceeds it.
void WriteIndent(PassOutput& out, std::size_t indent, std::string_view marker, std::size_t at) {
  std::size_t column = 0;
  if (!marker.empty()) {
    for (; column < at; ++column) {
      out.WriteChar(' ');
    }
    out.WriteText(marker);
    out.WriteChar(' ');
    column += DisplayWidth(marker) + 1;
  }
  for (; column < indent; ++column) {
    out.WriteChar(' ');
  }
}

std::unique_ptr<TextLines> MakeUnwrappedTextLines(PassOutput& out) {
  return std::make_unique<UnwrappedTextLines>(out);
}

}  // namespace veskor
