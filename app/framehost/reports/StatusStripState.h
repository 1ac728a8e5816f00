#pragma once
// What the status strip shows, gathered by the main frame from the active tab and its services
// before each composition. Plain values only: the composition reads no service itself.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/text/numbers/DurationText.h"

namespace qv::app {

enum class StatusTabKind { None, File, EventLog, Metrics, Other };

enum class MonitorRefresh { Event, Poll, Auto };
enum class ShareState { Normal, Reconnecting, Offline };

// The tail monitor's watch of the active document.
struct MonitorWatchState {
  bool valid = false;
  MonitorRefresh mode = MonitorRefresh::Auto;
  bool usesNotifications = true;
  bool networkLocation = false;
  ShareState shareState = ShareState::Normal;
  std::uint32_t failedChecks = 0;
  bool notificationsFailing = false;
  std::optional<std::uint64_t> checkIntervalMs;
  std::optional<std::uint64_t> nextRetryMs;
};

struct FileTabStatus {
  bool paused = false;
  // False for an archive entry or a compressed log: decoded once, never LIVE, its decoding no news.
  bool followed = true;
  MonitorWatchState monitor;
  bool shareUnreachable = false;
  std::optional<std::u16string> datedSeriesPattern;  // a dated series with a name pattern
  std::optional<std::uint64_t> linesSincePause;      // complete lines after the pause position

  std::optional<std::uint64_t> line;    // 1-based
  std::optional<std::uint64_t> column;  // 1-based; none when not counted
  std::uint64_t caret = 0;
  std::uint64_t anchor = 0;
  std::uint64_t dataStart = 0;
  std::uint64_t fileSize = 0;

  bool growthMeasured = false;
  double bytesPerSecond = 0;
  double linesPerSecond = 0;

  std::u16string encodingName;
  bool encodingChosen = false;

  bool customFormat = false;
  std::u16string formatDisplayName;  // the custom profile's name, or the built-in format's long name
  std::u16string formatShortName;    // the built-in format's short name
  bool formatChosen = false;

  std::u16string lineEndings;

  int timeIndexState = 0;  // 1 not read, 2 reading, 3 partly read, 4 complete
  double timeProgressPercent = 0;
  std::optional<TimeRangeText> timeRange;  // when a range is known
  std::uint64_t timeBytesRead = 0;

  bool fullIndexEnabled = false;
  bool indexComplete = false;
  std::uint64_t indexedBytes = 0;
  std::uint64_t bytesToIndex = 0;
};

enum class FollowLoad { Normal, CatchingUp, Overloaded };

struct EventLogTabStatus {
  int state = 0;  // liveStateText's values
  bool paused = false;
  std::uint64_t receivedSincePause = 0;
  std::uint64_t leftSincePause = 0;  // rows held at the pause that have left the tab
  std::uint64_t retentionRows = 0;
  std::uint64_t retentionBytes = 0;
  std::uint64_t memoryBytes = 0;
  FollowLoad load = FollowLoad::Normal;
  double secondsBehind = 0;
  double largestLagSeconds = 0;
  std::uint64_t skippedEvents = 0;
  std::uint64_t skips = 0;
  std::uint64_t gaps = 0;
  std::uint64_t olderRowsLeft = 0;
  std::uint64_t unformattedMessages = 0;
  std::u16string stateDetail;
  std::u16string sourceTitle;  // "systemd journal" or "Saved Event Log"
  bool liveChannel = false;    // a channel, not a saved file
  bool followsLive = false;
  double eventsPerSecond = 0;
  std::uint64_t rows = 0;

  std::optional<std::uint64_t> selectedRow;  // 0-based
  std::uint64_t selectedCount = 0;
  std::u16string selectedSummary;
  std::uint64_t selectedRecordId = 0;
  std::u16string selectedTimeText;  // local time with milliseconds
  std::u16string selectedProvider;
  std::uint32_t selectedEventId = 0;

  std::u16string filterDescription;  // empty: no filter
};

struct MetricsTabStatus {
  bool followingNewest = true;
  std::optional<std::pair<std::u16string, std::u16string>> rangeTimes;  // local times of day
  std::optional<std::u16string> cursorTime;                             // with milliseconds
  std::uint64_t metricCount = 0;
  std::uint64_t intervalSeconds = 1;
  std::uint64_t totalMetrics = 0;
  std::uint64_t streamsKept = 0;
  std::uint64_t historyMinutes = 0;
  std::uint64_t memoryBytes = 0;
  double lastCollectionMs = 0;
};

struct ForensicStatus {
  std::u16string banner;
  std::u16string statusText;
  bool restrictedOutput = false;
};

struct StatusStripState {
  std::u16string message;
  bool messageIsProblem = false;
  std::optional<ForensicStatus> forensic;
  bool monitoringPaused = false;

  StatusTabKind tab = StatusTabKind::None;
  FileTabStatus file;
  EventLogTabStatus eventLog;
  MetricsTabStatus metrics;

  std::uint64_t unreadAlerts = 0;
  std::array<std::uint64_t, 4> incidents{};  // Info, Warning, Error, Critical
  std::uint64_t activeRules = 0;

  std::uint64_t problemErrors = 0;
  std::uint64_t problemWarnings = 0;
};

}  // namespace qv::app
