// Speed and memory of the text control on a large converted text with word wrap on, against
// QPlainTextEdit and std::search over the same bytes in the same run. Baselines run first; the
// later cases report "ratio" (baseline time over the case's time; above 1 means faster), and
// the 20 MB edit reports "vs_20KB" (its time over the 20 KB edit's time).
// Usage: textcontrol_bench [benchmark flags]   (offscreen unless QT_QPA_PLATFORM says otherwise)
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "platform/cp1252.h"
#include "platform/textmodel.h"
#include "platform/textview.h"

namespace veskor::bench {
namespace {

constexpr std::size_t kLarge = 20u << 20;
constexpr std::size_t kSmall = 20u << 10;
constexpr char kMissing[] = "quixotic zebra";  // the generator never writes a 'z'

using Clock = std::chrono::steady_clock;

std::map<std::string, double>& Seconds() {
  static std::map<std::string, double> seconds;
  return seconds;
}

// Seconds per iteration of the loop just run, remembered under name.
void Remember(benchmark::State& state, const std::string& name, Clock::duration total) {
  const double s = std::chrono::duration<double>(total).count() /
                   static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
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
  std::mt19937 gen(12345);
  std::uniform_int_distribution<int> length(20, 600);
  std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1);
  std::string text;
  text.reserve(size + 700);
  while (text.size() < size) {
    const auto target = static_cast<std::size_t>(length(gen));
    if (target < 40) {
      text += "\r\n";  // an empty line between paragraphs
      continue;
    }
    const std::size_t start = text.size();
    while (text.size() - start < target) {
      text += kWords[word(gen)];
      text += ' ';
    }
    text += "\r\n";
  }
  text.resize(size - 2);
  text += "\r\n";
  return text;
}

// The 20 MB text as a file, written once.
const std::string& LargeFile() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / "veskor-textcontrol-bench.txt").string();
    std::ofstream(p, std::ios::binary) << MakeText(kLarge);
    return p;
  }();
  return path;
}

void ShowFirstPage(QWidget& w) {
  w.resize(800, 600);
  w.show();
  w.repaint();
  QApplication::processEvents();
}

// --- loading a 20 MB file and showing its first page ---

void BM_LoadShow_QPlainTextEdit(benchmark::State& state) {
  const std::string& path = LargeFile();
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    QStringDecoder decode("windows-1252");
    const QString text = decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    QPlainTextEdit edit;
    edit.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit.setPlainText(text);
    ShowFirstPage(edit);
    total += Clock::now() - t0;
  }
  Remember(state, "load", total);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLarge));
}

void BM_LoadShow_TextControl(benchmark::State& state) {
  const std::string& path = LargeFile();
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    TOvcTextFileEditor editor;
    editor.resize(800, 600);
    editor.SetWordWrap(true);
    editor.SetWrapColumn(editor.VisibleColumns() - 1);
    editor.SetFileName(path);
    editor.SetIsOpen(true);
    ShowFirstPage(editor);
    total += Clock::now() - t0;
    benchmark::DoNotOptimize(editor.LineCount());
  }
  Remember(state, "load_control", total);
  ReportRatio(state, "ratio", "load", "load_control", true);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLarge));
}

// --- one typed character in the middle of the text and its undo ---

void InsertUndo(benchmark::State& state, std::size_t size, const std::string& name) {
  TOvcTextFileEditor editor;
  editor.resize(800, 600);
  editor.SetUndoBufferSize(64000);
  editor.SetWordWrap(true);
  editor.SetWrapColumn(editor.VisibleColumns() - 1);
  editor.Model().SetText(MakeText(size));
  editor.show();
  TextModel& model = editor.Model();
  const std::size_t middle = model.Buffer().ParagraphCount() / 2;
  model.SetCaret({middle, model.Buffer().Paragraph(middle).size() / 2});
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    model.TypeChar('x');
    model.Undo();
    total += Clock::now() - t0;
  }
  Remember(state, name, total);
}

void BM_InsertUndo_20KB(benchmark::State& state) {
  InsertUndo(state, kSmall, "edit_small");
}

void BM_InsertUndo_20MB(benchmark::State& state) {
  InsertUndo(state, kLarge, "edit_large");
  ReportRatio(state, "vs_20KB", "edit_small", "edit_large", false);
}

// --- a search that finds nothing, over the whole 20 MB ---

bool UpperEqual(char a, char b) {
  return Cp1252Upper(static_cast<std::uint8_t>(a)) == Cp1252Upper(static_cast<std::uint8_t>(b));
}

void StdSearch(benchmark::State& state, bool matchCase, const std::string& name) {
  const std::string text = MakeText(kLarge);
  const std::string pattern = kMissing;
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const auto it =
        matchCase
            ? std::search(text.begin(), text.end(), pattern.begin(), pattern.end())
            : std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), UpperEqual);
    total += Clock::now() - t0;
    benchmark::DoNotOptimize(it);
  }
  Remember(state, name, total);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLarge));
}

void ModelSearch(benchmark::State& state, unsigned options, const std::string& base,
                 const std::string& name) {
  TextModel model;
  model.SetText(MakeText(kLarge));
  Clock::duration total{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool found = model.Search(kMissing, options | kSearchGlobal);
    total += Clock::now() - t0;
    if (found) {
      state.SkipWithError("the pattern was found");
      return;
    }
  }
  Remember(state, name, total);
  ReportRatio(state, "ratio", base, name, true);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kLarge));
}

void BM_SearchNone_StdSearch_MatchCase(benchmark::State& state) {
  StdSearch(state, true, "std_case");
}
void BM_SearchNone_StdSearch_AnyCase(benchmark::State& state) {
  StdSearch(state, false, "std_nocase");
}
void BM_SearchNone_TextModel_MatchCase(benchmark::State& state) {
  ModelSearch(state, kSearchMatchCase, "std_case", "model_case");
}
void BM_SearchNone_TextModel_AnyCase(benchmark::State& state) {
  ModelSearch(state, 0, "std_nocase", "model_nocase");
}
void BM_SearchNone_TextModel_Backward(benchmark::State& state) {
  ModelSearch(state, kSearchBackward, "std_nocase", "model_backward");
}

// --- memory: heap bytes per byte of text ---

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;  // small blocks and blocks mapped on their own
}

void BM_Memory_QPlainTextEdit(benchmark::State& state) {
  const std::string text = MakeText(kLarge);
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    QPlainTextEdit edit;
    QStringDecoder decode("windows-1252");
    edit.setPlainText(decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size()))));
    state.counters["heap_per_byte"] =
        static_cast<double>(HeapInUse() - before) / static_cast<double>(text.size());
  }
}

void BM_Memory_TextModel(benchmark::State& state) {
  for (auto _ : state) {
    const std::size_t before = HeapInUse();
    auto model = std::make_unique<TextModel>();
    model->SetWordWrap(true);
    model->SetWrapColumn(100);
    model->LoadFromFile(LargeFile());
    const double bytes = static_cast<double>(model->TextSize());
    state.counters["heap_per_byte"] = static_cast<double>(HeapInUse() - before) / bytes;
    state.counters["model_per_byte"] = static_cast<double>(model->Buffer().MemoryUse()) / bytes;
  }
}

BENCHMARK(BM_LoadShow_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadShow_TextControl)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InsertUndo_20KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InsertUndo_20MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SearchNone_StdSearch_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone_StdSearch_AnyCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone_TextModel_MatchCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone_TextModel_AnyCase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone_TextModel_Backward)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory_QPlainTextEdit)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Memory_TextModel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace veskor::bench

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(veskor::bench::LargeFile());
  return 0;
}
