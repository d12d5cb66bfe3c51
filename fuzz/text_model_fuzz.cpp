// The text model's edits, undo and redo against a plain string: the text always equals the
// string, an undo or a redo goes back or forth to a text seen before, and undoing everything
// gives back the start text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_pass.h"
#include "textmodel/textmodel.h"

namespace {

using namespace veskor;
using fuzz::Check;

constexpr char kBreak = TextBuffer::kBreak;

// The whole text, kBreak between paragraphs.
std::string Linear(const TextModel& m) {
  std::string out;
  for (std::size_t i = 0; i < m.Buffer().ParagraphCount(); ++i) {
    if (i > 0) {
      out += kBreak;
    }
    out += m.Buffer().Paragraph(i);
  }
  return out;
}

std::size_t Offset(const TextModel& m, TextPos pos) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < pos.para; ++i) {
    at += m.Buffer().Paragraph(i).size() + 1;
  }
  return at + pos.offset;
}

// The plain string the model must hold, changed by each command as the model's header says.
struct Reference {
  std::string text;
  bool insertMode = true;
  bool readOnly = false;

  // Replaces [from, to) by bytes.
  void Replace(std::size_t from, std::size_t to, std::string_view bytes) {
    text.replace(from, to - from, bytes);
  }
};

class Session {
 public:
  Session(std::string_view start, std::size_t limit) : unlimited_(limit == 0) {
    model_.SetUndoBufferSize(unlimited_ ? std::size_t{1} << 30 : limit);
    model_.SetText(start);
    ref_.text = Linear(model_);
    chain_.push_back(ref_.text);
  }

  void Run(std::uint8_t op, std::string_view arg);
  void Finish();

 private:
  std::size_t Caret() const { return Offset(model_, model_.Caret()); }
  std::size_t From() const { return std::min(Caret(), Offset(model_, model_.Anchor())); }
  std::size_t To() const { return std::max(Caret(), Offset(model_, model_.Anchor())); }
  void Expect(std::uint8_t op, std::uint8_t byte, std::string_view arg);
  void Edit(std::uint8_t op, std::string_view arg);
  void Recorded();
  void Undo();
  void Redo();

  TextModel model_;
  Reference ref_;
  bool unlimited_;
  // The texts the history can reach, oldest first, and the one the model holds now.
  std::vector<std::string> chain_;
  std::size_t cur_ = 0;
};

// Clipboard text as Paste takes it: each CR LF one CR.
std::string PastedText(std::string_view bytes) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    text.push_back(bytes[i]);
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      ++i;
    }
  }
  return text;
}

// What edit op does to the reference, with the selection [from, to).
void Session::Expect(std::uint8_t op, std::uint8_t byte, std::string_view arg) {
  const std::size_t from = From();
  const std::size_t to = To();
  const bool sel = from != to;
  switch (op) {
    case 0: {
      const bool overwrite = !sel && !ref_.insertMode && byte != kBreak &&
                             from < ref_.text.size() && ref_.text[from] != kBreak;
      ref_.Replace(from, overwrite ? from + 1 : to, std::string(1, static_cast<char>(byte)));
      break;
    }
    case 1:
      ref_.Replace(from, to, PastedText(arg));
      break;
    case 2:
      ref_.Replace(from, to, "");
      break;
    case 3:
      ref_.Replace(from, sel ? to : std::min(from + 1, ref_.text.size()), "");
      break;
    case 4:
      ref_.Replace(sel || from == 0 ? from : from - 1, to, "");
      break;
    case 5:
      ref_.Replace(from, to, "\t");
      break;
    default:
      ref_.Replace(from, to, ref_.insertMode ? std::string(1, kBreak) : std::string());
      break;
  }
}

void Session::Edit(std::uint8_t op, std::string_view arg) {
  const auto byte = static_cast<std::uint8_t>(arg.empty() ? 'a' : arg[0]);
  if (!ref_.readOnly) {
    Expect(op, byte, arg);
  }
  switch (op) {
    case 0:
      model_.TypeChar(byte);
      break;
    case 1:
      model_.Paste(arg);
      break;
    case 2:
      model_.DeleteSelection();
      break;
    case 3:
      model_.DeleteChar();
      break;
    case 4:
      model_.Backspace();
      break;
    case 5:
      model_.InsertTab();
      break;
    default:
      model_.NewLine();
      break;
  }
  Check(Linear(model_) == ref_.text, "the text differs from the reference after an edit");
  Recorded();
}

// After an edit: a change of the text drops the texts to redo and becomes the newest one.
void Session::Recorded() {
  if (ref_.readOnly) {
    return;
  }
  if (ref_.text != chain_[cur_]) {
    Check(!model_.CanRedo(), "an edit left steps to redo");
    chain_.resize(cur_ + 1);
    chain_.push_back(ref_.text);
    ++cur_;
  } else if (!model_.CanRedo()) {
    chain_.resize(cur_ + 1);
  }
}

void Session::Undo() {
  const bool done = model_.Undo();
  const std::string text = Linear(model_);
  if (!done) {
    Check(text == ref_.text, "a refused undo changed the text");
    Check(ref_.readOnly || !unlimited_ || text == chain_[0],
          "undo refused before the start text was back");
    return;
  }
  Check(!ref_.readOnly, "undo while read-only");
  // A step that left the text as it was (a selection typed over by itself) moves nowhere.
  if (text == ref_.text) {
    return;
  }
  std::size_t j = cur_;
  while (j > 0 && chain_[j - 1] != text) {
    --j;
  }
  Check(j > 0, "undo gave a text the history never held");
  cur_ = j - 1;
  ref_.text = text;
}

void Session::Redo() {
  const bool done = model_.Redo();
  const std::string text = Linear(model_);
  if (!done) {
    Check(text == ref_.text, "a refused redo changed the text");
    Check(ref_.readOnly || !unlimited_ || text == chain_.back(),
          "redo refused before the newest text was back");
    return;
  }
  Check(!ref_.readOnly, "redo while read-only");
  if (text == ref_.text) {
    return;
  }
  std::size_t j = cur_ + 1;
  while (j < chain_.size() && chain_[j] != text) {
    ++j;
  }
  Check(j < chain_.size(), "redo gave a text the history never held");
  cur_ = j;
  ref_.text = text;
}

void Session::Run(std::uint8_t op, std::string_view arg) {
  const auto a = static_cast<std::uint8_t>(arg.empty() ? 0 : arg[0]);
  const auto b = static_cast<std::uint8_t>(arg.size() < 2 ? 0 : arg[1]);
  switch (op % 16) {
    case 7:
      Undo();
      break;
    case 8:
      Redo();
      break;
    case 9:
      model_.MoveCaret(static_cast<Move>(a % 14), (a & 0x80) != 0);
      break;
    case 10:
      model_.SelectRange(a % 8, b % 16, (a >> 3) % 8, b >> 4, (a & 0x80) != 0);
      break;
    case 11:
      model_.SetCaretAt(a % 16, b % 32, (b & 0x80) != 0);
      break;
    case 12:
      model_.SelectAll();
      break;
    case 13:
      ref_.insertMode = !ref_.insertMode;
      model_.SetInsertMode(ref_.insertMode);
      break;
    case 14:
      ref_.readOnly = !ref_.readOnly;
      model_.SetReadOnly(ref_.readOnly);
      break;
    case 15:
      model_.SetWordWrap(a % 2 == 0);
      model_.SetWrapColumn(1 + b % 12);
      break;
    default:
      Edit(op % 16, arg);
      return;
  }
  Check(Linear(model_) == ref_.text, "the text differs from the reference");
  Check(To() <= ref_.text.size(), "the caret or the anchor stands outside the text");
}

void Session::Finish() {
  if (ref_.readOnly) {
    model_.SetReadOnly(false);
    ref_.readOnly = false;
  }
  while (model_.CanUndo()) {
    Undo();
  }
  Check(!unlimited_ || Linear(model_) == chain_[0], "undoing everything left another text");
  while (model_.CanRedo()) {
    Redo();
  }
  Check(!unlimited_ || Linear(model_) == chain_.back(), "redoing everything left another text");
}

}  // namespace

// The input: a limit byte (0: no limit, else 16 bytes a unit), the start text up to the first
// NUL, then commands: a command byte, a length byte and that many argument bytes (up to 7).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t nul = input.find('\0');
  Session session(input.substr(0, nul), std::size_t{data[0]} * 16);
  std::string_view ops = nul == std::string_view::npos ? "" : input.substr(nul + 1);
  while (ops.size() >= 2) {
    const auto op = static_cast<std::uint8_t>(ops[0]);
    const std::size_t n =
        std::min<std::size_t>(static_cast<std::uint8_t>(ops[1]) % 8, ops.size() - 2);
    session.Run(op, ops.substr(2, n));
    ops.remove_prefix(2 + n);
  }
  session.Finish();
  return 0;
}
