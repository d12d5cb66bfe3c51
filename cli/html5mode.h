// What veskor-convert does for today's pages: the encoding choice of --html5, and the warning
// without it for a UTF-8 page that the default rules leave as invalid UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/reporter.h"
#include "engine/html5/encoding.h"
#include "engine/pipeline/conversion.h"

namespace veskor::cli {

// The settings of the --html5 chain for a source, its encoding chosen from head, its first
// kSniffWindow bytes (wholeFile when the source ends there), unless named; nothing, after one
// message naming the file, for an encoding the passes do not read.
std::optional<Html5Settings> PlanHtml5(std::string_view head, bool wholeFile,
                                       std::optional<TextEncoding> named, bool oem, bool showHref,
                                       const std::string& name, Reporter& reporter);

// After a default conversion whose result is not valid UTF-8: true when the source declares
// UTF-8 or holds UTF-8 characters and references decoded to single non-ASCII bytes are why.
bool Html5WouldKeepUtf8(const std::string& source);
// The warning for such a result.
void WarnHtml5KeepsUtf8(const std::string& name, Reporter& reporter);

}  // namespace veskor::cli
