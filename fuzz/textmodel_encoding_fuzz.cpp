// The text model over any bytes in either encoding: a script of edits, caret moves and
// searches, after each of which the layout holds together and the caret stands on a character
// boundary; undoing everything gives back the bytes as loaded, in both encodings alike; and
// saving writes them as they came.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz/fuzz_pass.h"
#include "textmodel/textencoding.h"
#include "textmodel/textmodel.h"

namespace veskor::fuzz {
namespace {

// The paragraphs joined by CR LF, as saving writes them (without an empty last paragraph).
std::string Saved(const TextModel& m) {
  std::string out;
  const TextBuffer& b = m.Buffer();
  for (std::size_t i = 0; i < b.ParagraphCount(); ++i) {
    if (i + 1 == b.ParagraphCount() && b.Paragraph(i).empty()) {
      break;
    }
    out.append(b.Paragraph(i)).append("\r\n");
  }
  return out;
}

bool OnBoundary(const TextModel& m, TextPos pos) {
  const std::string_view text = m.Buffer().Paragraph(pos.para);
  if (pos.offset == 0 || pos.offset == text.size()) {
    return pos.offset <= text.size();
  }
  const std::size_t start = PrevCharacterStart(m.Encoding(), text, pos.offset);
  return NextCharacterStart(m.Encoding(), text, start) == pos.offset;
}

void CheckLayout(const TextModel& m) {
  const TextBuffer& b = m.Buffer();
  Check(OnBoundary(m, m.Caret()) && OnBoundary(m, m.Anchor()), "caret inside a character");
  std::size_t lines = 0;
  for (std::size_t i = 0; i < b.ParagraphCount(); ++i) {
    lines += CountWrappedLines(b.Paragraph(i), b.EffectiveWrapColumn(), m.Encoding());
  }
  Check(lines == b.LineCount(), "line count out of step with the paragraphs");
  for (long line = 0; line < m.LineCount(); ++line) {
    const TextBuffer::Line l = b.LineAt(static_cast<std::size_t>(line));
    Check(OnBoundary(m, {l.para, l.begin}), "a display line starts inside a character");
  }
  Check(m.CaretColumn() <= m.LineColumns(m.CaretLine()) + 1, "caret beyond its line");
}

// Carries out one step of the script.
void Step(TextModel& m, std::uint8_t op, std::uint8_t arg) {
  const bool extend = (arg & 0x80) != 0;
  switch (op % 12) {
    case 0:
      m.MoveCaret(static_cast<Move>(arg % 14), extend);
      break;
    case 1:
      m.TypeChar(arg);
      break;
    case 2: {
      static const char* const kCharacters[] = {"\xC3\xA9",         "e\xCC\x81", "\xE6\x97\xA5",
                                                "\xF0\x9F\x91\x8D", "\xCC\x81",  "\xE2\x80\x8D"};
      m.TypeCharacter(kCharacters[arg % std::size(kCharacters)]);
      break;
    }
    case 3:
      m.DeleteChar();
      break;
    case 4:
      m.Backspace();
      break;
    case 5:
      m.NewLine();
      break;
    case 6:
      m.Undo();
      break;
    case 7:
      m.Redo();
      break;
    case 8:
      m.SetCaretAt(arg % (m.LineCount() + 1), arg % 37, extend);
      break;
    case 9:
      m.Search(std::string_view(arg % 2 ? "\xC3\xA9" : "e", 1 + arg % 2), arg & 0x0E);
      break;
    case 10:
      m.SetInsertMode((arg & 1) != 0);
      break;
    case 11:
      m.Paste(std::string(1, static_cast<char>(arg)) + "\xE6\x97\xA5\r\n");
      break;
  }
}

}  // namespace
}  // namespace veskor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  if (size < 3) {
    return 0;
  }
  const TextEncoding encoding = (data[0] & 1) != 0 ? TextEncoding::Utf8 : TextEncoding::Windows1252;
  const bool wrap = (data[0] & 2) != 0;
  const int column = 1 + data[1] % 40;
  // The text, up to a 0xFF 0xFE pair; the script of steps behind it, two bytes a step.
  const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const std::size_t split = rest.find("\xFF\xFE");
  const std::string_view text = rest.substr(0, split);
  const std::string_view script = split == std::string_view::npos ? "" : rest.substr(split + 2);

  TextModel m;
  m.SetEncoding(encoding);
  m.SetWrapColumn(column);
  m.SetWordWrap(wrap);
  m.SetText(text);
  TextModel other;  // the same bytes in the other encoding
  other.SetEncoding(encoding == TextEncoding::Utf8 ? TextEncoding::Windows1252
                                                   : TextEncoding::Utf8);
  other.SetText(text);
  const std::string loaded = fuzz::Saved(m);
  fuzz::Check(fuzz::Saved(other) == loaded, "the encodings hold different bytes");
  fuzz::CheckLayout(m);
  for (std::size_t i = 0; i + 1 < script.size(); i += 2) {
    fuzz::Step(m, static_cast<std::uint8_t>(script[i]), static_cast<std::uint8_t>(script[i + 1]));
    fuzz::CheckLayout(m);
  }
  // The history's newest state, then all of it undone and redone again.
  while (m.CanRedo()) {
    m.Redo();
  }
  const std::string newest = fuzz::Saved(m);
  while (m.CanUndo()) {
    m.Undo();
  }
  if (script.size() < 64) {  // a short script stays within the history's limit
    fuzz::Check(fuzz::Saved(m) == loaded, "undoing every step did not give the loaded bytes back");
  }
  while (m.CanRedo()) {
    m.Redo();
  }
  fuzz::CheckLayout(m);
  fuzz::Check(fuzz::Saved(m) == newest, "redoing every step did not give the newest bytes back");

  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("veskor-textmodel-fuzz-" + std::to_string(getpid()) + ".txt"))
                                      .string();
  m.SaveToFile(path);
  std::ifstream in(path, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  fuzz::Check(saved == newest, "the saved file differs from the text");
  return 0;
}
