#include "cli/html5mode.h"

#include "cli/quoting.h"

namespace veskor::cli {
namespace {

// A label as the page gives it: in double quotes, or quoted as a file name where it holds
// bytes that must not reach the terminal.
std::string ShownLabel(const std::string& label) {
  const std::string quoted = QuotedName(label);
  return quoted == label ? "\"" + label + "\"" : quoted;
}

}  // namespace

std::optional<Html5Settings> PlanHtml5(std::string_view head, bool wholeFile,
                                       std::optional<TextEncoding> named, bool oem, bool showHref,
                                       const std::string& name, Reporter& reporter) {
  const EncodingChoice choice =
      named ? OverriddenEncodingOfHead(*named, head) : ChooseEncoding(head, wholeFile);
  if (!choice.encoding) {
    const std::string what = choice.how == "byte order mark"
                                 ? "starts with a " + choice.refusedName + " byte order mark"
                                 : "declares charset " + ShownLabel(choice.refusedName);
    const std::string from =
        choice.how == "byte order mark" ? "UTF-16" : QuotedName(choice.refusedName);
    reporter.FileMessage(name, what +
                                   ", which --html5 does not read: convert it to UTF-8 first "
                                   "(iconv -f " +
                                   from + " -t UTF-8), or name its encoding with --encoding");
    return std::nullopt;
  }
  return Html5Settings{*choice.encoding, choice.bomLength, oem, showHref};
}

bool Html5WouldKeepUtf8(const std::string& source) {
  const EncodingChoice choice = ChooseEncoding(source);
  // A page of ASCII alone is as much Windows-1252 as UTF-8: the pages the default rules were
  // made for, which need no warning.
  return choice.encoding == TextEncoding::Utf8 && !choice.asciiOnly &&
         HoldsNonAsciiCharRefs(source);
}

void WarnHtml5KeepsUtf8(const std::string& name, Reporter& reporter) {
  reporter.Warning(name,
                   "a UTF-8 page whose references were decoded to single "
                   "Windows-1252 bytes, so the result is not valid UTF-8; --html5 keeps it "
                   "valid UTF-8");
}

}  // namespace veskor::cli
