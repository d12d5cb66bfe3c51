#include "cli/html5mode.h"

namespace veskor::cli {

std::optional<Html5Settings> PlanHtml5(std::string_view head, bool wholeFile,
                                       std::optional<TextEncoding> named, Html5Settings chosen,
                                       const std::string& name, Reporter& reporter) {
  const EncodingChoice choice =
      named ? OverriddenEncodingOfHead(*named, head) : ChooseEncoding(head, wholeFile);
  if (!choice.encoding) {
    const std::string what = choice.how == "byte order mark"
                                 ? "starts with a " + choice.refusedName + " byte order mark"
                                 : "declares charset \"" + choice.refusedName + "\"";
    const std::string from = choice.how == "byte order mark" ? "UTF-16" : choice.refusedName;
    reporter.FileMessage(name, what +
                                   ", which --html5 does not read: convert it to UTF-8 first "
                                   "(iconv -f " +
                                   from + " -t UTF-8), or name its encoding with --encoding");
    return std::nullopt;
  }
  chosen.encoding = *choice.encoding;
  chosen.bomLength = choice.bomLength;
  return chosen;
}

void WarnIfHtml5Keeps(const std::string& source, const std::string& result, const std::string& name,
                      Reporter& reporter) {
  const EncodingChoice choice = ChooseEncoding(source);
  // A page of ASCII alone is as much Windows-1252 as UTF-8: the pages the default rules were
  // made for, which need no warning.
  if (choice.encoding != TextEncoding::Utf8 || choice.asciiOnly || IsValidUtf8File(result) ||
      !HoldsNonAsciiCharRefs(source)) {
    return;
  }
  reporter.Warning(name,
                   "a UTF-8 page whose references were decoded to single "
                   "Windows-1252 bytes, so the result is not valid UTF-8; --html5 keeps it "
                   "valid UTF-8");
}

}  // namespace veskor::cli
