#pragma once
// What an incident capture needs of the rest of the program.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "alerts/definitions/CaptureItem.h"
#include "alerts/definitions/CaptureItemMetrics.h"
#include "core/base/Result.h"
#include "eventlog/channel/IEventChannel.h"
#include "metrics/definition/MetricDefinition.h"
#include "sources/file/FileSource.h"

namespace qv {

class IncidentStore;
class MetricHistoryAccess;

struct CaptureEnvironment {
  std::shared_ptr<IncidentStore> store;
  // How often a file item waiting for records after the trigger is looked at.
  std::uint64_t pollIntervalMs = 1'000;
  // alerts.preview: 0 keeps the matching line, 1 only the matched text, 2 no text.
  std::uint8_t previewMode = 0;
  // UTC ticks to local ticks, for records whose times are local; empty: the machine's time zone.
  std::function<std::optional<std::int64_t>(std::int64_t)> toLocalTime;
  // The dated series a file belongs to, as the window followed it: the file that is now its live file,
  // and the file before the given one. Empty, or no answer: the capture stays with the file it reads.
  std::function<std::optional<std::u16string>(std::u16string_view path)> currentFileOfSeries;
  std::function<std::optional<std::u16string>(std::u16string_view path)> previousFileOfSeries;
  // Where incidents are captured: 32 lower-case hex digits each, or both empty.
  std::u16string nodeId;
  std::u16string instanceId;
  // The metrics a metrics item names, resolved when the alert fires, with a note of what is missing.
  std::function<CaptureItemMetrics(const CaptureItem& item)> metricDefinitions;
  // Where metrics items read their samples; none: metrics are not available.
  std::shared_ptr<MetricHistoryAccess> metricHistory;
  // Opens the logs that event-log items read; empty: event logs cannot be read here.
  EventChannelFactory eventChannels;
  // Opens the files that file items read (a test puts a source there that changes the file at a
  // chosen read).
  std::function<Result<std::unique_ptr<FileSource>>(std::u16string_view path)> openFile =
      [](std::u16string_view path) { return FileSource::open(path); };
};

}  // namespace qv
