// Speed of each conversion pass and of the whole chain, file to file, on a generated HTML input,
// against a plain buffered copy of the same bytes chained as often as the case has passes.
// Baselines run first; each later case reports "ratio": its MB/s over its baseline's MB/s.
// The searches themselves are measured too, the two-byte search against the one-byte one.
// Usage: engine_bench [benchmark flags] [--input_mib=N]   (default 64 MiB)
// The --html5 case on real pages reads those of bench/corpus_pages.txt, and is skipped when they
// are not on the machine.
// The files go to $TMPDIR, else /tmp; a tmpfs there (TMPDIR=/dev/shm) keeps disk writeback out
// of the figures.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "bench/htmlgen.h"
#include "engine/html5/encoding.h"
#include "engine/html5/passes.h"
#include "engine/html5/textlines.h"
#include "engine/io/bytestream.h"
#include "engine/io/fileerror.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/conversion.h"
#include "engine/pipeline/pipeline.h"
#include "engine/simd/scan.h"

namespace veskor::bench {
namespace {

constexpr std::size_t kCopyBufferSize = 64 * 1024;

// MB/s of each baseline measured so far in this run, by "<input>/<copies>".
std::map<std::string, double>& BaselineSpeeds() {
  static std::map<std::string, double> speeds;
  return speeds;
}

// A private directory under the system's temporary directory, removed with all it holds.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "veskor-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      ThrowFileError(pattern, errno);
    }
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // path/name, with the directory made when name ends with a slash.
  std::string File(const std::string& name) const {
    std::string full = path_ + "/" + name;
    if (full.back() == '/') {
      std::filesystem::create_directories(full);
    }
    return full;
  }

 private:
  std::string path_;
};

// The plain buffered copy the passes are measured against.
void CopyFile(const std::string& source, const std::string& destination) {
  FileSource src(source);
  FileSink dst(destination);
  const auto buffer = std::make_unique<std::uint8_t[]>(kCopyBufferSize);
  while (const std::size_t n = src.Read(buffer.get(), kCopyBufferSize)) {
    dst.Write(buffer.get(), n);
  }
  dst.Close();
}

// The Windows-1252 file recoded to UTF-8, for the --html5 cases on a UTF-8 page.
void RecodeToUtf8(const std::string& source, const std::string& destination) {
  FileSource src(source);
  FileSink dst(destination);
  std::vector<std::uint8_t> buffer(kCopyBufferSize);
  std::string out;
  bool head = true;
  while (const std::size_t n = src.Read(buffer.data(), buffer.size())) {
    out.clear();
    for (std::size_t i = 0; i < n; ++i) {
      AppendUtf8(out, Windows1252Char(buffer[i]));
    }
    // The page says what it is now.
    if (const std::size_t at = out.find("charset=windows-1252"); head && at != std::string::npos) {
      out.replace(at, 20, "charset=utf-8");
    }
    head = false;
    dst.Write(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
  }
  dst.Close();
}

// Bytes held in memory, handed out as a pipe between two passes would: copied, a buffer at a
// time.
class HeldSource final : public ByteSource {
 public:
  explicit HeldSource(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  std::size_t Read(std::uint8_t* buf, std::size_t max) override {
    const std::size_t n = std::min(max, bytes_.size() - pos_);
    std::memcpy(buf, bytes_.data() + pos_, n);
    pos_ += n;
    return n;
  }

 private:
  const std::vector<std::uint8_t>& bytes_;
  std::size_t pos_ = 0;
};

// A sink that keeps nothing, for the passes run in memory.
class DiscardSink final : public ByteSink {
 public:
  void Write(const std::uint8_t*, std::size_t) override {}
};

std::vector<std::uint8_t> ReadWhole(const std::string& path) {
  FileSource src(path);
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t> buffer(kCopyBufferSize);
  while (const std::size_t n = src.Read(buffer.data(), buffer.size())) {
    bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(n));
  }
  return bytes;
}

// Runs pass over bytes held in memory into a DiscardSink.
template <typename Pass>
void RunInMemory(const std::vector<std::uint8_t>& bytes, Pass&& pass) {
  HeldSource source(bytes);
  DiscardSink sink;
  RunStreamPass(source, sink, pass);
}

std::uint64_t FileSize(const std::string& path) {
  return std::filesystem::file_size(path);
}

// A file the cases read, under the name its baselines are keyed by.
struct Input {
  std::string name;
  std::string path;
  std::uint64_t bytes;
};

double Megabytes(const Input& input) {
  return static_cast<double>(input.bytes) / 1e6;
}

// Runs step once per iteration and reports the speed in MB of input per second of wall time.
// A baseline records its speed under key; any other case reports its ratio to that speed.
template <typename Step>
void Measure(benchmark::State& state, const Input& input, int passes, bool baseline, Step&& step) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    step();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  const auto total = static_cast<double>(input.bytes) * static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(total));
  const double speed = total / 1e6 / elapsed.count();
  state.counters["MB/s"] = speed;
  const std::string key = input.name + "/" + std::to_string(passes);
  if (baseline) {
    BaselineSpeeds()[key] = speed;
    return;
  }
  const auto found = BaselineSpeeds().find(key);
  if (found == BaselineSpeeds().end()) {
    state.SetLabel("no baseline " + key + " in this run");
    return;
  }
  state.counters["ratio"] = speed / found->second;
  state.SetLabel("vs copy " + key);
}

benchmark::internal::Benchmark* Configure(benchmark::internal::Benchmark* b) {
  return b->UseRealTime()->Unit(benchmark::kMillisecond);
}

// The copy of input chained copies times through work files, as a chain of passes would.
void RegisterBaseline(const ScratchDirectory& dir, const Input& input, int copies) {
  const std::string name = "Baseline/Copy/" + input.name + "/" + std::to_string(copies);
  std::vector<std::string> files{input.path};
  for (int i = 0; i < copies; ++i) {
    files.push_back(dir.File("copy-" + input.name + "-" + std::to_string(i)));
  }
  Configure(benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
    Measure(state, input, copies, true, [&] {
      for (std::size_t i = 0; i + 1 < files.size(); ++i) {
        CopyFile(files[i], files[i + 1]);
      }
    });
  }));
}

template <typename Step>
void RegisterCase(const std::string& name, const Input& input, int passes, Step step) {
  Configure(benchmark::RegisterBenchmark(
      name.c_str(), [=](benchmark::State& state) { Measure(state, input, passes, false, step); }));
}

// The work files of one chain case, in a directory of its own.
ConversionFiles ChainFiles(const ScratchDirectory& dir, const std::string& caseName,
                           const std::string& inputFile, FileKind kind) {
  ConversionFiles files;
  files.SetWorkFiles(dir.File(caseName + "/"));
  files.InputFile = inputFile;
  files.OutputFile = dir.File(caseName + "/OUT.TXT");
  files.FileKind = kind;
  return files;
}

// Finds every '<' of bytes with search, a call per '<'.
template <typename Search>
void FindEach(const std::vector<std::uint8_t>& bytes, Search search) {
  std::size_t found = 0;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t at = pos + search(std::span(bytes).subspan(pos));
    found += at < bytes.size() ? std::size_t{1} : std::size_t{0};
    pos = at + 1;
  }
  benchmark::DoNotOptimize(found);
}

// The searches on their own, over 1 MiB with a '<' every spacing bytes: the one-byte search,
// memchr, is the baseline of the two-byte search at each level, as both stop at each byte.
void RegisterSearches() {
  constexpr std::size_t kSearchBytes = 1 << 20;
  for (const std::size_t spacing :
       {std::size_t{4}, std::size_t{16}, std::size_t{64}, std::size_t{256}, std::size_t{4096}}) {
    const auto bytes = std::make_shared<std::vector<std::uint8_t>>(kSearchBytes, 'x');
    for (std::size_t i = spacing - 1; i < kSearchBytes; i += spacing) {
      (*bytes)[i] = '<';
    }
    const Input input{"search-" + std::to_string(spacing), "", kSearchBytes};
    const std::string suffix = "/Spacing:" + std::to_string(spacing);
    Configure(benchmark::RegisterBenchmark(
        ("Baseline/Search/ScanFor" + suffix).c_str(), [input, bytes](benchmark::State& state) {
          Measure(state, input, 1, true, [&] {
            FindEach(*bytes, [](std::span<const std::uint8_t> rest) { return ScanFor(rest, '<'); });
          });
        }));
    for (const ScanLevel level : AvailableScanLevels()) {
      RegisterCase("Search/ScanForEither" + suffix + "/Scan:" + ScanLevelName(level), input, 1,
                   [level, bytes] {
                     SetScanLevel(level);
                     FindEach(*bytes, [](std::span<const std::uint8_t> rest) {
                       return ScanForEither(rest, '<', '>');
                     });
                     SetScanLevel(AvailableScanLevels().back());
                   });
    }
  }
}

// The passes on their inputs held in memory and handed over as the threads of the in-memory
// pipeline hand bytes on: the speed of the pass itself, free of the file system, against a copy
// through the same reader and writer.
void RegisterInMemoryPasses(const Input& dos, const Input& unix, const Input& stripped,
                            const Input& decoded) {
  using Held = std::shared_ptr<const std::vector<std::uint8_t>>;
  const auto hold = [](const Input& file) {
    return std::make_pair(Input{file.name + "-memory", file.path, file.bytes},
                          std::make_shared<const std::vector<std::uint8_t>>(ReadWhole(file.path)));
  };
  const std::vector<std::pair<Input, Held>> held = {hold(stripped), hold(unix), hold(decoded),
                                                    hold(dos)};
  for (const auto& [input, bytes] : held) {
    Configure(
        benchmark::RegisterBenchmark(("Baseline/Memory/" + input.name).c_str(),
                                     [input = input, bytes = bytes](benchmark::State& state) {
                                       Measure(state, input, 1, true, [&] {
                                         RunInMemory(*bytes, [](PassInput& in, PassOutput& out) {
                                           for (std::span<const std::uint8_t> ahead = in.Peek();
                                                !ahead.empty(); ahead = in.Peek()) {
                                             out.Write(ahead);
                                             in.Skip(ahead.size());
                                           }
                                         });
                                       });
                                     }));
  }
  for (const ScanLevel level : AvailableScanLevels()) {
    const std::string scan = std::string("/Memory/Scan:") + ScanLevelName(level);
    const auto at = [level](const Held& bytes, auto pass) {
      return [level, bytes, pass] {
        SetScanLevel(level);
        RunInMemory(*bytes, pass);
        SetScanLevel(AvailableScanLevels().back());
      };
    };
    RegisterCase(
        "Pass/DecodeCharRefs" + scan, held[0].first, 1,
        at(held[0].second, [](PassInput& in, PassOutput& out) { DecodeCharRefs(in, out); }));
    RegisterCase(
        "Pass/ConvertUnixToDos" + scan, held[1].first, 1,
        at(held[1].second, [](PassInput& in, PassOutput& out) { ConvertUnixToDos(in, out); }));
    RegisterCase("Pass/ConvertToOem" + scan, held[2].first, 1,
                 at(held[2].second, [](PassInput& in, PassOutput& out) { ConvertToOem(in, out); }));
    for (const bool showHref : {false, true}) {
      RegisterCase("Pass/StripMarkup/ShowHref:" + std::to_string(int{showHref}) + scan,
                   held[3].first, 1, at(held[3].second, [showHref](PassInput& in, PassOutput& out) {
                     StripMarkup(in, out, showHref);
                   }));
    }
  }
}

// The running text of a page as the layout hands it to a writer: paragraphs with their
// whitespace collapsed, from the text between blank lines of path, and table rows.
struct LaidOutText {
  std::vector<std::string> paragraphs;
  std::vector<std::vector<std::string>> rows;
};

LaidOutText CollapsedParagraphs(const std::string& path) {
  LaidOutText text;
  std::string paragraph;
  const auto end = [&] {
    if (!paragraph.empty()) {
      text.paragraphs.push_back(std::move(paragraph));
      paragraph.clear();
    }
  };
  bool blank = true;
  for (const std::uint8_t byte : ReadWhole(path)) {
    if (byte == '\n' || byte == '\r') {
      if (blank) {
        end();
      }
      blank = byte == '\n' ? true : blank;
    }
    if (byte <= ' ') {
      if (!paragraph.empty() && paragraph.back() != ' ') {
        paragraph += ' ';
      }
      continue;
    }
    blank = false;
    paragraph += static_cast<char>(byte);
  }
  end();
  return text;
}

// Japanese running text with a table every twenty paragraphs, about size bytes.
LaidOutText JapaneseText(std::uint64_t size) {
  const std::string sentence =
      "\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u6298\u308A\u8FD4\u3059\u3002"
      "Unicode \u306E\u898F\u5247\u3067\u3001\u6587\u5B57\u306E\u9593\u3067\u6539\u884C"
      "\u3057\u307E\u3059\u3002";
  LaidOutText text;
  std::uint64_t bytes = 0;
  while (bytes < size) {
    std::string paragraph;
    for (int i = 0; i < 8; ++i) {
      paragraph += sentence;
    }
    bytes += paragraph.size();
    text.paragraphs.push_back(std::move(paragraph));
    if (text.paragraphs.size() % 20 == 0) {
      text.rows.push_back({"\u540D\u524D", sentence, "42"});
    }
  }
  return text;
}

std::uint64_t TextBytes(const LaidOutText& text) {
  std::uint64_t bytes = 0;
  for (const std::string& paragraph : text.paragraphs) {
    bytes += paragraph.size();
  }
  return bytes;
}

// The text through lines, a table of all its rows at the end.
void WriteLaidOut(const LaidOutText& text, TextLines& lines) {
  for (const std::string& paragraph : text.paragraphs) {
    lines.BeginParagraph({});
    lines.Words(paragraph);
    lines.EndParagraph();
    lines.BlankLine();
  }
  for (const std::vector<std::string>& row : text.rows) {
    lines.TableRow(row, 0);
  }
  lines.EndTable();
  lines.Finish();
}

// What a writer without a width does with the same calls: each paragraph on a line, cells apart
// by tabs, straight into the output; the baseline of the wrapped writer.
class OneLineEach final : public TextLines {
 public:
  explicit OneLineEach(PassOutput& out) : out_(out) {}
  void BeginParagraph(LineIndent) override {}
  void Words(std::string_view text) override { out_.WriteText(text); }
  void Unbreakable(std::string_view text) override { out_.WriteText(text); }
  void LineBreak() override { out_.WriteChar('\n'); }
  void EndParagraph() override { out_.WriteChar('\n'); }
  void Marker(std::string_view text, std::size_t) override { out_.WriteText(text); }
  void PreformattedLine(std::string_view text, std::size_t) override {
    out_.WriteText(text);
    out_.WriteChar('\n');
  }
  void BlankLine() override { out_.WriteChar('\n'); }
  void TableRow(std::span<const std::string> cells, std::size_t) override {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out_.WriteText(cells[i]);
      out_.WriteChar(i + 1 < cells.size() ? '\t' : '\n');
    }
  }
  void EndTable() override {}
  void Finish() override { out_.Flush(); }

 private:
  PassOutput& out_;
};

// The --width writer against writing the same text unwrapped, on the generated page's text and
// on Japanese text, which takes the paths for characters beyond ASCII.
void RegisterTextWriters(const std::string& strippedPath, std::uint64_t size) {
  const std::vector<std::pair<std::string, std::shared_ptr<const LaidOutText>>> texts = {
      {"latin", std::make_shared<const LaidOutText>(CollapsedParagraphs(strippedPath))},
      {"japanese", std::make_shared<const LaidOutText>(JapaneseText(size / 4))},
  };
  for (const auto& [name, text] : texts) {
    const Input input{"text-" + name, "", TextBytes(*text)};
    std::fprintf(stderr, "Text %s: %zu paragraphs, %.1f MB, %zu table rows\n", name.c_str(),
                 text->paragraphs.size(), Megabytes(input), text->rows.size());
    Configure(benchmark::RegisterBenchmark(("Baseline/TextLines/Unwrapped/" + name).c_str(),
                                           [input, text = text](benchmark::State& state) {
                                             Measure(state, input, 1, true, [&] {
                                               DiscardSink sink;
                                               PassOutput out(sink);
                                               OneLineEach lines(out);
                                               WriteLaidOut(*text, lines);
                                             });
                                           }));
    for (const std::size_t width : {std::size_t{80}, std::size_t{40}}) {
      RegisterCase("TextLines/Wrapped/" + name + "/Width:" + std::to_string(width), input, 1,
                   [text = text, width] {
                     DiscardSink sink;
                     PassOutput out(sink);
                     WriteLaidOut(*text, *MakeWrappedTextLines(out, width));
                   });
    }
  }
}

// The paths of the pages of bench/corpus_pages.txt, or an empty list and why when one of them
// is not on this machine.
std::vector<std::string> CorpusPages(std::string& missing) {
  std::ifstream list(VESKOR_CORPUS_PAGES);
  if (!list) {
    missing = std::string(VESKOR_CORPUS_PAGES) + " cannot be read";
    return {};
  }
  std::vector<std::string> pages;
  for (std::string line; std::getline(list, line);) {
    if (line.empty() || line.front() == '#') {
      continue;
    }
    if (!std::filesystem::is_regular_file(line)) {
      missing = line + " is not there (bench/corpus_check.py --install puts the pages there)";
      return {};
    }
    pages.push_back(line);
  }
  return pages;
}

// --html5 on real pages, those of bench/corpus_pages.txt one after the other as often as fits
// in size, against the default chain on the same bytes: both joined in memory as
// veskor-convert runs them.
void RegisterCorpus(const ScratchDirectory& dir, std::uint64_t size, const std::string& outPath) {
  std::string missing;
  const std::vector<std::string> pages = CorpusPages(missing);
  if (pages.empty()) {
    Configure(benchmark::RegisterBenchmark("Pipeline/Html5/corpus", [=](benchmark::State& state) {
      state.SkipWithError(("skipped: " + missing).c_str());
    }));
    return;
  }
  const std::string path = dir.File("corpus.htm");
  {
    FileSink sink(path);
    std::uint64_t written = 0;
    do {
      for (const std::string& page : pages) {
        const std::vector<std::uint8_t> bytes = ReadWhole(page);
        sink.Write(bytes.data(), bytes.size());
        written += bytes.size();
      }
    } while (written < size);
    sink.Close();
  }
  const Input corpus{"corpus", path, FileSize(path)};
  const FileKind kind = ClassifyLineEnds(path);
  std::fprintf(stderr, "Corpus: %zu pages, %.1f MB\n", pages.size(), Megabytes(corpus));
  Configure(benchmark::RegisterBenchmark("Baseline/Pipeline/corpus", [=](benchmark::State& state) {
    Measure(state, corpus, 1, true, [&] {
      FileSource source(path);
      FileSink sink(outPath);
      RunPipeline(source, sink, kind, false, false);
      sink.Close();
    });
  }));
  Configure(benchmark::RegisterBenchmark("Pipeline/Html5/corpus", [=](benchmark::State& state) {
    Measure(state, corpus, 1, false, [&] {
      const EncodingChoice choice = ChooseEncoding(path);
      FileSource source(path);
      FileSink sink(outPath);
      RunPipeline(source, sink,
                  Html5PassChain(kind, {*choice.encoding, choice.bomLength, false, false}),
                  kPipelineWholeBound, SourceEnd::AtLastByte);
      sink.Close();
    });
    state.SetLabel("vs the default chain on corpus/1");
  }));
}

void RegisterAll(const ScratchDirectory& dir, std::uint64_t size) {
  const std::string dosPath = dir.File("dos.htm");
  const std::string unixPath = dir.File("unix.htm");
  WriteGeneratedHtml(dosPath, size, LineBreaks::Dos);
  WriteGeneratedHtml(unixPath, size, LineBreaks::Unix);

  // The Unix chains start from the normalised copy that Open makes.
  const ConversionFiles unixFiles = ChainFiles(dir, "unix", unixPath, FileKind::Unix);
  ConvertUnixToDos(unixPath, unixFiles.TempFile1);
  // What the later passes read in a real chain.
  const std::string strippedPath = dir.File("stripped.txt");
  const std::string decodedPath = dir.File("decoded.txt");
  StripMarkup(dosPath, strippedPath, false);
  DecodeCharRefs(strippedPath, decodedPath);

  const std::string utf8Path = dir.File("utf8.htm");
  const std::string utf8StrippedPath = dir.File("utf8-stripped.txt");
  RecodeToUtf8(dosPath, utf8Path);
  StripMarkup(utf8Path, utf8StrippedPath, false);

  // Written back now rather than in the middle of a measurement.
  ::sync();

  const Input dos{"dos", dosPath, FileSize(dosPath)};
  const Input unix{"unix", unixPath, FileSize(unixPath)};
  const Input normalised{"normalised", unixFiles.TempFile1, FileSize(unixFiles.TempFile1)};
  const Input stripped{"stripped", strippedPath, FileSize(strippedPath)};
  const Input decoded{"decoded", decodedPath, FileSize(decodedPath)};
  const Input utf8{"utf8", utf8Path, FileSize(utf8Path)};
  std::fprintf(stderr,
               "Inputs: DOS %.1f MB, Unix %.1f MB, normalised %.1f MB, after StripMarkup %.1f MB, "
               "after DecodeCharRefs %.1f MB\n",
               Megabytes(dos), Megabytes(unix), Megabytes(normalised), Megabytes(stripped),
               Megabytes(decoded));

  for (const auto& [input, copies] : std::vector<std::pair<Input, int>>{{dos, 1},
                                                                        {dos, 2},
                                                                        {dos, 3},
                                                                        {unix, 1},
                                                                        {unix, 3},
                                                                        {unix, 4},
                                                                        {normalised, 2},
                                                                        {normalised, 3},
                                                                        {stripped, 1},
                                                                        {decoded, 1},
                                                                        {utf8, 1},
                                                                        {utf8, 2},
                                                                        {utf8, 3}}) {
    RegisterBaseline(dir, input, copies);
  }

  const std::string outPath = dir.File("pass-out.txt");
  // Each pass with each way of scanning: the portable loop, and the SIMD levels this processor
  // has. The chains below run with the best one.
  for (const ScanLevel level : AvailableScanLevels()) {
    const std::string scan = std::string("/Scan:") + ScanLevelName(level);
    const auto at = [level](auto step) {
      return [level, step] {
        SetScanLevel(level);
        step();
        SetScanLevel(AvailableScanLevels().back());
      };
    };
    RegisterCase("Pass/StripMarkup/ShowHref:0" + scan, dos, 1,
                 at([=] { StripMarkup(dos.path, outPath, false); }));
    RegisterCase("Pass/StripMarkup/ShowHref:1" + scan, dos, 1,
                 at([=] { StripMarkup(dos.path, outPath, true); }));
    RegisterCase("Pass/DecodeCharRefs" + scan, stripped, 1,
                 at([=] { DecodeCharRefs(stripped.path, outPath); }));
    RegisterCase("Pass/ConvertUnixToDos" + scan, unix, 1,
                 at([=] { ConvertUnixToDos(unix.path, outPath); }));
    RegisterCase("Pass/ConvertToOem" + scan, decoded, 1,
                 at([=] { ConvertToOem(decoded.path, outPath); }));
  }
  RegisterInMemoryPasses(dos, unix, stripped, decoded);
  // The whole conversion with its passes joined in memory: read once, written once, so it is
  // held to a single copy.
  for (const bool oem : {false, true}) {
    for (const auto& [input, kind] :
         std::vector<std::pair<Input, FileKind>>{{dos, FileKind::Dos}, {unix, FileKind::Unix}}) {
      RegisterCase("Pipeline/" + input.name + (oem ? "/Oem:1" : "/Oem:0"), input, 1,
                   [=, path = input.path, kind = kind] {
                     FileSource source(path);
                     FileSink sink(outPath);
                     RunPipeline(source, sink, kind, oem, false);
                     sink.Close();
                   });
      // The same on the fibers of one thread, as each worker of a batch runs it.
      RegisterCase(
          "Runner/" + input.name + (oem ? "/Oem:1" : "/Oem:0"), input, 1,
          [=, path = input.path, kind = kind, runner = std::make_shared<PipelineRunner>()] {
            FileSource source(path);
            FileSink sink(outPath);
            runner->Run(source, sink, ConversionPassChain(kind, oem, false));
            sink.Close();
          });
    }
    // --html5 joined in memory as veskor-convert runs it, on the same bytes as Pipeline/dos:
    // the Windows-1252 page and the same page in UTF-8.
    for (const Input& page : {dos, utf8}) {
      RegisterCase("Pipeline/Html5/" + page.name + (oem ? "/Oem:1" : "/Oem:0"), page, 1,
                   [=, path = page.path] {
                     const EncodingChoice choice = ChooseEncoding(path);
                     FileSource source(path);
                     FileSink sink(outPath);
                     RunPipeline(source, sink,
                                 Html5PassChain(FileKind::Dos,
                                                {*choice.encoding, choice.bomLength, oem, false}),
                                 kPipelineWholeBound, SourceEnd::AtLastByte);
                     sink.Close();
                   });
    }
  }
  RegisterCorpus(dir, size, outPath);
  // It reads up to the first line break only, so it has a time per call and no speed.
  Configure(benchmark::RegisterBenchmark("Pass/ClassifyLineEnds", [=](benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(ClassifyLineEnds(dos.path));
    }
  }))->Unit(benchmark::kMicrosecond);
  RegisterSearches();
  RegisterTextWriters(utf8StrippedPath, size);

  for (const bool oem : {false, true}) {
    const std::string suffix = oem ? "/Oem:1" : "/Oem:0";
    const int passes = oem ? 3 : 2;
    const ConversionFiles dosFiles =
        ChainFiles(dir, std::string("dos") + (oem ? "-oem" : ""), dos.path, FileKind::Dos);
    RegisterCase("Chain/Dos" + suffix, dos, passes, [=] { RunConversion(dosFiles, oem, false); });
    RegisterCase("Chain/Unix" + suffix, normalised, passes,
                 [=] { RunConversion(unixFiles, oem, false); });
    // --html5 with its encoding choice, on the Windows-1252 page and on the same page in UTF-8.
    for (const Input& page : {dos, utf8}) {
      const std::string name = page.name + (oem ? "-html5-oem" : "-html5");
      const ConversionFiles html5Files = ChainFiles(dir, name, page.path, FileKind::Dos);
      RegisterCase("Chain/Html5/" + page.name + suffix, page, passes, [=] {
        const EncodingChoice choice = ChooseEncoding(html5Files.InputFile);
        RunHtml5Conversion(html5Files, {*choice.encoding, choice.bomLength, oem, false});
      });
    }
    // Open's normalisation and then the conversion, as a Unix file goes from source to text.
    const ConversionFiles openFiles =
        ChainFiles(dir, std::string("unix-open") + (oem ? "-oem" : ""), unix.path, FileKind::Unix);
    RegisterCase("Chain/UnixOpenAndConvert" + suffix, unix, passes + 1, [=] {
      ConvertUnixToDos(openFiles.InputFile, openFiles.TempFile1);
      RunConversion(openFiles, oem, false);
    });
  }
}

// Takes --input_mib=N out of the arguments; 64 without it, 0 when N is no positive number.
std::uint64_t TakeInputSize(int& argc, char** argv) {
  static constexpr const char* kFlag = "--input_mib=";
  std::uint64_t mib = 64;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) == 0) {
      mib = std::strtoull(argv[i] + std::strlen(kFlag), nullptr, 10);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return mib << 20;
}

}  // namespace
}  // namespace veskor::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::uint64_t size = veskor::bench::TakeInputSize(argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 2;
  }
  if (size == 0) {
    std::fprintf(stderr, "engine_bench: --input_mib needs a positive number\n");
    return 2;
  }
  try {
    const veskor::bench::ScratchDirectory dir;
    veskor::bench::RegisterAll(dir, size);
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "engine_bench: %s\n", e.what());
    return 1;
  }
  benchmark::Shutdown();
  return 0;
}
