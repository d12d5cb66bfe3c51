// The pages the tests of today's pages open and convert, and what veskor-convert --html5 makes
// of one.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/html5/encoding.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/pipeline.h"
#include "tests/support/tempdir.h"

namespace veskor::test {

inline const QString kUtf8Hint =
    QStringLiteral("This page is UTF-8: Options/Today's pages shows and converts it as such");
inline const QString kUtf8ScriptHint = QStringLiteral(
    "This page is UTF-8 and has a script or style sheet: Options/Today's pages shows and "
    "converts it as such");
inline const QString kScriptHint = QStringLiteral(
    "This page has a script or style sheet: Options/Today's pages leaves them out of the result");

struct Page {
  const char* name;
  std::string bytes;
  // The encoding today's mode shows it in; empty for a page it refuses.
  std::optional<TextEncoding> shown;
  // The caption's encoding in today's mode.
  const char* encodingName;
  // The status line after an Open by the written rules; empty for the output directory.
  QString offHint;
  // Whether the written rules ask about the page's line ends.
  bool offAsks;
  // Words today's result holds, in UTF-8 whatever the page's encoding, and a text it leaves out.
  std::string word;
  std::string leftOut;
};

inline const Page kPages[] = {
    {"declared.html",
     "<html><head><meta charset=\"utf-8\"><style>p { color: red }</style>\r\n"
     "<script>var shown = 1;</script></head>\r\n"
     "<body><p>Les \xC3\xA9l\xC3\xA8ves \xE2\x80\x94 r\xC3\xA9sum\xC3\xA9</p></body></html>\r\n",
     TextEncoding::Utf8, "UTF-8", kUtf8ScriptHint, false,
     "Les \xC3\xA9l\xC3\xA8ves \xE2\x80\x94 r\xC3\xA9sum\xC3\xA9", "var shown"},
    {"undeclared.html",
     "<html><body>\r\n<p>Gr\xC3\xBC\xC3\x9F"
     "e aus K\xC3\xB6ln</p>\r\n</body></html>\r\n",
     TextEncoding::Utf8, "UTF-8", kUtf8Hint, false,
     "Gr\xC3\xBC\xC3\x9F"
     "e aus K\xC3\xB6ln",
     "<p>"},
    {"cp1252declared.html",
     "<html><head><meta charset=\"windows-1252\"></head>\r\n<body><p>caf\xE9 cr\xE8me</p>\r\n"
     "<style>b { }</style></body></html>\r\n",
     TextEncoding::Windows1252, "Windows-1252", kScriptHint, false, "caf\xC3\xA9 cr\xC3\xA8me",
     "b { }"},
    {"cp1252.html",
     "<html><body>\r\n<p>na\xEFve fa\xE7"
     "ade</p>\r\n</body></html>\r\n",
     TextEncoding::Windows1252,
     "Windows-1252",
     {},
     false,
     "na\xC3\xAFve fa\xC3\xA7"
     "ade",
     "<body>"},
    {"oneline.html",
     "<p>\xC3\x9Cn\xC3\xAF"
     "c\xC3\xB6"
     "d\xC3\xA9 on one line</p>",
     TextEncoding::Utf8, "UTF-8", kUtf8Hint, true,
     "\xC3\x9Cn\xC3\xAF"
     "c\xC3\xB6"
     "d\xC3\xA9 on one line",
     "<p>"},
    {"utf16.html",
     std::string("\xFF\xFE<\0p\0>\0h\0i\0<\0/\0p\0>\0\r\0\n\0", 22),
     std::nullopt,
     "",
     {},
     true,
     "",
     ""},
    {"japanese.html",
     "<html><head><meta charset=\"UTF-8\"><title>\xE6\x97\xA5\xE6\x9C\xAC</title></head>\r\n"
     "<body><p>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x9A\xE3\x83\xBC"
     "\xE3\x82\xB8</p></body></html>\r\n",
     TextEncoding::Utf8, "UTF-8", kUtf8Hint, false,
     "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE3\x83\x9A\xE3\x83\xBC\xE3\x82\xB8",
     "<title>"},
    // Unix line ends: no copy in today's mode.
    {"arabic.html",
     "<html dir=\"rtl\"><body>\n<p>\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9"
     "\x84\xD8\xB9\xD8\xA7\xD9\x84\xD9\x85</p>\n</body></html>\n",
     TextEncoding::Utf8, "UTF-8", kUtf8Hint, false,
     "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7 \xD8\xA8\xD8\xA7\xD9\x84\xD8\xB9\xD8\xA7\xD9\x84"
     "\xD9\x85",
     "dir="},
};

// What Convert in today's mode gives for the page at path: what veskor-convert --html5 makes of
// it (its encoding chosen from the file, a Unix page's breaks made CR LF first), each line ended
// by CR LF as the editor holds and saves its lines.
inline std::string Html5Result(const std::string& path, bool oem) {
  const std::string bytes = ReadFileBytes(path);
  const EncodingChoice choice = ChooseEncoding(path);
  const FileKind kind = ClassifyLineEnds(path) == FileKind::Unix ? FileKind::Unix : FileKind::Dos;
  SpanSource in(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  VectorSink out;
  RunPipeline(in, out,
              Html5PassChain(
                  kind, {.encoding = *choice.encoding, .bomLength = choice.bomLength, .oem = oem}),
              kPipelineWholeBound, SourceEnd::AtLastByte);
  std::string lines;
  for (const std::uint8_t c : out.Bytes()) {
    if (c == '\n' && (lines.empty() || lines.back() != '\r')) {
      lines += '\r';
    }
    lines += static_cast<char>(c);
  }
  return lines;
}

}  // namespace veskor::test
