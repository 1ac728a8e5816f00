/*
 * Turns the parsed "view" object into the state of the descriptor's kind. readViewStateJson picks
 * readFile, readEvents or readMetrics, which fill their part of the descriptor in place and return
 * false at a fault. Two fault collectors run through them: `faults` takes what the member readers
 * report, and `found` takes faults in what the values mean. For metrics the order counts: the
 * metric list has to be read before the styles, the selected index and the hidden series, because
 * these are checked against it.
 */
#include <algorithm>
#include <array>
#include <limits>

#include "core/base/Format.h"
#include "core/json/FieldFaults.h"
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
// Signed, unlike the upper limit, because std::max compares it with the interval after that was
// cast to a signed number, and both arguments need one type.
constexpr std::int64_t kMinIntervalMs = 100;
constexpr std::uint64_t kMaxIntervalMs = 3'600'000;
// Stands for a missing "selectedRecord". A text that gives this very number is therefore read as
// having no selection.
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

// Tabs and line breaks count too, so names and aliases checked with this stay on one line.
bool hasCharBelow32(std::u16string_view text) {
  return std::any_of(text.begin(), text.end(), [](char16_t c) { return c < 32; });
}

// Tests only that each optional holds a value: a read false or 0 counts as read. The callers
// dereference the values right after it, so a newly read member has to be added to the call as
// well.
template <typename... Values>
bool allRead(const Values&... values) {
  return (values.has_value() && ...);
}

// Takes exactly "#" and six hex digits of either case; "#FFF" gives nothing. Each digit shifts the
// value by four bits, so "#0010FF" goes 0, 0, 1, 16, 271, 4351, which is 0x0010FF with red in the
// highest byte.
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
    // Still -1 when the character was in none of the three ranges.
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

// objectMember has two kinds of nothing: an empty optional for a fault, and a null pointer for a
// member that is not there.
bool readFind(json::FieldFaults& faults, const JsonNode& object, FindSettings& find) {
  const auto node = faults.take(json::objectMember(object, u"find", u"file", false));
  if (!node) return false;
  // Without a "find" member the settings keep their defaults, and that is a success.
  if (*node == nullptr) return true;
  if (!faults.pass(json::checkObjectMembers(**node, kFindMembers, u"find"))) return false;
  const auto text = faults.take(json::requireTextMember(**node, u"text", u"find", kMaxFindText, true));
  const auto regex = faults.take(json::readBoolMember(**node, u"regex", u"find", false));
  const auto matchCase = faults.take(json::readBoolMember(**node, u"matchCase", u"find", false));
  // The only flag here that is true when missing.
  const auto wrap = faults.take(json::readBoolMember(**node, u"wrap", u"find", true));
  const auto structured = faults.take(json::readBoolMember(**node, u"structured", u"find", false));
  if (!allRead(text, regex, matchCase, wrap, structured)) return false;
  // Set in one step after all five were read, so a fault leaves `find` as it was. The values go in
  // by position and must follow the order of the fields.
  find = FindSettings{*text, *regex, *matchCase, *wrap, *structured};
  return true;
}

// Reads the series members, which stand in the file object itself and not in one of their own.
// That is why their names are in kFileMembers and their messages begin with "file".
bool readSeries(json::FieldFaults& faults, const JsonNode& node, FileViewState& file,
                json::FieldFaults& found) {
  const auto series = faults.take(json::requireTextMember(node, u"series", u"file", 8, false));
  const auto pattern =
      faults.take(json::requireTextMember(node, u"seriesPattern", u"file", kMaxSeriesPattern, false));
  // A missing number reads as 0, so its presence is noted here; without it a missing history would
  // overwrite the default with 0.
  const bool historyGiven = JsonNode::member(node, u"seriesHistory") != nullptr;
  const auto history =
      faults.take(json::memberWholeNumberUpTo(node, u"seriesHistory", u"file", kMaxSeriesHistory, 0));
  const auto following = faults.take(json::readBoolMember(node, u"seriesFollowing", u"file", false));
  const auto managed = faults.take(json::readBoolMember(node, u"seriesManaged", u"file", false));
  const auto pinned = faults.take(json::readBoolMember(node, u"pinnedGeneration", u"file", false));
  if (!allRead(series, pattern, history, following, managed, pinned)) return false;

  // The position in this array is the number stored: "auto" 0, "on" 1, "off" 2. Reordering it
  // would change what saved states mean.
  constexpr std::array<std::u16string_view, 3> kModes = {u"auto", u"on", u"off"};
  // A missing or empty mode leaves file.series at its default.
  if (!series->empty()) {
    const auto mode = std::find(kModes.begin(), kModes.end(), *series);
    if (mode == kModes.end()) return found.noteFirstFieldError(u"file: an unknown series mode");
    file.series = static_cast<std::uint8_t>(mode - kModes.begin());
  }
  if (!pattern->empty()) {
    // Without the series engine's reader the text is kept as it stands, as the settings keep it.
    const auto& canonical = settingsCodecs().canonicalNamePattern;
    // With a reader installed the pattern is stored in the form the reader returns, which may
    // differ from the text given. An empty result means that it could not read the pattern.
    std::optional<std::u16string> text = canonical ? canonical(*pattern) : *pattern;
    if (!text) return found.noteFirstFieldError(u"file: an unreadable series pattern");
    file.seriesPattern = std::move(*text);
  }
  if (historyGiven) file.seriesHistory = static_cast<std::uint32_t>(*history);
  file.seriesFollowing = *following;
  file.seriesManaged = *managed;
  file.pinnedGeneration = *pinned;
  return true;
}

// Reads the members in three steps: the series members, the plain ones with their types and
// limits, and then their meaning. Empty or missing names of encoding, refresh mode and time kind
// leave the defaults in place, while unknown ones are refused.
bool readFile(json::FieldFaults& faults, const JsonNode& node, FileViewState& file,
              json::FieldFaults& found) {
  // An unknown member refuses the whole state before any value is read.
  if (!faults.pass(json::checkObjectMembers(node, kFileMembers, u"file"))) return false;
  if (!readSeries(faults, node, file, found)) return false;

  // Reading goes on after a fault, as the values are not touched until the allRead test below; the
  // collector keeps the first fault.
  const auto path = faults.take(json::requireTextMember(node, u"path", u"file", kMaxPathLength, true));
  const auto format = faults.take(json::requireTextMember(node, u"format", u"file", kMaxFormatLength, false));
  const auto encoding = faults.take(json::requireTextMember(node, u"encoding", u"file", 32, false));
  const auto refresh = faults.take(json::requireTextMember(node, u"refresh", u"file", 16, false));
  const auto paused = faults.take(json::readBoolMember(node, u"paused", u"file", false));
  const auto wrap = faults.take(json::readBoolMember(node, u"wrap", u"file", false));
  const auto volume = faults.take(json::memberWholeNumberUpTo(node, u"volume", u"file", kMax64, 0));
  const auto fileId = faults.take(json::requireTextMember(node, u"fileId", u"file", 32, false));
  const auto size = faults.take(json::memberWholeNumberUpTo(node, u"size", u"file", kMax64, 0));
  const auto caret = faults.take(json::memberWholeNumberUpTo(node, u"caret", u"file", kMax64, 0));
  const auto anchor = faults.take(json::memberWholeNumberUpTo(node, u"anchor", u"file", kMax64, 0));
  const auto top = faults.take(json::memberWholeNumberUpTo(node, u"top", u"file", kMax64, 0));
  const auto hScroll = faults.take(json::memberWholeNumberUpTo(node, u"hScroll", u"file", kMax32, 0));
  const auto timeKind = faults.take(json::requireTextMember(node, u"timeKind", u"file", 16, false));
  const auto time = faults.take(json::readSignedMember(node, u"time", u"file", 0));
  const auto stoppedByLimit = faults.take(json::readBoolMember(node, u"stoppedByLimit", u"file", false));
  if (!allRead(path, format, encoding, refresh, paused, wrap, volume, fileId, size, caret, anchor, top,
               hScroll, timeKind, time, stoppedByLimit))
    return false;

  // A Linux name may hold any character but "/" and NUL (a line break, a tab): only NUL is no path.
  if (path->find(u'\0') != std::u16string::npos || hasCharBelow32(*format))
    return found.noteFirstFieldError(u"file: a control character");
  file.path = *path;
  file.format = *format;
  if (!encoding->empty()) {
    const auto value = parseEncodingName(*encoding);
    if (!value) return found.noteFirstFieldError(u"file: an unknown encoding");
    file.encoding = *value;
  }
  if (!refresh->empty()) {
    const auto mode = parsePollMode(*refresh);
    if (!mode) return found.noteFirstFieldError(u"file: an unknown refresh mode");
    file.refresh = *mode;
  }
  file.paused = *paused;
  file.wrap = *wrap;
  file.stoppedByLimit = *stoppedByLimit;
  // The volume counts only together with a file id. A volume alone is read and dropped, and the
  // identity stays unset.
  if (!fileId->empty()) {
    const auto bytes = parseFileIdHex(*fileId);
    if (!bytes) return found.noteFirstFieldError(u"file: \"fileId\" must be 32 hex digits");
    file.identity = FileIdentity{*volume, *bytes};
  }
  file.size = *size;
  // A position equal to the size is allowed, as it is the end of the file: with size 100 a caret
  // of 100 passes and 101 is refused. A missing size reads as 0, so then any position above 0 is
  // refused.
  if (*caret > *size || *anchor > *size || *top > *size)
    return found.noteFirstFieldError(u"file: a position beyond the size it was");
  file.caret = *caret;
  file.anchor = *anchor;
  file.top = *top;
  // Cannot lose digits, as the number was read with the 32-bit maximum as its limit.
  file.hScroll = static_cast<std::uint32_t>(*hScroll);
  // "time" has a meaning only with its kind; without one the number is read and dropped.
  if (!timeKind->empty()) {
    const auto kind = parseTimePositionKind(*timeKind);
    if (!kind) return found.noteFirstFieldError(u"file: an unknown timeKind");
    file.time = TimePosition{*kind, *time};
  }
  // The search settings come last, and their result decides the whole. On a fault the fields
  // filled above do not matter, because readViewStateJson returns a refusal and no descriptor.
  return readFind(faults, node, file.find);
}

// "source" and "history" are required; the others have fallbacks, for example a count of 1000 and
// monitoring switched on. The filter texts are stored as given, without a check of their syntax
// here.
bool readEvents(json::FieldFaults& faults, const JsonNode& node, EventLogViewState& events,
                json::FieldFaults& found) {
  if (!faults.pass(json::checkObjectMembers(node, kEventMembers, u"events"))) return false;
  const auto source = faults.take(json::requireTextMember(node, u"source", u"events", kMaxEventSource, true));
  const auto history = faults.take(json::requireTextMember(node, u"history", u"events", 16, true));
  const auto count = faults.take(json::memberWholeNumberUpTo(node, u"count", u"events", kMax32, 1000));
  const auto since = faults.take(json::readSignedMember(node, u"since", u"events", 0));
  const auto levels = faults.take(json::memberWholeNumberUpTo(node, u"levels", u"events", kMax32, 0));
  const auto providers = faults.take(json::readListMember(node, u"providers", u"events", kMaxProviders));
  const auto eventIds =
      faults.take(json::requireTextMember(node, u"eventIds", u"events", kMaxEventFilterText, false));
  const auto text =
      faults.take(json::requireTextMember(node, u"text", u"events", kMaxEventFilterText, false));
  const auto xpath =
      faults.take(json::requireTextMember(node, u"xpath", u"events", kMaxEventFilterText, false));
  const auto monitor = faults.take(json::readBoolMember(node, u"monitor", u"events", true));
  const auto paused = faults.take(json::readBoolMember(node, u"paused", u"events", false));
  const auto selected =
      faults.take(json::memberWholeNumberUpTo(node, u"selectedRecord", u"events", kMax64, kNoSelectedRecord));
  if (!allRead(source, history, count, since, levels, providers, eventIds, text, xpath, monitor, paused,
               selected))
    return false;

  // Parsed only to test it: the state keeps the text itself, and the parsed source is thrown away.
  if (!parseEventLogSourceText(*source)) return found.noteFirstFieldError(u"events: not an event source");
  const auto mode = parseHistoryMode(*history);
  if (!mode) return found.noteFirstFieldError(u"events: an unknown history");
  events.source = *source;
  // Count and start are stored whatever the mode is, including the fallbacks for missing ones.
  events.history = EventHistory{*mode, static_cast<std::uint32_t>(*count), *since};
  events.filter.levels = static_cast<std::uint32_t>(*levels);
  events.filter.eventIds = *eventIds;
  events.filter.text = *text;
  events.filter.xpath = *xpath;
  // Emptied first, so that the names read replace those already in the descriptor, and a missing
  // list means no providers.
  events.filter.providers.clear();
  if (*providers != nullptr) {
    for (const JsonNode& item : (*providers)->children) {
      // The list reader is given only a limit on the number of entries, so the kind, length and
      // characters of each one are checked here. The kind comes first because `text` is looked at
      // as a string's value.
      if (item.kind != JsonKind::String || item.text.empty() || item.text.size() > kMaxProviderName ||
          hasCharBelow32(item.text))
        return found.noteFirstFieldError(u"events: a bad provider name");
      events.filter.providers.push_back(item.text);
    }
  }
  events.monitor = *monitor;
  events.paused = *paused;
  // Otherwise the selection stays as it was in the descriptor passed in.
  if (*selected != kNoSelectedRecord) events.selectedRecord = *selected;
  return true;
}

// Compares keys exactly, case included. A plain search is enough, since the lists searched hold at
// most kMaxMetrics entries.
bool listsMetric(const std::vector<SavedMetric>& metrics, std::u16string_view key) {
  return std::any_of(metrics.begin(), metrics.end(), [&](const SavedMetric& m) { return m.key == key; });
}

// Serves both the view's own metrics and those of its origin; `context` tells them apart in the
// messages. A reader must be installed, because calling an empty std::function throws. readMetrics
// makes sure of it before either use.
bool readMetricList(json::FieldFaults& faults, const JsonNode& node, std::u16string_view context,
                    std::vector<SavedMetric>& out) {
  const auto list = faults.take(json::readListMember(node, u"metrics", context, kMaxMetrics));
  if (!list) return false;
  // A missing list is a fault here, but an empty one passes. readMetrics refuses an empty list for
  // the view itself, while an origin may have one.
  if (*list == nullptr) return faults.noteFirstFieldError(format(u"{}: no \"metrics\" list", context));
  const MetricDefinitionReader& reader = metricDefinitionReader();
  for (const JsonNode& item : (*list)->children) {
    Checked<SavedMetric> metric = reader(item);
    if (!metric) return faults.noteFirstFieldError(format(u"{}: {}", context, metric.problem()));
    // The key is the one the installed reader gave. Styles and hidden series refer to a metric by
    // its key, so two entries with one key could not be told apart.
    if (listsMetric(out, metric->key))
      return faults.noteFirstFieldError(format(u"{}: a metric listed twice", context));
    out.push_back(std::move(*metric));
  }
  return true;
}

// Reads one style and appends it to `styles`. `metrics` must already hold the list the style
// belongs to, since a style for a key outside it is refused.
bool readStyle(json::FieldFaults& faults, const JsonNode& item, std::u16string_view context,
               const std::vector<SavedMetric>& metrics, MetricStyles& styles) {
  if (!faults.pass(json::checkObjectMembers(item, kStyleMembers, context))) return false;
  const auto metric = faults.take(json::requireTextMember(item, u"metric", context, kMaxStyleMetric, true));
  const auto colour = faults.take(json::requireTextMember(item, u"color", context, kMaxColorText, false));
  const auto alias = faults.take(json::requireTextMember(item, u"alias", context, kMaxAlias, false));
  if (!allRead(metric, colour, alias)) return false;
  if (!listsMetric(metrics, *metric))
    return faults.noteFirstFieldError(format(u"{}: a style of a metric that is not there", context));
  // The colour starts unset and stays so when "color" is missing or empty; only a text that is
  // there has to parse.
  SavedSeriesStyle style{*metric, std::nullopt, *alias};
  if (!colour->empty()) {
    style.color = parseColour(*colour);
    if (!style.color)
      return faults.noteFirstFieldError(format(u"{}: \"{}\" is not a colour (#RRGGBB)", context, *colour));
  }
  if (hasCharBelow32(*alias))
    return faults.noteFirstFieldError(format(u"{}: an alias with a control character", context));
  styles.styles.push_back(std::move(style));
  return true;
}

// Reads the overlay flag and the styles, which stand side by side in the object of the view or of
// its origin. Both are optional: a missing flag reads as false.
bool readMetricStyles(json::FieldFaults& faults, const JsonNode& node, std::u16string_view context,
                      const std::vector<SavedMetric>& metrics, MetricStyles& styles) {
  const auto overlay = faults.take(json::readBoolMember(node, u"overlay", context, false));
  const auto list = faults.take(json::readListMember(node, u"styles", context, kMaxMetrics));
  if (!allRead(overlay, list)) return false;
  styles.overlay = *overlay;
  // The overlay flag is already stored at this point, so a view without styles still keeps it.
  if (*list == nullptr) return true;
  for (const JsonNode& item : (*list)->children)
    if (!readStyle(faults, item, context, metrics, styles)) return false;
  return true;
}

// Without an "origin" member the origin keeps its defaults, and reading succeeds.
bool readOrigin(json::FieldFaults& faults, const JsonNode& node, MetricsOrigin& origin,
                json::FieldFaults& found) {
  const auto member = faults.take(json::objectMember(node, u"origin", u"metrics", false));
  if (!member) return false;
  if (*member == nullptr) return true;
  const JsonNode& object = **member;
  if (!faults.pass(json::checkObjectMembers(object, kOriginMembers, u"origin"))) return false;
  const auto id = faults.take(json::requireTextMember(object, u"id", u"origin", kMaxOriginId, true));
  const auto builtin = faults.take(json::readBoolMember(object, u"builtin", u"origin", false));
  if (!allRead(id, builtin)) return false;
  if (hasCharBelow32(*id)) return found.noteFirstFieldError(u"origin: a bad id");
  origin.id = *id;
  origin.builtin = *builtin;
  // The metrics have to be read first, and && keeps that order and stops at a fault. The styles
  // are checked against the origin's own metrics, which may differ from those the view has now.
  return readMetricList(faults, object, u"origin", origin.metrics) &&
         readMetricStyles(faults, object, u"origin", origin.metrics, origin.styles);
}

// Refuses lists that do not fit together, but raises an interval that is too short. Optional marks
// such as cursor, range and selection are set only when their members are there.
bool readMetrics(json::FieldFaults& faults, const JsonNode& node, MetricsViewState& metrics,
                 json::FieldFaults& found) {
  if (!faults.pass(json::checkObjectMembers(node, kMetricsMembers, u"metrics"))) return false;
  const auto name = faults.take(json::requireTextMember(node, u"name", u"metrics", kMaxMetricsName, true));
  const auto interval =
      faults.take(json::memberWholeNumberUpTo(node, u"intervalMs", u"metrics", kMaxIntervalMs, 1000));
  if (!allRead(name, interval)) return false;
  if (hasCharBelow32(*name)) return found.noteFirstFieldError(u"metrics: a bad name");
  metrics.name = *name;
  // Too long an interval was refused while reading, but too short a one is raised: 20 becomes 100,
  // and 250 stays. A missing one is 1000.
  metrics.intervalMs = std::max(static_cast<std::int64_t>(*interval), kMinIntervalMs);

  // Has to come before readMetricList, which calls the reader without testing it.
  if (!metricDefinitionReader())
    return found.noteFirstFieldError(u"metrics: metric definitions cannot be read in this build");
  if (!readMetricList(faults, node, u"metrics", metrics.metrics) ||
      !readMetricStyles(faults, node, u"metrics", metrics.metrics, metrics.styles))
    return false;
  // The limit for "selected" below also relies on this: with no metrics, size() - 1 would wrap
  // round to the largest number.
  if (metrics.metrics.empty()) return found.noteFirstFieldError(u"metrics: no metrics");
  if (!readOrigin(faults, node, metrics.origin, found)) return false;

  const auto live = faults.take(json::readBoolMember(node, u"live", u"metrics", true));
  const auto end = faults.take(json::readSignedMember(node, u"end", u"metrics", 0));
  const auto span =
      faults.take(json::readSignedMember(node, u"span", u"metrics", MetricsViewState::kDefaultSpan));
  const auto fit = faults.take(json::readBoolMember(node, u"fit", u"metrics", false));
  if (!allRead(live, end, span, fit)) return false;
  // A missing span takes kDefaultSpan, so this catches a written zero or negative value.
  if (*span <= 0) return found.noteFirstFieldError(u"metrics: a bad span");
  metrics.live = *live;
  metrics.end = *end;
  metrics.span = *span;
  metrics.fit = *fit;

  // Presence is asked first because 0 is a valid cursor: a cursor at 0 and no cursor at all are
  // different states.
  if (JsonNode::member(node, u"cursor")) {
    const auto cursor = faults.take(json::readSignedMember(node, u"cursor", u"metrics", 0));
    if (!cursor) return false;
    metrics.cursor = *cursor;
  }
  const bool hasFrom = JsonNode::member(node, u"rangeFrom") != nullptr;
  const bool hasTo = JsonNode::member(node, u"rangeTo") != nullptr;
  // One end alone is refused rather than completed with the fallback 0, which would give a range
  // nobody chose.
  if (hasFrom != hasTo) return found.noteFirstFieldError(u"metrics: a range needs both ends");
  if (hasFrom) {
    const auto from = faults.take(json::readSignedMember(node, u"rangeFrom", u"metrics", 0));
    const auto to = faults.take(json::readSignedMember(node, u"rangeTo", u"metrics", 0));
    if (!allRead(from, to)) return false;
    // Equal ends pass: 500 to 500 is accepted, 500 to 499 is not.
    if (*to < *from) return found.noteFirstFieldError(u"metrics: a range that ends before it starts");
    metrics.range = std::pair(*from, *to);
  }
  if (JsonNode::member(node, u"selected")) {
    // The limit is the last index: with three metrics 0, 1 and 2 pass, and 3 is refused as out of
    // range.
    const auto selected = faults.take(
        json::memberWholeNumberUpTo(node, u"selected", u"metrics", metrics.metrics.size() - 1, 0));
    if (!selected) return false;
    metrics.selected = *selected;
  }
  // A missing list hides nothing. An entry must be the key of a metric in the view's own list;
  // keys found only in the origin do not count.
  const auto hidden = faults.take(json::readListMember(node, u"hidden", u"metrics", kMaxMetrics));
  if (!hidden) return false;
  if (*hidden != nullptr) {
    for (const JsonNode& item : (*hidden)->children) {
      if (item.kind != JsonKind::String || !listsMetric(metrics.metrics, item.text))
        return found.noteFirstFieldError(u"metrics: a hidden series that is not a metric of the view");
      metrics.hidden.push_back(item.text);
    }
  }
  return true;
}

}  // namespace

// Works on its own copy of the descriptor, so the readers can fill it step by step: on a fault the
// half-filled copy is dropped and the caller gets only the refusal.
Checked<ViewTransferDescriptor> readViewStateJson(const JsonNode& node, ViewTransferDescriptor descriptor) {
  json::FieldFaults faults;
  json::FieldFaults found;  // a fault of what the members say, which is the message when there is one
  bool read = true;
  switch (descriptor.kind) {
    case ViewKind::File:
      read = readFile(faults, node, descriptor.file, found);
      break;
    case ViewKind::EventLog:
      read = readEvents(faults, node, descriptor.events, found);
      break;
    case ViewKind::Metrics:
      read = readMetrics(faults, node, descriptor.metrics, found);
      break;
  }
  if (read) return descriptor;
  // At least one collector holds a message when `read` is false. A fault of meaning goes before
  // one from the member readers, which is the fallback here.
  return found.any() ? found.refusal() : faults.refusal();
}

}  // namespace qv
