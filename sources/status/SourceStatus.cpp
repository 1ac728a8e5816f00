/*
 * Keeps the latest status of a followed file and reports it through one table that gives each
 * status its log level and text. Both lookups and set() share the same range check, so a status
 * without a row has no text and writes no log entry.
 */
#include "sources/status/SourceStatus.h"

#include <array>

#include "core/log/AppLog.h"
#include "core/time/TimeValue.h"

namespace qv {

namespace {

struct StatusLine {
  LogLevel level;
  std::u16string_view text;
};

// Indexed by the status value; entry 0 stands for None and is never written.
constexpr std::array<StatusLine, 10> kStatusLines{{
    {LogLevel::Debug, u""},
    {LogLevel::Info, u"File was replaced (rotation) - following the new file"},
    {LogLevel::Info, u"File was truncated - reading the new content"},
    {LogLevel::Warn, u"File disappeared - waiting for it to appear"},
    {LogLevel::Info, u"File is back"},
    {LogLevel::Warn, u"File is not accessible - retrying"},
    {LogLevel::Info, u"File is accessible again"},
    {LogLevel::Debug, u"Encoding or record format changed"},
    {LogLevel::Warn, u"Network source unavailable - checking again with backoff"},
    {LogLevel::Info, u"Network source is back"},
}};

// Rows must stay in the order of the LiveEvent values. A value of 10 or more fails the size test,
// so it never indexes past the table.
bool isReported(LiveEvent status) {
  const auto value = static_cast<std::size_t>(status);
  return value > 0 && value < kStatusLines.size();
}

}  // namespace

std::u16string_view sourceStatusText(LiveEvent status) {
  return isReported(status) ? kStatusLines[static_cast<std::size_t>(status)].text : std::u16string_view();
}

LogLevel sourceStatusLevel(LiveEvent status) {
  return isReported(status) ? kStatusLines[static_cast<std::size_t>(status)].level : LogLevel::Debug;
}

void SourceStatusRecord::set(LiveEvent status, std::u16string_view path) {
  status_ = status;
  time_ = preciseNow();
  // Status and time are stored before this check, so setting None still replaces the previous
  // status and its time.
  if (!isReported(status)) return;
  AppLog::instance().add(LogCategory::Monitoring, sourceStatusLevel(status),
                         std::u16string(sourceStatusText(status)), std::u16string(path));
}

}  // namespace qv
