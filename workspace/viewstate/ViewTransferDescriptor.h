#pragma once
// A tab carried between places: into workspace.json, out of it at restore, and to another window of the
// group. A value type: it holds no reference to a view, a document or a workspace, so it can be handed
// to another thread, written out and sent away.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/files/FileIdentity.h"
#include "core/settings/records/RefreshMode.h"
#include "eventlog/filter/EventFilter.h"
#include "eventlog/history/EventHistory.h"

namespace qv {

enum class ViewKind : std::uint8_t { File = 0, EventLog = 1, Metrics = 2 };

// "file", "eventlog", "metrics"; any other value is written as "file".
std::u16string_view viewKindName(ViewKind kind);
// Exact and case-sensitive.
std::optional<ViewKind> parseViewKind(std::u16string_view text);

using PollMode = RefreshMode;

struct TimePosition {
  std::uint8_t kind = 0;  // 0 none, 1 instant, 2 local, 3 time of day
  std::int64_t value = 0;

  friend bool operator==(const TimePosition&, const TimePosition&) = default;
};

struct FindSettings {
  std::u16string text;
  bool regex = false;
  bool matchCase = false;
  bool wrap = true;
  bool structured = false;

  friend bool operator==(const FindSettings&, const FindSettings&) = default;
};

struct FileViewState {
  std::u16string path;
  std::u16string format;  // the format id text; empty when the view has no format reference
  std::optional<std::uint8_t> encoding;
  std::optional<PollMode> refresh;
  bool paused = false;
  bool wrap = false;
  std::optional<FileIdentity> identity;
  std::uint64_t size = 0;
  std::uint64_t caret = 0;
  std::uint64_t anchor = 0;
  std::uint64_t top = 0;
  std::uint32_t hScroll = 0;
  std::optional<TimePosition> time;
  FindSettings find;
  std::uint8_t series = 0;                      // 0 auto, 1 on, 2 off
  std::optional<std::u16string> seriesPattern;  // the text of a series name pattern
  std::optional<std::uint32_t> seriesHistory;
  bool seriesFollowing = false;
  bool seriesManaged = false;
  bool pinnedGeneration = false;
  // A compressed tab a safety limit stopped: the next start does not decode it again while the archive
  // is the same file (`identity`).
  bool stoppedByLimit = false;

  friend bool operator==(const FileViewState&, const FileViewState&) = default;
};

struct EventLogViewState {
  std::u16string source;  // "eventlog://host/channel" or "evtx://path"
  EventHistory history;
  EventFilter filter;
  bool monitor = true;
  bool paused = false;
  std::optional<std::uint64_t> selectedRecord;  // kept only for a paused tab

  friend bool operator==(const EventLogViewState&, const EventLogViewState&) = default;
};

// One metric of a metrics view as the view state carries it: the metric's key, by which styles and
// hidden series name it, and its definition as the metrics engine writes it (one JSON object).
struct SavedMetric {
  std::u16string key;
  std::u16string definitionJson;

  friend bool operator==(const SavedMetric&, const SavedMetric&) = default;
};

struct SavedSeriesStyle {
  std::u16string metric;
  std::optional<std::uint32_t> color;  // 0xRRGGBB
  std::u16string alias;

  friend bool operator==(const SavedSeriesStyle&, const SavedSeriesStyle&) = default;
};

struct MetricStyles {
  std::vector<SavedSeriesStyle> styles;
  bool overlay = false;

  friend bool operator==(const MetricStyles&, const MetricStyles&) = default;
};

struct MetricsOrigin {
  std::u16string id;  // empty: the view came from no saved set
  bool builtin = false;
  std::vector<SavedMetric> metrics;
  MetricStyles styles;

  friend bool operator==(const MetricsOrigin&, const MetricsOrigin&) = default;
};

struct MetricsViewState {
  static constexpr std::int64_t kDefaultSpan = 3'000'000'000;  // five minutes in 100-ns ticks

  std::u16string name;
  std::vector<SavedMetric> metrics;
  std::int64_t intervalMs = 1000;
  MetricStyles styles;
  MetricsOrigin origin;
  bool live = true;
  std::int64_t end = 0;
  std::int64_t span = kDefaultSpan;
  std::optional<std::int64_t> cursor;
  std::optional<std::pair<std::int64_t, std::int64_t>> range;
  std::optional<std::uint64_t> selected;
  bool fit = false;
  std::vector<std::u16string> hidden;

  friend bool operator==(const MetricsViewState&, const MetricsViewState&) = default;
};

struct ViewTransferDescriptor {
  std::uint32_t version = 1;
  std::u16string transferId;
  std::u16string group;
  std::u16string sourceInstance;
  std::uint32_t sourceView = 0;
  ViewKind kind = ViewKind::File;
  std::u16string caption;
  std::u16string ticket;
  std::uint64_t expires = 0;  // milliseconds since system start
  FileViewState file;
  EventLogViewState events;
  MetricsViewState metrics;

  friend bool operator==(const ViewTransferDescriptor&, const ViewTransferDescriptor&) = default;
};

}  // namespace qv
