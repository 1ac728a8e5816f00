#include <algorithm>
#include <array>
#include <limits>

#include "core/base/Format.h"
#include "core/json/JsonMembers.h"
#include "core/settings/SettingValues.h"
#include "core/settings/SettingsCodecs.h"
#include "sources/descriptor/EventLogSource.h"
#include "workspace/viewstate/MetricDefinitionCodec.h"
#include "workspace/viewstate/ViewStateJson.h"
#include "workspace/viewstate/ViewStateTexts.h"

namespace qv {
namespace {

constexpr std::uint64_t kMax64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();
constexpr std::size_t kMaxPathLength = 32'767;
constexpr std::size_t kMaxFormatLength = 72;
constexpr std::size_t kMaxFindText = 4'096;
constexpr std::size_t kMaxSeriesPattern = 512;
constexpr std::uint64_t kMaxSeriesHistory = 50;
constexpr std::size_t kMaxEventSource = 32'799;
constexpr std::size_t kMaxEventFilterText = 4'096;
constexpr std::size_t kMaxProviders = 256;
constexpr std::size_t kMaxProviderName = 512;
constexpr std::size_t kMaxMetricsName = 120;
constexpr std::size_t kMaxOriginId = 200;
constexpr std::size_t kMaxMetrics = 64;
constexpr std::size_t kMaxStyleMetric = 32'767;
constexpr std::size_t kMaxColorText = 16;
constexpr std::size_t kMaxAlias = 120;
constexpr std::int64_t kMinIntervalMs = 100;
constexpr std::uint64_t kMaxIntervalMs = 3'600'000;
constexpr std::uint64_t kNoSelectedRecord = kMax64;

constexpr std::array<std::u16string_view, 23> kFileMembers = {u"path",          u"format",
                                                              u"encoding",      u"refresh",
                                                              u"paused",        u"wrap",
                                                              u"volume",        u"fileId",
                                                              u"size",          u"caret",
                                                              u"anchor",        u"top",
                                                              u"hScroll",       u"timeKind",
                                                              u"time",          u"find",
                                                              u"series",        u"seriesPattern",
                                                              u"seriesHistory", u"seriesFollowing",
                                                              u"seriesManaged", u"pinnedGeneration",
                                                              u"stoppedByLimit"};
constexpr std::array<std::u16string_view, 5> kFindMembers = {u"text", u"regex", u"matchCase", u"wrap",
                                                             u"structured"};
constexpr std::array<std::u16string_view, 12> kEventMembers = {
    u"source",   u"history", u"count", u"since",   u"levels", u"providers",
    u"eventIds", u"text",    u"xpath", u"monitor", u"paused", u"selectedRecord"};
constexpr std::array<std::u16string_view, 15> kMetricsMembers = {
    u"name", u"intervalMs", u"metrics",   u"overlay", u"styles",   u"origin", u"live",  u"end",
    u"span", u"cursor",     u"rangeFrom", u"rangeTo", u"selected", u"fit",    u"hidden"};
constexpr std::array<std::u16string_view, 5> kOriginMembers = {u"id", u"builtin", u"metrics", u"overlay",
                                                               u"styles"};
constexpr std::array<std::u16string_view, 3> kStyleMembers = {u"metric", u"color", u"alias"};

// A fault found after the members were read: it is the read's message.
bool fail(std::u16string& error, std::u16string message) {
  if (error.empty()) error = std::move(message);
  return false;
}

bool hasCharBelow32(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c < 32; });
}

template <typename... Values>
bool allRead(const Values&... values) {
  return (values.has_value() && ...);
}

std::optional<std::uint32_t> parseColour(std::u16string_view text) {
  if (text.size() != 7 || text[0] != u'#') return std::nullopt;
  std::uint32_t value = 0;
  for (char16_t c : text.substr(1)) {
    int digit = -1;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

bool readFind(std::u16string& first, const JsonNode& object, FindSettings& find) {
  const auto node = json::objectMember(object, u"find", u"file", false, first);
  if (!node) return false;
  if (*node == nullptr) return true;
  if (!json::checkMembers(**node, kFindMembers, u"find", first)) return false;
  const auto text = json::requireTextMember(**node, u"text", u"find", kMaxFindText, true, first);
  const auto regex = json::readBoolMember(**node, u"regex", u"find", false, first);
  const auto matchCase = json::readBoolMember(**node, u"matchCase", u"find", false, first);
  const auto wrap = json::readBoolMember(**node, u"wrap", u"find", true, first);
  const auto structured = json::readBoolMember(**node, u"structured", u"find", false, first);
  if (!allRead(text, regex, matchCase, wrap, structured)) return false;
  find = FindSettings{*text, *regex, *matchCase, *wrap, *structured};
  return true;
}

bool readSeries(std::u16string& first, const JsonNode& node, FileViewState& file, std::u16string& error) {
  const auto series = json::requireTextMember(node, u"series", u"file", 8, false, first);
  const auto pattern =
      json::requireTextMember(node, u"seriesPattern", u"file", kMaxSeriesPattern, false, first);
  const bool historyGiven = JsonNode::member(node, u"seriesHistory") != nullptr;
  const auto history =
      json::memberWholeNumberUpTo(node, u"seriesHistory", u"file", kMaxSeriesHistory, 0, first);
  const auto following = json::readBoolMember(node, u"seriesFollowing", u"file", false, first);
  const auto managed = json::readBoolMember(node, u"seriesManaged", u"file", false, first);
  const auto pinned = json::readBoolMember(node, u"pinnedGeneration", u"file", false, first);
  if (!allRead(series, pattern, history, following, managed, pinned)) return false;

  constexpr std::array<std::u16string_view, 3> kModes = {u"auto", u"on", u"off"};
  if (!series->empty()) {
    const auto mode = std::find(kModes.begin(), kModes.end(), *series);
    if (mode == kModes.end()) return fail(error, u"file: an unknown series mode");
    file.series = static_cast<std::uint8_t>(mode - kModes.begin());
  }
  if (!pattern->empty()) {
    // Without the series engine's reader the text is kept as it stands, as the settings keep it.
    const auto& canonical = settingsCodecs().canonicalNamePattern;
    std::optional<std::u16string> text = canonical ? canonical(*pattern) : *pattern;
    if (!text) return fail(error, u"file: an unreadable series pattern");
    file.seriesPattern = std::move(*text);
  }
  if (historyGiven) file.seriesHistory = static_cast<std::uint32_t>(*history);
  file.seriesFollowing = *following;
  file.seriesManaged = *managed;
  file.pinnedGeneration = *pinned;
  return true;
}

bool readFile(std::u16string& first, const JsonNode& node, FileViewState& file, std::u16string& error) {
  if (!json::checkMembers(node, kFileMembers, u"file", first)) return false;
  if (!readSeries(first, node, file, error)) return false;

  const auto path = json::requireTextMember(node, u"path", u"file", kMaxPathLength, true, first);
  const auto format = json::requireTextMember(node, u"format", u"file", kMaxFormatLength, false, first);
  const auto encoding = json::requireTextMember(node, u"encoding", u"file", 32, false, first);
  const auto refresh = json::requireTextMember(node, u"refresh", u"file", 16, false, first);
  const auto paused = json::readBoolMember(node, u"paused", u"file", false, first);
  const auto wrap = json::readBoolMember(node, u"wrap", u"file", false, first);
  const auto volume = json::memberWholeNumberUpTo(node, u"volume", u"file", kMax64, 0, first);
  const auto fileId = json::requireTextMember(node, u"fileId", u"file", 32, false, first);
  const auto size = json::memberWholeNumberUpTo(node, u"size", u"file", kMax64, 0, first);
  const auto caret = json::memberWholeNumberUpTo(node, u"caret", u"file", kMax64, 0, first);
  const auto anchor = json::memberWholeNumberUpTo(node, u"anchor", u"file", kMax64, 0, first);
  const auto top = json::memberWholeNumberUpTo(node, u"top", u"file", kMax64, 0, first);
  const auto hScroll = json::memberWholeNumberUpTo(node, u"hScroll", u"file", kMax32, 0, first);
  const auto timeKind = json::requireTextMember(node, u"timeKind", u"file", 16, false, first);
  const auto time = json::readSignedMember(node, u"time", u"file", 0, first);
  const auto stoppedByLimit = json::readBoolMember(node, u"stoppedByLimit", u"file", false, first);
  if (!allRead(path, format, encoding, refresh, paused, wrap, volume, fileId, size, caret, anchor, top,
               hScroll, timeKind, time, stoppedByLimit))
    return false;

  if (hasCharBelow32(*path) || hasCharBelow32(*format)) return fail(error, u"file: a control character");
  file.path = *path;
  file.format = *format;
  if (!encoding->empty()) {
    const auto value = parseEncodingName(*encoding);
    if (!value) return fail(error, u"file: an unknown encoding");
    file.encoding = *value;
  }
  if (!refresh->empty()) {
    const auto mode = parsePollMode(*refresh);
    if (!mode) return fail(error, u"file: an unknown refresh mode");
    file.refresh = *mode;
  }
  file.paused = *paused;
  file.wrap = *wrap;
  file.stoppedByLimit = *stoppedByLimit;
  if (!fileId->empty()) {
    const auto bytes = parseFileIdHex(*fileId);
    if (!bytes) return fail(error, u"file: \"fileId\" must be 32 hex digits");
    file.identity = FileIdentity{*volume, *bytes};
  }
  file.size = *size;
  if (*caret > *size || *anchor > *size || *top > *size)
    return fail(error, u"file: a position beyond the size it was");
  file.caret = *caret;
  file.anchor = *anchor;
  file.top = *top;
  file.hScroll = static_cast<std::uint32_t>(*hScroll);
  if (!timeKind->empty()) {
    const auto kind = parseTimePositionKind(*timeKind);
    if (!kind) return fail(error, u"file: an unknown timeKind");
    file.time = TimePosition{*kind, *time};
  }
  return readFind(first, node, file.find);
}

bool readEvents(std::u16string& first, const JsonNode& node, EventLogViewState& events,
                std::u16string& error) {
  if (!json::checkMembers(node, kEventMembers, u"events", first)) return false;
  const auto source = json::requireTextMember(node, u"source", u"events", kMaxEventSource, true, first);
  const auto history = json::requireTextMember(node, u"history", u"events", 16, true, first);
  const auto count = json::memberWholeNumberUpTo(node, u"count", u"events", kMax32, 1000, first);
  const auto since = json::readSignedMember(node, u"since", u"events", 0, first);
  const auto levels = json::memberWholeNumberUpTo(node, u"levels", u"events", kMax32, 0, first);
  const auto providers = json::readListMember(node, u"providers", u"events", kMaxProviders, first);
  const auto eventIds =
      json::requireTextMember(node, u"eventIds", u"events", kMaxEventFilterText, false, first);
  const auto text = json::requireTextMember(node, u"text", u"events", kMaxEventFilterText, false, first);
  const auto xpath = json::requireTextMember(node, u"xpath", u"events", kMaxEventFilterText, false, first);
  const auto monitor = json::readBoolMember(node, u"monitor", u"events", true, first);
  const auto paused = json::readBoolMember(node, u"paused", u"events", false, first);
  const auto selected =
      json::memberWholeNumberUpTo(node, u"selectedRecord", u"events", kMax64, kNoSelectedRecord, first);
  if (!allRead(source, history, count, since, levels, providers, eventIds, text, xpath, monitor, paused,
               selected))
    return false;

  if (!parseEventLogSourceText(*source)) return fail(error, u"events: not an event source");
  const auto mode = parseHistoryMode(*history);
  if (!mode) return fail(error, u"events: an unknown history");
  events.source = *source;
  events.history = EventHistory{*mode, static_cast<std::uint32_t>(*count), *since};
  events.filter.levels = static_cast<std::uint32_t>(*levels);
  events.filter.eventIds = *eventIds;
  events.filter.text = *text;
  events.filter.xpath = *xpath;
  events.filter.providers.clear();
  if (*providers != nullptr) {
    for (const JsonNode& item : (*providers)->children) {
      if (item.kind != JsonKind::String || item.text.empty() || item.text.size() > kMaxProviderName ||
          hasCharBelow32(item.text))
        return fail(error, u"events: a bad provider name");
      events.filter.providers.push_back(item.text);
    }
  }
  events.monitor = *monitor;
  events.paused = *paused;
  if (*selected != kNoSelectedRecord) events.selectedRecord = *selected;
  return true;
}

bool listsMetric(const std::vector<SavedMetric>& metrics, std::u16string_view key) {
  return std::any_of(metrics.begin(), metrics.end(), [&](const SavedMetric& m) { return m.key == key; });
}

bool readMetricList(std::u16string& first, const JsonNode& node, std::u16string_view context,
                    std::vector<SavedMetric>& out) {
  const auto list = json::readListMember(node, u"metrics", context, kMaxMetrics, first);
  if (!list) return false;
  if (*list == nullptr) return fail(first, format(u"{}: no \"metrics\" list", context));
  const MetricDefinitionReader& reader = metricDefinitionReader();
  for (const JsonNode& item : (*list)->children) {
    std::u16string message;
    std::optional<SavedMetric> metric = reader(item, message);
    if (!metric) return fail(first, format(u"{}: {}", context, message));
    if (listsMetric(out, metric->key)) return fail(first, format(u"{}: a metric listed twice", context));
    out.push_back(std::move(*metric));
  }
  return true;
}

bool readStyle(std::u16string& first, const JsonNode& item, std::u16string_view context,
               const std::vector<SavedMetric>& metrics, MetricStyles& styles) {
  if (!json::checkMembers(item, kStyleMembers, context, first)) return false;
  const auto metric = json::requireTextMember(item, u"metric", context, kMaxStyleMetric, true, first);
  const auto colour = json::requireTextMember(item, u"color", context, kMaxColorText, false, first);
  const auto alias = json::requireTextMember(item, u"alias", context, kMaxAlias, false, first);
  if (!allRead(metric, colour, alias)) return false;
  if (!listsMetric(metrics, *metric))
    return fail(first, format(u"{}: a style of a metric that is not there", context));
  SavedSeriesStyle style{*metric, std::nullopt, *alias};
  if (!colour->empty()) {
    style.color = parseColour(*colour);
    if (!style.color) return fail(first, format(u"{}: \"{}\" is not a colour (#RRGGBB)", context, *colour));
  }
  if (hasCharBelow32(*alias)) return fail(first, format(u"{}: an alias with a control character", context));
  styles.styles.push_back(std::move(style));
  return true;
}

bool readMetricStyles(std::u16string& first, const JsonNode& node, std::u16string_view context,
                      const std::vector<SavedMetric>& metrics, MetricStyles& styles) {
  const auto overlay = json::readBoolMember(node, u"overlay", context, false, first);
  const auto list = json::readListMember(node, u"styles", context, kMaxMetrics, first);
  if (!allRead(overlay, list)) return false;
  styles.overlay = *overlay;
  if (*list == nullptr) return true;
  for (const JsonNode& item : (*list)->children)
    if (!readStyle(first, item, context, metrics, styles)) return false;
  return true;
}

bool readOrigin(std::u16string& first, const JsonNode& node, MetricsOrigin& origin, std::u16string& error) {
  const auto member = json::objectMember(node, u"origin", u"metrics", false, first);
  if (!member) return false;
  if (*member == nullptr) return true;
  const JsonNode& object = **member;
  if (!json::checkMembers(object, kOriginMembers, u"origin", first)) return false;
  const auto id = json::requireTextMember(object, u"id", u"origin", kMaxOriginId, true, first);
  const auto builtin = json::readBoolMember(object, u"builtin", u"origin", false, first);
  if (!allRead(id, builtin)) return false;
  if (hasCharBelow32(*id)) return fail(error, u"origin: a bad id");
  origin.id = *id;
  origin.builtin = *builtin;
  return readMetricList(first, object, u"origin", origin.metrics) &&
         readMetricStyles(first, object, u"origin", origin.metrics, origin.styles);
}

bool readMetrics(std::u16string& first, const JsonNode& node, MetricsViewState& metrics,
                 std::u16string& error) {
  if (!json::checkMembers(node, kMetricsMembers, u"metrics", first)) return false;
  const auto name = json::requireTextMember(node, u"name", u"metrics", kMaxMetricsName, true, first);
  const auto interval =
      json::memberWholeNumberUpTo(node, u"intervalMs", u"metrics", kMaxIntervalMs, 1000, first);
  if (!allRead(name, interval)) return false;
  if (hasCharBelow32(*name)) return fail(error, u"metrics: a bad name");
  metrics.name = *name;
  metrics.intervalMs = std::max(static_cast<std::int64_t>(*interval), kMinIntervalMs);

  if (!metricDefinitionReader())
    return fail(error, u"metrics: metric definitions cannot be read in this build");
  if (!readMetricList(first, node, u"metrics", metrics.metrics) ||
      !readMetricStyles(first, node, u"metrics", metrics.metrics, metrics.styles))
    return false;
  if (metrics.metrics.empty()) return fail(error, u"metrics: no metrics");
  if (!readOrigin(first, node, metrics.origin, error)) return false;

  const auto live = json::readBoolMember(node, u"live", u"metrics", true, first);
  const auto end = json::readSignedMember(node, u"end", u"metrics", 0, first);
  const auto span = json::readSignedMember(node, u"span", u"metrics", MetricsViewState::kDefaultSpan, first);
  const auto fit = json::readBoolMember(node, u"fit", u"metrics", false, first);
  if (!allRead(live, end, span, fit)) return false;
  if (*span <= 0) return fail(error, u"metrics: a bad span");
  metrics.live = *live;
  metrics.end = *end;
  metrics.span = *span;
  metrics.fit = *fit;

  if (JsonNode::member(node, u"cursor")) {
    const auto cursor = json::readSignedMember(node, u"cursor", u"metrics", 0, first);
    if (!cursor) return false;
    metrics.cursor = *cursor;
  }
  const bool hasFrom = JsonNode::member(node, u"rangeFrom") != nullptr;
  const bool hasTo = JsonNode::member(node, u"rangeTo") != nullptr;
  if (hasFrom != hasTo) return fail(error, u"metrics: a range needs both ends");
  if (hasFrom) {
    const auto from = json::readSignedMember(node, u"rangeFrom", u"metrics", 0, first);
    const auto to = json::readSignedMember(node, u"rangeTo", u"metrics", 0, first);
    if (!allRead(from, to)) return false;
    if (*to < *from) return fail(error, u"metrics: a range that ends before it starts");
    metrics.range = std::pair(*from, *to);
  }
  if (JsonNode::member(node, u"selected")) {
    const auto selected =
        json::memberWholeNumberUpTo(node, u"selected", u"metrics", metrics.metrics.size() - 1, 0, first);
    if (!selected) return false;
    metrics.selected = *selected;
  }
  const auto hidden = json::readListMember(node, u"hidden", u"metrics", kMaxMetrics, first);
  if (!hidden) return false;
  if (*hidden != nullptr) {
    for (const JsonNode& item : (*hidden)->children) {
      if (item.kind != JsonKind::String || !listsMetric(metrics.metrics, item.text))
        return fail(error, u"metrics: a hidden series that is not a metric of the view");
      metrics.hidden.push_back(item.text);
    }
  }
  return true;
}

}  // namespace

bool readViewStateJson(std::u16string& firstError, const JsonNode& node, ViewTransferDescriptor& descriptor,
                       std::u16string& error) {
  switch (descriptor.kind) {
    case ViewKind::File:
      return readFile(firstError, node, descriptor.file, error);
    case ViewKind::EventLog:
      return readEvents(firstError, node, descriptor.events, error);
    case ViewKind::Metrics:
      return readMetrics(firstError, node, descriptor.metrics, error);
  }
  return true;
}

}  // namespace qv
