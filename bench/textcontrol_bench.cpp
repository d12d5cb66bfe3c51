// Speed and memory of the text control against QPlainTextEdit, std::search and
// std::boyer_moore_horspool_searcher over the same bytes in the same run. Baselines run first;
// the later cases report "ratio" (baseline time over the case's time; above 1 means faster),
// and edits report "vs_20KB" (their time over the 20 KB edit's time).
//
// Texts: "generated" (20 MB of word paragraphs of 20 to 600 bytes, no tabs), "tabs" (20 MB of
// tab-separated table rows), "long" (20 MB in paragraphs of 1 MB), and "real": the file named
// by VESKOR_BENCH_TEXT, converted HTML (bench/textcontrol_bench.sh converts Debian's Python
// documentation with veskor-convert). Without VESKOR_BENCH_TEXT the real cases are skipped.
//
// The UTF-8 cases ("Utf8/...") show the same bytes as Windows-1252 and as UTF-8 side by side,
// reporting "vs_1252" (the UTF-8 time over the Windows-1252 one) and, for loading, "ratio"
// against QPlainTextEdit reading them as UTF-8. Their texts are the files named by
// VESKOR_BENCH_JA, VESKOR_BENCH_FR and VESKOR_BENCH_PY: pages converted with --html5
// (textcontrol_bench.sh converts debian-reference's Japanese and French pages and the Python
// documentation).
//
// Heap bytes are counted by the operator new and delete of this program (each block's usable
// size and its 8-byte header), which is what the model allocates through; QPlainTextEdit keeps
// its text in Qt's own malloc'ed arrays, so its figure comes from mallinfo2.
// Usage: textcontrol_bench [benchmark flags]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringDecoder>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "textmodel/cp1252.h"
#include "textmodel/textmodel.h"
#include "widgets/textview.h"

// --- the counting allocator ---

namespace {

// Atomic because any thread may allocate. Its initial value is a constant, so it is ready for
// allocations made while other globals are still being constructed.
std::atomic<long long> gHeapBytes{0};
constexpr long long kChunkHeader = 8;

// An align of 0 means ordinary alignment. aligned_alloc wants a multiple of the alignment, so 100
// bytes at 64 become (100 + 63) / 64 * 64 = 128. A plain request for 0 bytes asks for 1, so a null
// result can only mean failure.
void* CountedAlloc(std::size_t size, std::size_t align) {
  void* p = align > alignof(std::max_align_t)
                ? std::aligned_alloc(align, (size + align - 1) / align * align)
                : std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) {
    throw std::bad_alloc();
  }
  // Counts what malloc really gave, not what was asked for, because CountedFree has only the
  // pointer to go by. Both must use the same formula, or the counter drifts.
  gHeapBytes += static_cast<long long>(malloc_usable_size(p)) + kChunkHeader;
  return p;
}

// The size has to be read before the block is freed. Null is accepted, as delete requires.
void CountedFree(void* p) noexcept {
  if (p != nullptr) {
    gHeapBytes -= static_cast<long long>(malloc_usable_size(p)) + kChunkHeader;
    std::free(p);
  }
}

}  // namespace

// These replacements serve the whole program, so a block may be allocated through one form and
// freed through another. That works because all of them end in CountedAlloc or CountedFree, and
// both use the malloc family.
void* operator new(std::size_t n) {
  return CountedAlloc(n, 0);
}
void* operator new[](std::size_t n) {
  return CountedAlloc(n, 0);
}
void* operator new(std::size_t n, std::align_val_t a) {
  return CountedAlloc(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
  return CountedAlloc(n, static_cast<std::size_t>(a));
}
// The nothrow forms must report failure as null, so the bad_alloc from CountedAlloc stops here.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return CountedAlloc(n, 0);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  CountedFree(p);
}
void operator delete[](void* p) noexcept {
  CountedFree(p);
}
// The size the compiler passes is ignored; the block is measured again, so that exactly the amount
// added is taken off.
void operator delete(void* p, std::size_t) noexcept {
  CountedFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  CountedFree(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  CountedFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  CountedFree(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  CountedFree(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  CountedFree(p);
}

namespace veskor::bench {
namespace {

// 20,971,520 bytes, 1024 times kSmall. An edit whose cost grew in line with the text would
// therefore show a "vs_20KB" near 1024.
constexpr std::size_t kLarge = 20u << 20;
constexpr std::size_t kSmall = 20u << 10;
constexpr char kMissing[] = "quixotic zebra";  // the generators never write a 'z'

using Clock = std::chrono::steady_clock;

// Results shared between cases, keyed by the names the cases pass. Remember fills it and
// ReportRatio reads it, so a case can only be compared with one that ran earlier in the same
// process.
std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

// Seconds per iteration of the loop just run, remembered under name.
void Remember(benchmark::State& state, const std::string& name, Clock::duration total) {
  // 600 ms over 3 iterations give 0.2. The floor of 1 avoids dividing by zero when no iteration
  // has been counted.
  const double s = std::chrono::duration<double>(total).count() /
                   static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  // The library may call a case several times while it looks for a good iteration count. Each call
  // overwrites the last, so the final run's figure stays.
  Seconds()[name] = s;
}

void ReportRatio(benchmark::State& state, const std::string& counter, const std::string& base,
                 const std::string& self, bool baseOverSelf) {
  const auto b = Seconds().find(base);
  const auto s = Seconds().find(self);
  if (b != Seconds().end() && s != Seconds().end() && s->second > 0 && b->second > 0) {
    state.counters[counter] = baseOverSelf ? b->second / s->second : s->second / b->second;
  }
}

// Converted text: paragraphs of words, 20 to 600 bytes, some empty, accented letters, CR LF.
std::string MakeText(std::size_t size) {
  static const char* const kWords[] = {
      "the",       "text",         "of",      "a",     "page", "converted", "from",
      "markup",    "into",         "plain",   "lines", "with", "caf\xE9",   "na\xEFve",
      "\xC9t\xE9", "r\xE9sum\xE9", "and",     "every", "byte", "kept",      "as",
      "it",        "was",          "written", "by",    "hand"};
  // A fixed seed repeats the engine's numbers on every run. How the distributions map them is left
  // to each standard library, so the text can differ between libraries.
  std::mt19937 gen(12345);
  std::uniform_int_distribution<int> length(20, 600);
  std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1);
  std::string text;
  // The loop can pass size by one paragraph: up to 600 bytes, one more word with its space, and
  // the line break, which stays below 700.
  text.reserve(size + 700);
  while (text.size() < size) {
    const auto target = static_cast<std::size_t>(length(gen));
    // Lengths 20 to 39 turn into an empty line, about 20 of 581 draws or 3%.
    if (target < 40) {
      text += "\r\n";  // an empty line between paragraphs
      continue;
    }
    const std::size_t start = text.size();
    // Stops at the first word that reaches the target, so a paragraph can be a few bytes longer
    // than drawn, and it ends in a space.
    while (text.size() - start < target) {
      text += kWords[word(gen)];
      text += ' ';
    }
    text += "\r\n";
  }
  // Cutting to size - 2 and adding the break makes the text exactly size bytes long and ends it
  // with a line break. The subtraction is unsigned, so size must be at least 2.
  text.resize(size - 2);
  text += "\r\n";
  return text;
}

// Table rows as a conversion leaves them: cells separated by one to three tabs.
std::string MakeTabText(std::size_t size) {
  static const char* const kCells[] = {
      "name", "value", "12", "3.5", "caf\xE9", "default", "-", "true", "a longer cell of words"};
  std::mt19937 gen(777);
  std::string text;
  // The longest row has 7 cells of 3 tabs and 22 letters plus the break, 177 bytes, so the last
  // row fits without growing the string.
  text.reserve(size + 200);
  while (text.size() < size) {
    // 2 to 7 cells. The engine's numbers are used directly here, without a distribution.
    const int cells = 2 + static_cast<int>(gen() % 6);
    for (int c = 0; c < cells; ++c) {
      // The tabs come before each cell, so every row starts with one.
      text.append(1 + gen() % 3, '\t');
      text += kCells[gen() % std::size(kCells)];
    }
    text += "\r\n";
  }
  text.resize(size - 2);
  text += "\r\n";
  return text;
}

// Paragraphs of 1 MB of words each.
std::string MakeLongLines(std::size_t size) {
  // Starts from the ordinary text and joins its paragraphs by turning line breaks into spaces
  // until each has reached 1 MB.
  std::string text = MakeText(size);
  std::string out;
  out.reserve(size);
  // Bytes written to the current output paragraph; it goes back to zero at each break that is
  // kept.
  std::size_t since = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      // A break is dropped while the paragraph is below 1,048,576 bytes, unless it is the last one
      // in the text. The last paragraph may thus be short, and the others pass the mark by less
      // than one source paragraph. Two bytes become one space, so the result is smaller than size.
      if (since < (1u << 20) && i + 2 < text.size()) {
        out += ' ';
        ++since;
        ++i;
        continue;
      }
      out += "\r\n";
      ++i;
      since = 0;
      continue;
    }
    out += text[i];
    ++since;
  }
  return out;
}

// The first three are made in memory, the others come from files. The numeric value is part of the
// temporary file's name in FileOf and RemoveFiles.
enum class Kind { Generated, Tabs, Long, Real, Japanese, French, Python };

// The file a kind of text read from a file comes from; null when none was given.
const char* PathOf(Kind kind) {
  switch (kind) {
    case Kind::Japanese:
      return std::getenv("VESKOR_BENCH_JA");
    case Kind::French:
      return std::getenv("VESKOR_BENCH_FR");
    case Kind::Python:
      return std::getenv("VESKOR_BENCH_PY");
    // Meant for Real. The made kinds would land here too, but callers ask FromFile first or have
    // already handled those kinds.
    default:
      return std::getenv("VESKOR_BENCH_TEXT");
  }
}

// Names the made kinds, so a kind added to the enum counts as a file unless it is listed here. A
// new made kind also needs its case in Bytes and its place in RemoveFiles.
bool FromFile(Kind kind) {
  return kind != Kind::Generated && kind != Kind::Tabs && kind != Kind::Long;
}

// The bytes of a text, made or read once.
const std::string& Bytes(Kind kind) {
  // Map entries do not move when others are added, so the references handed out stay valid while
  // further texts are loaded.
  static std::map<Kind, std::string> texts;
  auto it = texts.find(kind);
  if (it != texts.end()) {
    return it->second;
  }
  std::string bytes;
  switch (kind) {
    case Kind::Generated:
      bytes = MakeText(kLarge);
      break;
    case Kind::Tabs:
      bytes = MakeTabText(kLarge);
      break;
    case Kind::Long:
      bytes = MakeLongLines(kLarge);
      break;
    default: {
      // The path must not be null, which is why cases call Available first. Binary mode keeps the
      // bytes as they are in the file.
      std::ifstream in(PathOf(kind), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      break;
    }
  }
  return texts.emplace(kind, std::move(bytes)).first->second;
}

// The text as a file, written once (the real text is its own file).
const std::string& FileOf(Kind kind) {
  static std::map<Kind, std::string> paths;
  auto it = paths.find(kind);
  if (it != paths.end()) {
    return it->second;
  }
  std::string path;
  // A text that already comes from a file is used in place and never copied or removed.
  if (FromFile(kind)) {
    path = PathOf(kind);
  } else {
    path = (std::filesystem::temp_directory_path() /
            ("veskor-textcontrol-bench-" + std::to_string(static_cast<int>(kind)) + ".txt"))
               .string();
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anyone gets its path.
    std::ofstream(path, std::ios::binary) << Bytes(kind);
  }
  return paths.emplace(kind, path).first->second;
}

// Builds the names again instead of calling FileOf, which would write a file that no case had
// needed. Removing a file that does not exist is no error here, so a filtered run ends cleanly.
// The name pattern must stay the same as in FileOf.
void RemoveFiles() {
  for (Kind kind : {Kind::Generated, Kind::Tabs, Kind::Long}) {
    std::filesystem::remove(
        std::filesystem::temp_directory_path() /
        ("veskor-textcontrol-bench-" + std::to_string(static_cast<int>(kind)) + ".txt"));
  }
}

// False, with the case skipped, when kind is the real text and none was given.
bool Available(benchmark::State& state, Kind kind) {
  // Has to be asked before Bytes or FileOf, since both use the path without a check. A caller that
  // gets false must return without entering its loop.
  if (FromFile(kind) && PathOf(kind) == nullptr) {
    state.SkipWithError("no converted text given for this case (see textcontrol_bench.sh)");
    return false;
  }
  return true;
}

// QPlainTextEdit takes UTF-16, so the bytes need converting first. The load cases do this inside
// the timed part, the paint cases before it.
QString Decode(const std::string& bytes, TextEncoding encoding = TextEncoding::Windows1252) {
  QStringDecoder decode(encoding == TextEncoding::Utf8 ? "utf-8" : "windows-1252");
  return decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// repaint draws at once instead of queueing the work, and processEvents then handles what showing
// the widget has left pending. A clock read after this call thus includes the first page. Both
// widgets get the same size, so they fill the same area.
void ShowFirstPage(QWidget& w) {
  w.resize(800, 600);
  w.show();
  w.repaint();
  QApplication::processEvents();
}

// The encoding is set before the callers supply any text. VisibleColumns is asked only after the
// resize, and the wrap column is one less than its answer.
void SetUpEditor(TextEditor& editor, bool wrap, TextEncoding encoding = TextEncoding::Windows1252) {
  editor.SetEncoding(encoding);
  editor.resize(800, 600);
  editor.SetUndoBufferSize(64000);
  editor.SetWordWrap(wrap);
  if (wrap) {
    editor.SetWrapColumn(editor.VisibleColumns() - 1);
  }
}

// --- loading a file and showing its first page ---

void LoadPlain(benchmark::State& state, Kind kind, bool wrap, const std::string& name,
               TextEncoding encoding = TextEncoding::Windows1252) {
  if (!Available(state, kind)) {
    return;
  }
  // Taken before the loop, so that making and writing the text on first use is not timed.
  const std::string& path = FileOf(kind);
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QPlainTextEdit edit;
    edit.setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    edit.setPlainText(Decode(bytes, encoding));
    ShowFirstPage(edit);
    // Added while the widget still exists, so this total leaves out its destruction. The time the
    // library prints for the case covers the whole loop body and is therefore larger than the one
    // used for ratios.
    total += Clock::now() - t0;
  }
  Remember(state, name, total);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Bytes(kind).size()));
}

// The editor reads the file itself, from SetFileName and SetIsOpen, so the timed part covers the
// same ground as LoadPlain: reading, taking in the text and showing one page. base names the
// LoadPlain result to compare with.
void LoadControl(benchmark::State& state, Kind kind, bool wrap, const std::string& base,
                 const std::string& name, TextEncoding encoding = TextEncoding::Windows1252) {
  if (!Available(state, kind)) {
    return;
  }
  const std::string& path = FileOf(kind);
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    TextEditor editor;
    SetUpEditor(editor, wrap, encoding);
    editor.SetFileName(path);
    editor.SetIsOpen(true);
    ShowFirstPage(editor);
    total += Clock::now() - t0;
    // Outside the timed span; it only gives the loop a result that has to be computed.
    benchmark::DoNotOptimize(editor.LineCount());
  }
  // Must come before ReportRatio, which looks up this case's time by the same name.
  Remember(state, name, total);
  ReportRatio(state, "ratio", base, name, true);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Bytes(kind).size()));
}

// "load" is the key under which the time is kept, and the control's case below names it as its
// base. The two strings must match, or the ratio silently goes missing. The other pairs are tied
// together in the same way.
void BM_LoadShow_QPlainTextEdit(benchmark::State& state) {
  LoadPlain(state, Kind::Generated, true, "load");
}
void BM_LoadShow_TextControl(benchmark::State& state) {
  LoadControl(state, Kind::Generated, true, "load", "load_control");
}
// Each setting has a baseline of its own, so an unwrapped control is never measured against a
// wrapped QPlainTextEdit.
void BM_LoadShow_QPlainTextEdit_NoWrap(benchmark::State& state) {
  LoadPlain(state, Kind::Generated, false, "load_nowrap");
}
void BM_LoadShow_TextControl_NoWrap(benchmark::State& state) {
  LoadControl(state, Kind::Generated, false, "load_nowrap", "load_control_nowrap");
}
void BM_LoadShow_QPlainTextEdit_Tabs(benchmark::State& state) {
  LoadPlain(state, Kind::Tabs, true, "load_tabs");
}
void BM_LoadShow_TextControl_Tabs(benchmark::State& state) {
  LoadControl(state, Kind::Tabs, true, "load_tabs", "load_control_tabs");
}
// With paragraphs of about 1 MB, the first page lies inside a single paragraph.
void BM_LoadShow_QPlainTextEdit_LongLines(benchmark::State& state) {
  LoadPlain(state, Kind::Long, true, "load_long");
}
void BM_LoadShow_TextControl_LongLines(benchmark::State& state) {
  LoadControl(state, Kind::Long, true, "load_long", "load_control_long");
}
void BM_LoadShow_QPlainTextEdit_Real(benchmark::State& state) {
  LoadPlain(state, Kind::Real, true, "load_real");
}
void BM_LoadShow_TextControl_Real(benchmark::State& state) {
  LoadControl(state, Kind::Real, true, "load_real", "load_control_real");
}

// --- painting one page of an open text, from the middle ---

void PaintPlain(benchmark::State& state, Kind kind, bool wrap, const std::string& name) {
  if (!Available(state, kind)) {
    return;
  }
  QPlainTextEdit edit;
  edit.setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  edit.setPlainText(Decode(Bytes(kind)));
  ShowFirstPage(edit);
  // Half of the scroll range shows the middle of the text. The events this causes are handled
  // before the clock starts, so they are not charged to the first repaint.
  edit.verticalScrollBar()->setValue(edit.verticalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // The text is drawn on the viewport, not on the outer widget. repaint paints before it
    // returns, whereas update would only queue a request and leave nothing to time.
    edit.viewport()->repaint();
    total += Clock::now() - t0;
  }
  Remember(state, name, total);
}

// An empty base is allowed: no time is stored under that name, so the case then reports no
// "ratio".
void PaintControl(benchmark::State& state, Kind kind, bool wrap, const std::string& base,
                  const std::string& name, TextEncoding encoding = TextEncoding::Windows1252) {
  if (!Available(state, kind)) {
    return;
  }
  TextEditor editor;
  SetUpEditor(editor, wrap, encoding);
  // Handed straight to the model, so no file is needed.
  editor.Model().SetText(Bytes(kind));
  ShowFirstPage(editor);
  // Counts lines, not paragraphs, and comes after the page has been shown and the wrap column set.
  editor.Model().SetTopLine(editor.LineCount() / 2);
  QApplication::processEvents();
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    editor.viewport()->repaint();
    total += Clock::now() - t0;
  }
  Remember(state, name, total);
  ReportRatio(state, "ratio", base, name, true);
}

void BM_PaintPage_QPlainTextEdit(benchmark::State& state) {
  PaintPlain(state, Kind::Generated, true, "paint");
}
void BM_PaintPage_TextControl(benchmark::State& state) {
  PaintControl(state, Kind::Generated, true, "paint", "paint_control");
}
void BM_PaintPage_QPlainTextEdit_NoWrap(benchmark::State& state) {
  PaintPlain(state, Kind::Generated, false, "paint_nowrap");
}
void BM_PaintPage_TextControl_NoWrap(benchmark::State& state) {
  PaintControl(state, Kind::Generated, false, "paint_nowrap", "paint_control_nowrap");
}
void BM_PaintPage_QPlainTextEdit_Tabs(benchmark::State& state) {
  PaintPlain(state, Kind::Tabs, true, "paint_tabs");
}
void BM_PaintPage_TextControl_Tabs(benchmark::State& state) {
  PaintControl(state, Kind::Tabs, true, "paint_tabs", "paint_control_tabs");
}
void BM_PaintPage_QPlainTextEdit_Real(benchmark::State& state) {
  PaintPlain(state, Kind::Real, true, "paint_real");
}
void BM_PaintPage_TextControl_Real(benchmark::State& state) {
  PaintControl(state, Kind::Real, true, "paint_real", "paint_control_real");
}

// --- one typed character in the middle of the text and its undo ---

void InsertUndo(benchmark::State& state, const std::string& text, const std::string& name,
                TextEncoding encoding = TextEncoding::Windows1252) {
  TextEditor editor;
  SetUpEditor(editor, true, encoding);
  editor.Model().SetText(text);
  editor.show();
  TextModel& model = editor.Model();
  // With 20 paragraphs, paragraph 10 is picked, and in one of 300 bytes the caret goes to offset
  // 150.
  const std::size_t middle = model.Buffer().ParagraphCount() / 2;
  model.SetCaret({middle, model.Buffer().Paragraph(middle).size() / 2});
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // The undo takes the character out again, so each iteration starts from the same text and the
    // time does not depend on how many have run.
    model.TypeChar('x');
    model.Undo();
    total += Clock::now() - t0;
  }
  Remember(state, name, total);
  // The case's own time over the small edit's, so 1 means the size of the text made no difference.
  // The 20 KB case compares with itself and shows exactly 1.
  ReportRatio(state, "vs_20KB", "edit_small", name, false);
}

// Sets the "edit_small" time that the other edit cases divide by, so it has to run before them.
void BM_InsertUndo_20KB(benchmark::State& state) {
  InsertUndo(state, MakeText(kSmall), "edit_small");
}
void BM_InsertUndo_20MB(benchmark::State& state) {
  InsertUndo(state, Bytes(Kind::Generated), "edit_large");
}
void BM_InsertUndo_20MB_Tabs(benchmark::State& state) {
  InsertUndo(state, Bytes(Kind::Tabs), "edit_tabs");
}
void BM_InsertUndo_20MB_LongLines(benchmark::State& state) {
  InsertUndo(state, Bytes(Kind::Long), "edit_long");
}
void BM_InsertUndo_Real(benchmark::State& state) {
  // InsertUndo takes the text and not a kind, so the check has to happen here, before Bytes tries
  // to open a path that may be null.
  if (Available(state, Kind::Real)) {
    InsertUndo(state, Bytes(Kind::Real), "edit_real");
  }
}

// --- a search that finds nothing, over the whole text ---

bool UpperEqual(char a, char b) {
  return Cp1252Upper(static_cast<std::uint8_t>(a)) == Cp1252Upper(static_cast<std::uint8_t>(b));
}

// Patterns the text does not hold: the 14-byte one; two bytes whose first is rare in text
// ('z', 'q', 'j', ...); two bytes whose first is the commonest letter, 'e'.
enum class Pattern { Long, RareTwo, CommonTwo };

// Returns the first candidate that the text does not hold, or an empty string when all occur, and
// then the callers skip the case. The long pattern is returned without looking. In the generated
// text the first tries already succeed: it has no 'z', 'q' or ASCII capital, so "zq" and "eQ" are
// picked.
std::string MissingPattern(Kind kind, Pattern which) {
  if (which == Pattern::Long) {
    return kMissing;
  }
  const std::string& text = Bytes(kind);
  const std::vector<std::string> tries =
      which == Pattern::RareTwo
          ? std::vector<std::string>{"zq", "qz", "jq", "qj", "xj", "jx", "vq", "qv", "zx"}
          : std::vector<std::string>{"eQ", "eJ", "eZ", "eX", "eK", "eV", "eW", "eY", "e~"};
  // The common-letter patterns are searched with match case only, so they may occur in
  // another case.
  for (const std::string& pattern : tries) {
    // The rare pairs also serve searches that ignore case, so they must be missing in every mix of
    // upper and lower case.
    const bool absent =
        which == Pattern::CommonTwo
            ? std::search(text.begin(), text.end(), pattern.begin(), pattern.end()) == text.end()
            : std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), UpperEqual) ==
                  text.end();
    if (absent) {
      return pattern;
    }
  }
  return {};
}

// Exact bytes, bytes compared through UpperEqual, and exact bytes with a skip table built from the
// pattern.
enum class Baseline { Search, SearchUpper, Horspool };

// The pattern is missing from the text, so each search has to go through to the end and the time
// stands for the full size.
void StdSearch(benchmark::State& state, Kind kind, Pattern which, Baseline how,
               const std::string& name) {
  if (!Available(state, kind)) {
    return;
  }
  const std::string& text = Bytes(kind);
  const std::string pattern = MissingPattern(kind, which);
  if (pattern.empty()) {
    state.SkipWithError("every two-byte pattern tried occurs in the text");
    return;
  }
  // Built once outside the loop, so its table is not part of the time. It keeps iterators into
  // pattern, which must therefore outlive it.
  const std::boyer_moore_horspool_searcher horspool(pattern.begin(), pattern.end());
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::string::const_iterator it;
    switch (how) {
      case Baseline::Search:
        it = std::search(text.begin(), text.end(), pattern.begin(), pattern.end());
        break;
      case Baseline::SearchUpper:
        it = std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), UpperEqual);
        break;
      case Baseline::Horspool:
        it = std::search(text.begin(), text.end(), horspool);
        break;
    }
    total += Clock::now() - t0;
    // Without a use of the result the compiler could drop the search.
    benchmark::DoNotOptimize(it);
  }
  Remember(state, name, total);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}

// Times the bare TextModel, with no widget involved. An empty base or secondBase leaves out the
// matching ratio.
void ModelSearch(benchmark::State& state, Kind kind, Pattern which, unsigned options,
                 const std::string& base, const std::string& name,
                 const std::string& secondBase = {},
                 TextEncoding encoding = TextEncoding::Windows1252) {
  if (!Available(state, kind)) {
    return;
  }
  const std::string pattern = MissingPattern(kind, which);
  if (pattern.empty()) {
    state.SkipWithError("every two-byte pattern tried occurs in the text");
    return;
  }
  TextModel model;
  model.SetEncoding(encoding);
  model.SetText(Bytes(kind));
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // Without kSearchMatchCase among the options the search ignores case, so such cases are set
    // against the UpperEqual baseline.
    const bool found = model.Search(pattern, options | kSearchGlobal);
    total += Clock::now() - t0;
    // A hit would mean the text was not searched to its end, so the case fails here and its time
    // is not stored.
    if (found) {
      state.SkipWithError("the pattern was found");
      return;
    }
  }
  Remember(state, name, total);
  ReportRatio(state, "ratio", base, name, true);
  if (!secondBase.empty()) {
    ReportRatio(state, "ratio_horspool", secondBase, name, true);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Bytes(kind).size()));
}

void BM_SearchNone_StdSearch_MatchCase(benchmark::State& state) {
  StdSearch(state, Kind::Generated, Pattern::Long, Baseline::Search, "std_case");
}
void BM_SearchNone_Horspool_MatchCase(benchmark::State& state) {
  StdSearch(state, Kind::Generated, Pattern::Long, Baseline::Horspool, "bmh_case");
}
void BM_SearchNone_StdSearch_AnyCase(benchmark::State& state) {
  StdSearch(state, Kind::Generated, Pattern::Long, Baseline::SearchUpper, "std_nocase");
}
// Gives two ratios, one against plain std::search and one against Horspool.
void BM_SearchNone_TextModel_MatchCase(benchmark::State& state) {
  ModelSearch(state, Kind::Generated, Pattern::Long, kSearchMatchCase, "std_case", "model_case",
              "bmh_case");
}
void BM_SearchNone_TextModel_AnyCase(benchmark::State& state) {
  ModelSearch(state, Kind::Generated, Pattern::Long, 0, "std_nocase", "model_nocase");
}
// The options leave out match case, so this shares the "std_nocase" baseline with the forward
// search, though that one runs from the start.
void BM_SearchNone_TextModel_Backward(benchmark::State& state) {
  ModelSearch(state, Kind::Generated, Pattern::Long, kSearchBackward, "std_nocase",
              "model_backward");
}

void BM_SearchNone2_StdSearch_MatchCase(benchmark::State& state) {
  StdSearch(state, Kind::Generated, Pattern::RareTwo, Baseline::Search, "std_case2");
}
void BM_SearchNone2_Horspool_MatchCase(benchmark::State& state) {
  StdSearch(state, Kind::Generated, Pattern::RareTwo, Baseline::Horspool, "bmh_case2");
}
// This is why a rare pair must be absent in any case and not only as spelled.
void BM_SearchNone2_StdSearch_AnyCase(benchmark::State& state) {
  StdSearch(state, Kind::Generated, Pattern::RareTwo, Baseline::SearchUpper, "std_nocase2");
}
void BM_SearchNone2_TextModel_MatchCase(benchmark::State& state) {
  ModelSearch(state, Kind::Generated, Pattern::RareTwo, kSearchMatchCase, "std_case2",
              "model_case2", "bmh_case2");
}
void BM_SearchNone2_TextModel_AnyCase(benchmark::State& state) {
  ModelSearch(state, Kind::Generated, Pattern::RareTwo, 0, "std_nocase2", "model_nocase2");
}

// No search that ignores case is measured with this pattern: "eQ" could well be present as "eq".
// Its first letter is frequent, so a scan for the first byte stops often.
void BM_SearchNone2e_StdSearch_MatchCase(benchmark::State& state) {
  StdSearch(state, Kind::Generated, Pattern::CommonTwo, Baseline::Search, "std_case2e");
}
void BM_SearchNone2e_Horspool_MatchCase(benchmark::State& state) {
  StdSearch(state, Kind::Generated, Pattern::CommonTwo, Baseline::Horspool, "bmh_case2e");
}
void BM_SearchNone2e_TextModel_MatchCase(benchmark::State& state) {
  ModelSearch(state, Kind::Generated, Pattern::CommonTwo, kSearchMatchCase, "std_case2e",
              "model_case2e", "bmh_case2e");
}

// Here the long pattern meets a text from outside. Should it occur there, the TextModel cases end
// with an error instead of a time.
void BM_SearchNoneReal_StdSearch_MatchCase(benchmark::State& state) {
  StdSearch(state, Kind::Real, Pattern::Long, Baseline::Search, "std_case_real");
}
void BM_SearchNoneReal_Horspool_MatchCase(benchmark::State& state) {
  StdSearch(state, Kind::Real, Pattern::Long, Baseline::Horspool, "bmh_case_real");
}
void BM_SearchNoneReal_StdSearch_AnyCase(benchmark::State& state) {
  StdSearch(state, Kind::Real, Pattern::Long, Baseline::SearchUpper, "std_nocase_real");
}
void BM_SearchNoneReal_TextModel_MatchCase(benchmark::State& state) {
  ModelSearch(state, Kind::Real, Pattern::Long, kSearchMatchCase, "std_case_real",
              "model_case_real", "bmh_case_real");
}
void BM_SearchNoneReal_TextModel_AnyCase(benchmark::State& state) {
  ModelSearch(state, Kind::Real, Pattern::Long, 0, "std_nocase_real", "model_nocase_real");
}
void BM_SearchNoneReal2_Horspool_MatchCase(benchmark::State& state) {
  StdSearch(state, Kind::Real, Pattern::RareTwo, Baseline::Horspool, "bmh_case_real2");
}
void BM_SearchNoneReal2_StdSearch_MatchCase(benchmark::State& state) {
  StdSearch(state, Kind::Real, Pattern::RareTwo, Baseline::Search, "std_case_real2");
}
void BM_SearchNoneReal2_TextModel_MatchCase(benchmark::State& state) {
  ModelSearch(state, Kind::Real, Pattern::RareTwo, kSearchMatchCase, "std_case_real2",
              "model_case_real2", "bmh_case_real2");
}

void BM_SearchNoneReal2e_StdSearch_MatchCase(benchmark::State& state) {
  StdSearch(state, Kind::Real, Pattern::CommonTwo, Baseline::Search, "std_case_real2e");
}
void BM_SearchNoneReal2e_Horspool_MatchCase(benchmark::State& state) {
  StdSearch(state, Kind::Real, Pattern::CommonTwo, Baseline::Horspool, "bmh_case_real2e");
}
// Needs both baselines above for its two ratios; if only one of them ran, only that ratio appears.
void BM_SearchNoneReal2e_TextModel_MatchCase(benchmark::State& state) {
  ModelSearch(state, Kind::Real, Pattern::CommonTwo, kSearchMatchCase, "std_case_real2e",
              "model_case_real2e", "bmh_case_real2e");
}

// --- memory: heap bytes per byte of text ---

std::size_t MallocInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;  // small blocks and blocks mapped on their own
}

void MemoryPlain(benchmark::State& state, Kind kind) {
  if (!Available(state, kind)) {
    return;
  }
  const std::string& text = Bytes(kind);
  for (auto _ : state) {
    // Read before the widget is made, so the figure covers the widget itself as well as its text.
    const std::size_t before = MallocInUse();
    QPlainTextEdit edit;
    edit.setPlainText(Decode(text));
    // Taken while the widget is alive. The temporary QString from Decode has gone by then, so it
    // counts only as far as the widget still holds its data.
    state.counters["heap_per_byte"] =
        static_cast<double>(MallocInUse() - before) / static_cast<double>(text.size());
  }
}

void MemoryModel(benchmark::State& state, Kind kind,
                 TextEncoding encoding = TextEncoding::Windows1252) {
  if (!Available(state, kind)) {
    return;
  }
  // Has the file written and the cached text in memory before the first reading, so neither is
  // charged to the model.
  const std::string& path = FileOf(kind);
  for (auto _ : state) {
    // Two starting points: one for memory obtained through operator new, one for everything malloc
    // has handed out.
    const long long counted = gHeapBytes;
    const std::size_t before = MallocInUse();
    auto model = std::make_unique<TextModel>();
    model->SetEncoding(encoding);
    model->SetWordWrap(true);
    // No widget supplies a width here, so a fixed column keeps the amount of wrapping the same
    // from run to run.
    model->SetWrapColumn(100);
    model->LoadFromFile(path);
    // Divides by the size the model reports, not by the size of the file.
    const double bytes = static_cast<double>(model->TextSize());
    // The same load seen three ways: by the counting allocator, by malloc's own statistics, and by
    // the buffer's own account. All are read before the model is destroyed at the end of the
    // iteration.
    state.counters["heap_per_byte"] = static_cast<double>(gHeapBytes - counted) / bytes;
    state.counters["mallinfo_per_byte"] = static_cast<double>(MallocInUse() - before) / bytes;
    state.counters["model_per_byte"] = static_cast<double>(model->Buffer().MemoryUse()) / bytes;
    state.counters["paragraphs"] = static_cast<double>(model->Buffer().ParagraphCount());
  }
}

void BM_Memory_QPlainTextEdit(benchmark::State& state) {
  MemoryPlain(state, Kind::Generated);
}
void BM_Memory_TextModel(benchmark::State& state) {
  MemoryModel(state, Kind::Generated);
}
void BM_Memory_TextModel_Tabs(benchmark::State& state) {
  MemoryModel(state, Kind::Tabs);
}
void BM_Memory_QPlainTextEdit_Real(benchmark::State& state) {
  MemoryPlain(state, Kind::Real);
}
void BM_Memory_TextModel_Real(benchmark::State& state) {
  MemoryModel(state, Kind::Real);
}

// Cases run in the order they are registered, so each QPlainTextEdit case must stay ahead of the
// control case that divides by it. A fixed iteration count also means the library makes no trial
// runs to find one.
BENCHMARK(BM_LoadShow_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadShow_TextControl)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadShow_QPlainTextEdit_NoWrap)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadShow_TextControl_NoWrap)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadShow_QPlainTextEdit_Tabs)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadShow_TextControl_Tabs)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadShow_QPlainTextEdit_LongLines)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadShow_TextControl_LongLines)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_LoadShow_QPlainTextEdit_Real)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadShow_TextControl_Real)->Unit(benchmark::kMillisecond)->Iterations(5);
// No fixed count from here on, so the library picks one and may call each function, with its
// setup, more than once.
BENCHMARK(BM_PaintPage_QPlainTextEdit)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPage_TextControl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPage_QPlainTextEdit_NoWrap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPage_TextControl_NoWrap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPage_QPlainTextEdit_Tabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPage_TextControl_Tabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPage_QPlainTextEdit_Real)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PaintPage_TextControl_Real)->Unit(benchmark::kMicrosecond);
// First among the edits, because the later ones report against it.
BENCHMARK(BM_InsertUndo_20KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertUndo_20MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertUndo_20MB_Tabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertUndo_20MB_LongLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertUndo_Real)->Unit(benchmark::kMicrosecond);
// The baselines lead each group: the ratios of the three TextModel cases below need all three
// times.
BENCHMARK(BM_SearchNone_StdSearch_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone_Horspool_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone_StdSearch_AnyCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone_TextModel_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone_TextModel_AnyCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone_TextModel_Backward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone2_StdSearch_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone2_Horspool_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone2_StdSearch_AnyCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone2_TextModel_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone2_TextModel_AnyCase)->Unit(benchmark::kMillisecond);
// Two baselines instead of three, as there is no case-blind search for this pattern.
BENCHMARK(BM_SearchNone2e_StdSearch_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone2e_Horspool_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone2e_TextModel_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoneReal_StdSearch_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoneReal_Horspool_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoneReal_StdSearch_AnyCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoneReal_TextModel_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoneReal_TextModel_AnyCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoneReal2_StdSearch_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoneReal2_Horspool_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoneReal2_TextModel_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoneReal2e_StdSearch_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoneReal2e_Horspool_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNoneReal2e_TextModel_MatchCase)->Unit(benchmark::kMillisecond);
// One iteration is enough, since each would only overwrite the counters. These cases store no
// times, so their order does not matter.
BENCHMARK(BM_Memory_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Memory_TextModel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Memory_TextModel_Tabs)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Memory_QPlainTextEdit_Real)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Memory_TextModel_Real)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- the same bytes as Windows-1252 and as UTF-8, side by side ---

// Reports the UTF-8 case's time over the Windows-1252 one's.
void ReportVs1252(benchmark::State& state, const std::string& name) {
  // Builds both keys from one stem: "upaint_French" becomes "upaint_French_1252" and
  // "upaint_French_utf8". During the Windows-1252 run the other time does not exist yet, so the
  // counter appears only on the UTF-8 case.
  ReportRatio(state, "vs_1252", name + "_1252", name + "_utf8", false);
}

// Called from main, after the BENCHMARK lines have registered their cases during static
// initialisation, so these run last.
void RegisterUtf8Cases() {
  const std::pair<Kind, const char*> pages[] = {
      {Kind::Japanese, "Japanese"}, {Kind::French, "French"}, {Kind::Python, "Python"}};
  // Windows-1252 must come first, as its time has to be stored when the UTF-8 case asks for it.
  const std::pair<TextEncoding, const char*> encodings[] = {{TextEncoding::Windows1252, "1252"},
                                                            {TextEncoding::Utf8, "utf8"}};
  for (const auto& [kind, page] : pages) {
    const std::string tag = page;
    // One baseline per page, read as UTF-8, serves both encodings of the control. The function
    // object outlives this loop, so it captures by value; kind is a structured binding and is
    // copied through an initialiser.
    benchmark::RegisterBenchmark(("Utf8/LoadShow/QPlainTextEdit/" + tag).c_str(),
                                 [kind = kind, tag](benchmark::State& state) {
                                   LoadPlain(state, kind, true, "uload_plain_" + tag,
                                             TextEncoding::Utf8);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    for (const auto& [encoding, code] : encodings) {
      // The suffix, such as "_utf8", goes into the keys for Seconds, and the name, such as
      // "French/utf8", into the title shown.
      const std::string suffix = std::string("_") + code;
      const std::string name = tag + "/" + code;
      benchmark::RegisterBenchmark(
          ("Utf8/LoadShow/TextControl/" + name).c_str(),
          [kind = kind, encoding = encoding, tag, suffix](benchmark::State& state) {
            LoadControl(state, kind, true, "uload_plain_" + tag, "uload_" + tag + suffix, encoding);
            ReportVs1252(state, "uload_" + tag);
          })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5);
      // InsertUndo also adds "vs_20KB" here whenever the small edit has run before.
      benchmark::RegisterBenchmark(
          ("Utf8/Keystroke/TextControl/" + name).c_str(),
          [kind = kind, encoding = encoding, tag, suffix](benchmark::State& state) {
            if (Available(state, kind)) {
              InsertUndo(state, Bytes(kind), "ukey_" + tag + suffix, encoding);
              ReportVs1252(state, "ukey_" + tag);
            }
          })
          ->Unit(benchmark::kMicrosecond);
      // QPlainTextEdit has no paint case for these pages, hence the empty base.
      benchmark::RegisterBenchmark(
          ("Utf8/PaintPage/TextControl/" + name).c_str(),
          [kind = kind, encoding = encoding, tag, suffix](benchmark::State& state) {
            PaintControl(state, kind, true, "", "upaint_" + tag + suffix, encoding);
            ReportVs1252(state, "upaint_" + tag);
          })
          ->Unit(benchmark::kMicrosecond);
      // Options of 0 search without regard to case. Both bases are empty, so "vs_1252" is the only
      // comparison.
      benchmark::RegisterBenchmark(
          ("Utf8/SearchNone/TextModel/" + name).c_str(),
          [kind = kind, encoding = encoding, tag, suffix](benchmark::State& state) {
            ModelSearch(state, kind, Pattern::Long, 0, "", "usearch_" + tag + suffix, {}, encoding);
            ReportVs1252(state, "usearch_" + tag);
          })
          ->Unit(benchmark::kMillisecond);
      // Memory figures are plain counters and are not kept in Seconds, so no tag or suffix is
      // captured.
      benchmark::RegisterBenchmark(("Utf8/Memory/TextModel/" + name).c_str(),
                                   [kind = kind, encoding = encoding](benchmark::State& state) {
                                     MemoryModel(state, kind, encoding);
                                   })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
    }
  }
}

}  // namespace
}  // namespace veskor::bench

int main(int argc, char** argv) {
  // QApplication reads the variable when it is constructed, so it has to be set before that. A
  // value given by the user is kept; an empty one counts as not given.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  // Must exist before any case creates a widget. It also removes the arguments Qt knows from argc
  // and argv, so the benchmark library sees only the rest.
  QApplication app(argc, argv);
  // Has to come before the run, which looks only at the cases registered by then.
  veskor::bench::RegisterUtf8Cases();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Only after all cases have finished: FileOf remembers its paths and would not write a removed
  // file again.
  veskor::bench::RemoveFiles();
  return 0;
}
