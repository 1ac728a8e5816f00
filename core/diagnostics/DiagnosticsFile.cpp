/*
 * Appends lines of text to one diagnostics file shared by the whole process. Opening, writing,
 * asking and closing all take the same lock, so a line is never written to a file that another
 * thread is replacing. While no file is open, lines are dropped, and callers need not check first.
 */
#include "core/diagnostics/DiagnosticsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

#include "core/base/Format.h"
#include "core/diagnostics/PerfClock.h"
#include "core/files/FileHelpers.h"
#include "core/system/FileCalls.h"
#include "core/system/UniqueHandle.h"
#include "core/text/utf/Utf.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeUnits.h"

namespace qv {

namespace {

struct DiagnosticsWriter {
  std::mutex lock;
  UniqueHandle file;
};

DiagnosticsWriter& writer() {
  static DiagnosticsWriter instance;
  return instance;
}

}  // namespace

// The time is padded to eight characters so that labels line up: 12.34 is shown as 12.3 after four
// spaces.
std::u16string perfMarkText(double milliseconds, std::u16string_view label) {
  return qv::format(u"perf: {:8.1f} ms  {}", milliseconds, label);
}

void perfMark(std::u16string_view label) {
  // Both times are in nanoseconds; the mark shows milliseconds since the process started.
  writeDiagnosticLine(
      perfMarkText(static_cast<double>(steadyNowNs() - processStartTime()) / kNanosPerMilli, label));
}

void writeDiagnosticLine(std::u16string_view text) {
  DiagnosticsWriter& w = writer();
  std::lock_guard guard(w.lock);
  // Leaves before the conversion to UTF-8, so a closed file costs little more than the lock.
  if (!w.file) return;
  std::string line = utf16ToUtf8(text);
  line.push_back('\n');
  // One write per line so that lines of several threads or processes never interleave.
  // A lost diagnostics line is not worth failing the traced work for.
  static_cast<void>(sys::writeAll(w.file.get(), line, "writeDiagnosticLine"));
}

Status openDiagnosticsFile(std::u16string_view path) {
  DiagnosticsWriter& w = writer();
  std::lock_guard guard(w.lock);
  // The old file is closed first, so a failed open leaves diagnostics off.
  w.file.reset();
  // O_APPEND puts each write at the file's current end and keeps what is already there.
  auto file = createFileChecked(path, O_WRONLY | O_APPEND | O_CREAT);
  if (!file) return file.error();
  w.file = std::move(*file);
  return {};
}

bool diagnosticsFileOpen() {
  DiagnosticsWriter& w = writer();
  std::lock_guard guard(w.lock);
  return w.file.valid();
}

void closeDiagnosticsFile() {
  DiagnosticsWriter& w = writer();
  std::lock_guard guard(w.lock);
  w.file.reset();
}

}  // namespace qv
