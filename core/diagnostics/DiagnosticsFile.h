#pragma once
// Start-up timing marks and the diagnostics file they may also go to (the hidden command-line option
// internal-perf-log names it). Any thread may write; the file is guarded by one mutex.

#include <string>
#include <string_view>
#include <utility>

#include "core/base/Format.h"
#include "core/base/Result.h"

namespace qv {

// "perf: {:8.1f} ms  {}" with the milliseconds since processStartTime, through writeDiagnosticLine.
void perfMark(std::u16string_view label);
// The text of a mark taken `milliseconds` after the start.
std::u16string perfMarkText(double milliseconds, std::u16string_view label);

// Appends the text and "\n" to the diagnostics file with one write when it is open; errors are ignored.
void writeDiagnosticLine(std::u16string_view text);
// The pattern filled with the arguments (qv::format), written as one line.
template <typename... Args>
void writeDiagnosticFormatted(fmt::basic_format_string<char16_t, fmt::type_identity_t<Args>...> pattern,
                              Args&&... args) {
  writeDiagnosticLine(format(pattern, std::forward<Args>(args)...));
}

// Opens `path` for appending (created when missing), replacing and closing any file held. The file is
// created through the checked helpers, so a Forensic Mode session decides whether it may exist; a
// refused or failed open leaves no file and gives the error.
Status openDiagnosticsFile(std::u16string_view path);
bool diagnosticsFileOpen();
void closeDiagnosticsFile();

}  // namespace qv
