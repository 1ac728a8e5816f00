/*
 * Hands a diagnostic line to the installed writer, or to the diagnostics file and the application
 * log when there is none.
 */
#include "sources/archive/ArchiveDiagnostics.h"

#include <mutex>
#include <string>

#include "core/diagnostics/DiagnosticsFile.h"
#include "core/log/AppLog.h"

namespace qv {

namespace {

std::mutex gWriterMutex;
ArchiveDiagnosticWriter gWriter;

}  // namespace

void setArchiveDiagnosticWriter(ArchiveDiagnosticWriter writer) {
  std::lock_guard lock(gWriterMutex);
  gWriter = std::move(writer);
}

void writeArchiveDiagnostic(std::u16string_view line) {
  // The copy keeps the callable alive if another thread replaces the writer meanwhile, so a
  // replaced writer may still receive a line.
  ArchiveDiagnosticWriter writer;
  {
    std::lock_guard lock(gWriterMutex);
    writer = gWriter;
  }
  // Called outside the lock, so a writer may itself log.
  if (writer) {
    writer(line);
    return;
  }
  writeDiagnosticLine(line);
  AppLog::instance().add(LogCategory::Application, LogLevel::Debug, std::u16string(line), {});
}

}  // namespace qv
