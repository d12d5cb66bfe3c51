// Today's pages: Open and Convert as veskor-convert --html5 does, switching between the modes with
// a page open, and the hint that a page opened by the written rules is one of today's.
#include <sys/stat.h>

#include <QLabel>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <span>
#include <string_view>

#include "desktop/commandguard.h"
#include "desktop/filenames.h"
#include "desktop/helptopics.h"
#include "engine/html5/encoding.h"
#include "engine/io/fileerror.h"
#include "engine/io/safefile.h"
#include "engine/legacy/passes.h"
#include "engine/pipeline/pipeline.h"
#include "textmodel/textbuffer.h"
#include "textmodel/textfile.h"
#include "ui/mainwindow/mainwindow.h"

namespace veskor {

namespace {

// The whole source, read through the refusals of OpenRegularFile.
std::string ReadSource(const std::string& path) {
  const FileDescriptor file = OpenRegularFile(path);
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) {
    ThrowFileError(path, errno);
  }
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1);
  std::size_t held = 0;
  while (const std::size_t n =
             ReadSome(file.Get(), bytes.data() + held, bytes.size() - held, path)) {
    held += n;
    if (held == bytes.size()) {
      bytes.resize(bytes.size() * 2);
    }
  }
  bytes.resize(held);
  return bytes;
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The encoding --html5 chooses for a source, from its first bytes.
EncodingChoice ChooseSourceEncoding(std::string_view source) {
  return ChooseEncoding(source.substr(0, kSniffWindow), source.size() <= kSniffWindow);
}

QString EncodingName(TextEncoding encoding) {
  return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252");
}

// The refusal of --html5, for the window: no command-line switch to name instead.
QString RefusalText(const EncodingChoice& choice, const std::string& path) {
  const bool bom = choice.how == "byte order mark";
  const QString what = bom ? QStringLiteral("starts with a ") +
                                 QString::fromStdString(choice.refusedName) +
                                 QStringLiteral(" byte order mark")
                           : QStringLiteral("declares charset \"") +
                                 QString::fromStdString(choice.refusedName) + QStringLiteral("\"");
  const QString from = bom ? QStringLiteral("UTF-16") : QString::fromStdString(choice.refusedName);
  return DecodeFileName(path) + QStringLiteral(" ") + what +
         QStringLiteral(
             ", which Today's pages does not read: convert it to UTF-8 first (iconv -f ") +
         from + QStringLiteral(" -t UTF-8)");
}

// Every line end of any kind as CR LF, which the viewer breaks lines at: a lone LF would be a
// character of its line.
std::string WithCrLfBreaks(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 32);
  std::size_t from = 0;
  for (std::size_t lf = bytes.find('\n'); lf != std::string_view::npos;
       lf = bytes.find('\n', lf + 1)) {
    out.append(bytes.substr(from, lf - from));
    out += lf > 0 && bytes[lf - 1] == '\r' ? "\n" : "\r\n";
    from = lf + 1;
  }
  out.append(bytes.substr(from));
  return out;
}

// The kind the chain needs for its first pass: a Unix source gets CR LF breaks as in
// veskor-convert --html5; a source of neither kind is read as it is.
FileKind ChainKind(std::string_view source) {
  PassInput in(Bytes(source));
  const FileKind kind = ClassifyLineEnds(in);
  return kind == FileKind::Unix ? FileKind::Unix : FileKind::Dos;
}

bool StartsElement(std::string_view rest, std::string_view name) {
  if (rest.size() <= name.size()) {
    return false;
  }
  for (std::size_t k = 0; k < name.size(); ++k) {
    const char c = rest[k];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c) != name[k]) {
      return false;
    }
  }
  const char after = rest[name.size()];
  return after == '>' || after == '/' || after == ' ' || after == '\t' || after == '\r' ||
         after == '\n' || after == '\f';
}

// Whether the source holds a script or style element, whose text the written rules keep.
bool HoldsScriptOrStyle(std::string_view source) {
  for (std::size_t at = source.find('<'); at != std::string_view::npos;
       at = source.find('<', at + 1)) {
    const std::string_view rest = source.substr(at + 1);
    if (StartsElement(rest, "script") || StartsElement(rest, "style")) {
      return true;
    }
  }
  return false;
}

// The pieces the hint reads a source in, and the bytes of a piece kept for the next: a tag's
// '<', its name and the byte after it may be cut between pieces.
constexpr std::size_t kHintPiece = 1024 * 1024;
constexpr std::size_t kHintCarry = 8;

// What the hint needs of a source: its first bytes for the encoding choice, and whether it holds
// a script or style element. Read in pieces, not held whole: the written rules stream any size.
struct HintSigns {
  std::string head;
  bool script = false;
};

HintSigns ReadHintSigns(const std::string& path) {
  const FileDescriptor file = OpenRegularFile(path);
  HintSigns signs;
  std::string piece;
  std::string buffer(kHintPiece, '\0');
  while (!signs.script || signs.head.size() <= kSniffWindow) {
    const std::size_t n = ReadSome(file.Get(), buffer.data(), buffer.size(), path);
    if (n == 0) {
      break;
    }
    const std::string_view got(buffer.data(), n);
    if (signs.head.size() <= kSniffWindow) {
      signs.head.append(got.substr(0, kSniffWindow + 1 - signs.head.size()));
    }
    piece.append(got);
    signs.script = signs.script || HoldsScriptOrStyle(piece);
    piece.erase(0, piece.size() - std::min(piece.size(), kHintCarry));
  }
  return signs;
}

// The status line's hint for a page that today's mode reads better; empty for another.
QString TodaysPageHint(const HintSigns& signs) {
  const EncodingChoice choice = ChooseSourceEncoding(signs.head);
  const bool utf8 = choice.encoding == TextEncoding::Utf8 &&
                    (choice.how != "looks like UTF-8" || !choice.asciiOnly);
  const bool script = signs.script;
  if (utf8 && script) {
    return QStringLiteral(
        "This page is UTF-8 and has a script or style sheet: Options/Today's pages shows and "
        "converts it as such");
  }
  if (utf8) {
    return QStringLiteral(
        "This page is UTF-8: Options/Today's pages shows and converts it as such");
  }
  if (script) {
    return QStringLiteral(
        "This page has a script or style sheet: Options/Today's pages leaves them out of the "
        "result");
  }
  return {};
}

}  // namespace

bool MainWindow::ShowTodaysSource() {
  const std::string source = ReadSource(files_.InputFile);
  const EncodingChoice choice = ChooseSourceEncoding(source);
  if (!choice.encoding) {
    MessageDlg(dialogs_, RefusalText(choice, files_.InputFile), MsgDlgType::Error, mbOK | mbHelp,
               kHelpTodaysPages);
    return false;
  }
  files_.FileKind = ChainKind(source);
  sourceViewer_->SetIsOpen(false);
  sourceViewer_->SetEncoding(*choice.encoding);
  sourceViewer_->Model().OpenText(WithCrLfBreaks(source), files_.InputFile);
  sourceLabel_->setText(DecodeFileName(files_.InputFile) + QStringLiteral(" (") +
                        EncodingName(*choice.encoding) + QStringLiteral(")"));
  return true;
}

void MainWindow::ShowSourceAgain() {
  if (!sourceViewer_->IsOpen()) {
    return;
  }
  try {
    // The page was taken once already: a source of neither kind is not asked about again.
    if (options_.Html5 ? ShowTodaysSource() : ShowWrittenSource(false)) {
      // The hint that today's mode reads the page better has been followed.
      if (options_.Html5) {
        SetStatus(OutputDirStatus());
      }
      return;
    }
  } catch (...) {
    files_.FileKind = FileKind::None;
    DropSource();
    throw;
  }
  files_.FileKind = FileKind::None;
  DropSource();
}

void MainWindow::ShowOpenedStatus() {
  SetStatus(OutputDirStatus());
  if (options_.Html5 || hintedSource_ == files_.InputFile) {
    return;
  }
  const QString hint = TodaysPageHint(ReadHintSigns(files_.InputFile));
  if (!hint.isEmpty()) {
    hintedSource_ = files_.InputFile;
    SetStatus(hint);
  }
}

// The source is read whole and the passes run in memory: no work files.
bool MainWindow::RunTodaysConversion() {
  const std::string source = ReadSource(files_.InputFile);
  const EncodingChoice choice = ChooseSourceEncoding(source);
  if (!choice.encoding) {
    MessageDlg(dialogs_, RefusalText(choice, files_.InputFile), MsgDlgType::Error, mbOK | mbHelp,
               kHelpTodaysPages);
    return false;
  }
  const Html5Settings settings{.encoding = *choice.encoding,
                               .bomLength = choice.bomLength,
                               .oem = options_.Oem,
                               .showHref = options_.ShowHref};
  VectorSink result;
  {
    BusyCursor busy;
    ShowBusyStatus(QStringLiteral(" Converting ..."));
    SpanSource in(Bytes(source));
    RunPipeline(in, result, Html5PassChain(ChainKind(source), settings), kPipelineWholeBound,
                SourceEnd::AtLastByte);
    SetStatus(OutputDirStatus());
  }
  // The chain ends lines with LF, as Linux programs expect; the editor's lines end with CR LF.
  const std::string text =
      WithCrLfBreaks({reinterpret_cast<const char*>(result.Bytes().data()), result.Bytes().size()});
  // Code page 850 is shown by the Windows-1252 table, as the written rules' OEM result is.
  const bool utf8 = !options_.Oem && (*choice.encoding == TextEncoding::Utf8 || IsValidUtf8(text));
  // The output is written before the editor is touched: one that cannot be written leaves the
  // editor, its names and the buttons as they were.
  TextBuffer lines;
  SplitParagraphs(text, lines);
  WriteTextFile(lines, files_.OutputFile);
  DropResult();
  SetResultEncoding(utf8 ? TextEncoding::Utf8 : TextEncoding::Windows1252);
  resultEditor_->Model().OpenText(text, files_.OutputFile);
  editorFile_ = files_.OutputFile;
  return true;
}

}  // namespace veskor
