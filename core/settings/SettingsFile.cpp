/*
 * Turns the text of a settings file into a Settings record. readSettings parses the text into a
 * key map once, then walks the key table: a row with its own read function handles itself, and
 * other rows go to readGroup, which picks the reader for that list or record. The readers share
 * the map, its optional problem list and the record being filled, so a reader can use what earlier
 * rows stored; the search lists get their length limits that way. Rows marked readLast follow in a
 * second pass, and layout migration runs on the filled record.
 */
#include "core/settings/SettingsFile.h"

#include <algorithm>
#include <limits>

#include "core/base/Format.h"
#include "core/settings/SettingValues.h"
#include "core/settings/SettingsCodecs.h"
#include "core/settings/SettingsKeyTable.h"
#include "core/settings/SettingsLayout.h"
#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

// 2^32 - 1, the highest alert rule id accepted from the file.
constexpr std::int64_t kMaxUInt32 = 4294967295;
// Read by a call of its own at the end of readLineModes, so this mode is kept with or without
// installed format keys.
constexpr std::string_view kWindowsEventModeKey = "windows-event";

// The fallback stands in for a missing key only; a key with an empty value returns the empty text.
// The calls below pass no fallback, so they treat missing and empty alike.
std::u16string textOr(const SettingsMap& map, std::string_view key, std::u16string fallback = {}) {
  auto text = readTextValue(map, key);
  return text ? std::move(*text) : std::move(fallback);
}

// A 20-digit text may exceed the 64-bit range and a time limit is signed: both are "no limit".
std::optional<std::int64_t> readTickLimit(const SettingsMap& map, std::string_view key) {
  const std::string* value = map.find(key);
  if (!value) return std::nullopt;
  const auto number = parseDigitsU64(*value);
  // Compared before the cast because a larger number has no signed counterpart:
  // 9223372036854775807 passes, 9223372036854775808 reads as no limit.
  if (!number || *number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return static_cast<std::int64_t>(*number);
}

// Gives a placement only when the file has both side edges and the rectangle is not empty, so
// callers replace the default as a whole or not at all. Left 100 with right 100, for instance, is
// refused.
std::optional<WindowPlacement> readPlacement(const SettingsMap& map, std::string_view prefix) {
  const std::string p(prefix);
  if (!hasSettingsKey(map, p + "left") || !hasSettingsKey(map, p + "right")) return std::nullopt;
  WindowPlacement placement;
  readRangedSetting(map, p + "left", placement.left, -kMaxPlacementEdge, kMaxPlacementEdge);
  readRangedSetting(map, p + "top", placement.top, -kMaxPlacementEdge, kMaxPlacementEdge);
  readRangedSetting(map, p + "right", placement.right, -kMaxPlacementEdge, kMaxPlacementEdge);
  readRangedSetting(map, p + "bottom", placement.bottom, -kMaxPlacementEdge, kMaxPlacementEdge);
  readBoolSetting(map, p + "maximized", placement.maximized);
  readRangedSetting(map, p + "dpi", placement.dpi, 48, 960);
  if (placement.left >= placement.right || placement.top >= placement.bottom) return std::nullopt;
  placement.valid = true;
  return placement;
}

// The match is exact and case-sensitive. Empty or unknown text gives nothing, which
// readMonitoredSources turns into Auto.
std::optional<SeriesMode> parseAutoOffValue(std::u16string_view text) {
  if (text == u"auto") return SeriesMode::Auto;
  if (text == u"on") return SeriesMode::On;
  if (text == u"off") return SeriesMode::Off;
  return std::nullopt;
}

// A missing path key ends the list, while an empty path only skips its entry: entry 2 is still
// read when entry 1 has an empty path. kMaxMonitoredSources limits the numbers tried, so skipped
// entries count too.
void readMonitoredSources(const SettingsMap& map, std::string_view listPrefix, Settings& s) {
  const auto& codecs = settingsCodecs();
  for (std::size_t i = 0; i < kMaxMonitoredSources; ++i) {
    const std::string prefix = settingsListKey(listPrefix, i, ".");
    const auto path = readTextValue(map, prefix + "path");
    if (!path) break;
    if (path->empty()) continue;
    MonitoredSource source;
    source.path = *path;
    readBoolSetting(map, prefix + "enabled", source.enabled);
    source.format = textOr(map, prefix + "format");
    // Each detail falls back on its own, so an unusable one does not cost the user the source: an
    // unknown encoding name becomes 0, an unknown poll mode a default RefreshMode.
    source.encoding = parseEncodingName(textOr(map, prefix + "encoding")).value_or(0);
    source.followOriginal = textOr(map, prefix + "rotation") == u"original";
    source.refresh = parsePollMode(textOr(map, prefix + "refresh")).value_or(RefreshMode{});
    source.series = parseAutoOffValue(textOr(map, prefix + "series")).value_or(SeriesMode::Auto);
    const std::u16string pattern = textOr(map, prefix + "seriesPattern");
    if (!pattern.empty()) {
      // canonicalNamePattern may be empty, so it is tested before the call. Without it the pattern
      // is kept as it stands in the file.
      source.seriesPattern = codecs.canonicalNamePattern ? codecs.canonicalNamePattern(pattern) : pattern;
    }
    if (const auto history = readRangedValue(map, prefix + "seriesHistory", 0, 50)) {
      source.seriesHistory = static_cast<std::uint32_t>(*history);
    }
    s.monitoredSources.push_back(std::move(source));
  }
}

void readLineModes(const SettingsMap& map, std::string_view listPrefix, Settings& s) {
  // Modes are appended below, so the list has to start empty.
  s.line.modes.clear();
  auto readMode = [&](std::string_view formatKey) {
    auto mode = readTextValue(map, std::string(listPrefix) + std::string(formatKey));
    if (mode && !mode->empty()) s.line.modes.emplace_back(asciiToUtf16(formatKey), std::move(*mode));
  };
  const auto& keys = settingsCodecs().builtinFormatKeys;
  if (keys.empty()) {
    // Without the format catalogue every mode on file is kept.
    for (auto it = map.values.lower_bound(listPrefix);
         it != map.values.end() && it->first.starts_with(listPrefix); ++it) {
      // lower_bound finds the first key not below the prefix, and the ordered map keeps keys with
      // one prefix together, so the loop covers just that run.
      const std::string_view formatKey = std::string_view(it->first).substr(listPrefix.size());
      // Left to the call after the loop; read here as well, it would be stored twice.
      if (formatKey != kWindowsEventModeKey) readMode(formatKey);
    }
  } else {
    for (const auto& key : keys) readMode(key);
  }
  readMode(kWindowsEventModeKey);
}

void readCustomTerminals(const SettingsMap& map, std::string_view listPrefix, Settings& s) {
  for (std::size_t i = 0; i < kMaxCustomTerminals; ++i) {
    const std::string prefix = settingsListKey(listPrefix, i, ".");
    CustomTerminalProfile profile;
    profile.name = textOr(map, prefix + "name");
    // textOr gives empty text for a missing name too, so either case ends the list. A named
    // profile that isValidShellProfile rejects is dropped, and reading goes on with the next
    // number.
    if (profile.name.empty()) break;
    profile.executable = textOr(map, prefix + "executable");
    profile.arguments = textOr(map, prefix + "arguments");
    readBoolSetting(map, prefix + "external", profile.external);
    if (isValidShellProfile(profile)) s.terminal.custom.push_back(std::move(profile));
  }
}

void readAlertRules(const SettingsMap& map, std::string_view listPrefix, Settings& s) {
  for (std::size_t i = 0; i < kMaxAlertRules; ++i) {
    const std::string prefix = settingsListKey(listPrefix, i, ".");
    // The pattern key marks an entry: without it the list ends, while a pattern that is present
    // but empty only drops that one rule below.
    if (!hasSettingsKey(map, prefix + "pattern")) break;
    AlertRule rule;
    readRangedSetting(map, prefix + "id", rule.id, 1, kMaxUInt32);
    readTextSetting(map, prefix + "name", rule.name);
    readTextSetting(map, prefix + "pattern", rule.pattern);
    readBoolSetting(map, prefix + "regex", rule.regex);
    readBoolSetting(map, prefix + "matchCase", rule.matchCase);
    readBoolSetting(map, prefix + "structured", rule.structured);
    readBoolSetting(map, prefix + "enabled", rule.enabled);
    readTextSetting(map, prefix + "path", rule.path);
    readRangedSetting(map, prefix + "trigger", rule.trigger, 0, 3);
    readRangedSetting(map, prefix + "intervalMs", rule.intervalMs, 100, 3600000);
    readRangedSetting(map, prefix + "actions", rule.actions, 0, 15);
    readRangedSetting(map, prefix + "detail", rule.detail, 0, 1);
    // Ids from the file start at 1, so a rule still holding 0 got no usable id and is dropped.
    if (rule.id != 0 && !rule.pattern.empty()) s.alertRules.push_back(std::move(rule));
  }
}

// The window's terms skip empty ones; the global list stops at the first.
void readSearchHistory(const SettingsMap& map, std::string_view listPrefix, Settings& s) {
  // historyLimit has its own row above this group in the key table, so it is already read; 0 keeps
  // no terms. Empty entries use up a number: with a limit of 3 and entry 1 empty, entries 0 and 2
  // remain.
  for (std::uint64_t i = 0; i < s.search.historyLimit; ++i) {
    auto text = readTextValue(map, settingsListKey(listPrefix, i));
    if (text && !text->empty()) s.search.history.push_back(std::move(*text));
  }
  readSettingsList(map, kGlobalSearchHistoryPrefix, s.search.globalHistory, s.search.historyLimit);
}

void readSearchSessions(const SettingsMap& map, std::string_view listPrefix, Settings& s) {
  const auto& codecs = settingsCodecs();
  for (std::uint64_t i = 0; i < s.search.sessions; ++i) {
    const std::string prefix = settingsListKey(listPrefix, i);
    KeptSearchRequest request;
    request.query = textOr(map, prefix + ".query");
    if (const std::string* definition = map.find(prefix + ".definition");
        definition && !definition->empty()) {
      // Unescaped before the check, because the check parses JSON and the stored value is in
      // escaped form.
      std::string json = unescapeSettingValue(*definition);
      // Skips this session only; later ones are still read.
      if (!codecs.isUsableSearchDefinition(json)) continue;
      request.definitionJson = std::move(json);
    }
    request.from = readTickLimit(map, prefix + ".from");
    request.to = readTickLimit(map, prefix + ".to");
    // Stored in seconds, kept in ticks. The range test comes first so that only a bounded number
    // is multiplied; 0 seconds leaves the limit unset.
    if (const auto last = readTickLimit(map, prefix + ".last");
        last && *last >= 1 && *last <= kMaxLastWindowSeconds) {
      request.last = *last * kTicksPerSecond;
    }
    readTextSetting(map, prefix + ".savedSearch", request.savedSearch);
    readRangedSetting(map, prefix + ".savedSearchVersion", request.savedSearchVersion, 0, 2147483647);
    if (textOr(map, prefix + ".requester") == u"ai") request.requester = SearchRequester::Ai;
    readTextSetting(map, prefix + ".description", request.description);
    // Only the length of the cut text is used, so the string is shortened in place.
    request.description.resize(cutToLength(request.description, kMaxSessionDescription).size());
    // A number without an entry reads as an empty request, so this test is also the end of the
    // list. It has to follow the reads of query, definition and time limits; placed earlier, it
    // would stop at a session that has only a time limit.
    if (request.query.empty() && !request.hasOptionalLimits() && !request.definitionJson) break;
    std::uint8_t scope = 0;
    // 8 is the withSubfolders bit, so a session without a flags key includes subfolders. The bits
    // add up: 11 = 1 + 2 + 8 means regex, match case and subfolders, but not structured.
    std::uint8_t flags = 8;
    readRangedSetting(map, prefix + ".scope", scope, 0, 3);
    readRangedSetting(map, prefix + ".flags", flags, 0, 15);
    request.scope = static_cast<SearchScope>(scope);
    request.regex = flags & 1;
    request.matchCase = flags & 2;
    request.structured = flags & 4;
    request.withSubfolders = flags & 8;
    readTextSetting(map, prefix + ".folder", request.folder);
    readTextSetting(map, prefix + ".source", request.source);
    s.search.sessionList.push_back(std::move(request));
  }
}

void readMetricWatches(const SettingsMap& map, std::string_view listPrefix, Settings& s) {
  const auto& codecs = settingsCodecs();
  for (std::size_t i = 0; i < kMaxMetricWatches; ++i) {
    const std::string* value = map.find(settingsListKey(listPrefix, i));
    if (!value) break;
    std::string json = unescapeSettingValue(*value);
    // Called without a test for an empty function, since installSettingsCodecs fills in a missing
    // check. A refused definition is skipped even when there is no list to report it to.
    if (const auto checked = codecs.checkMetricDefinition(json); !checked) {
      if (map.problems)
        map.problems->push_back(u"Ignored a metric of the METRICS panel: " + checked.problem());
      continue;
    }
    s.metrics.watches.push_back(MetricWatch{std::move(json)});
  }
}

// An allowing rule is used only under an id of its own kind: say so rather than allow nothing.
void noteUnusedRuleId(const SettingsMap& map, const StoredAiAccessRule& rule, const std::u16string& which,
                      std::u16string_view what) {
  // Deny rules are exempt. This function only reports; readAccessRules stores the rule either way.
  if (rule.deny || isAiAccessRuleId(rule.id) || !map.problems) return;
  map.problems->push_back(
      format(u"{} has the id \"{}\", not root- and a number - Varnek does not use it; add "
             u"{} again (Tools > AI Access Rules...)",
             which, rule.id, what));
}

// Fills one rule vector from two lists, file rules first and then journal rules, each with its own
// numbering and its own limit of kMaxAccessRules.
void readAccessRules(const SettingsMap& map, std::string_view countKey, Settings& s) {
  for (std::size_t i = 0; i < kMaxAccessRules; ++i) {
    auto text = readTextValue(map, settingsListKey(kFileAccessRulePrefix, i));
    if (!text) break;
    if (auto rule = parseAiAccessRuleText(*text)) {
      noteUnusedRuleId(map, *rule, format(u"An AI access rule (mcp.access.{})", i), u"the folder");
      s.mcp.accessRules.push_back(std::move(*rule));
      continue;
    }
    // Kept word for word instead of dropped, so an unreadable rule can be told from no rule at
    // all. The text is moved away here, and the message names the entry by its number.
    s.mcp.unreadAccessRules.push_back(std::move(*text));
    if (map.problems) {
      map.problems->push_back(
          format(u"An AI access rule (mcp.access.{}) could not be read - AI clients read nothing "
                 u"from disk until the rules are reviewed (Tools > AI Access Rules...)",
                 i));
    }
  }
  for (std::size_t i = 0; i < kMaxAccessRules; ++i) {
    auto text = readTextValue(map, settingsListKey(kEventLogAccessRulePrefix, i));
    if (!text) break;
    if (auto rule = parseEventLogAccessRuleText(*text)) {
      noteUnusedRuleId(map, *rule,
                       format(u"An AI access rule for the systemd journal (mcp.eventLogAccess.{})", i),
                       u"the channel");
      s.mcp.accessRules.push_back(std::move(*rule));
      continue;
    }
    s.mcp.unreadEventLogAccessRules.push_back(std::move(*text));
    if (map.problems) {
      map.problems->push_back(format(
          u"An AI access rule for the systemd journal (mcp.eventLogAccess.{}) could not be read - AI clients "
          u"read no event log by rule until the rules are reviewed (Tools > AI Access Rules...)",
          i));
    }
  }
  // Roots of the older form are read only from a file that has no access rules at all.
  if (hasSettingsKey(map, countKey) || hasSettingsKey(map, settingsListKey(kFileAccessRulePrefix, 0))) return;
  for (std::size_t i = 0; i < kMaxLegacyRoots; ++i) {
    auto text = readTextValue(map, settingsListKey("mcp.root.", i));
    if (!text) break;
    // Set before the root is parsed, so it is true even when no root yields a rule.
    s.mcp.legacyRootsRead = true;
    if (auto rule = parseLegacyAccessRoot(*text)) s.mcp.accessRules.push_back(std::move(*rule));
  }
}

void readFavoriteFormats(const SettingsMap& map, std::string_view listPrefix, Settings& s) {
  std::vector<std::u16string> favorites;
  for (std::size_t i = 0; i < kMaxFavoriteFormats; ++i) {
    auto text = readTextValue(map, settingsListKey(listPrefix, i));
    if (!text) break;
    favorites.push_back(std::move(*text));
  }
  s.favoriteFormats = normalizeFavoriteFormats(favorites);
}

// key.fileKey is the prefix that the reader extends, except for AccessRules, where it is a whole
// key whose presence shows that the file has rules of the present form.
void readGroup(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  switch (key.group) {
    case SettingsKeyGroup::None:
    case SettingsKeyGroup::Layout:  // read before every other key
      return;
    case SettingsKeyGroup::MonitoredSources:
      return readMonitoredSources(map, key.fileKey, s);
    case SettingsKeyGroup::LineModes:
      return readLineModes(map, key.fileKey, s);
    case SettingsKeyGroup::CustomTerminals:
      return readCustomTerminals(map, key.fileKey, s);
    case SettingsKeyGroup::SearchHistory:
      return readSearchHistory(map, key.fileKey, s);
    case SettingsKeyGroup::AlertRules:
      return readAlertRules(map, key.fileKey, s);
    case SettingsKeyGroup::FavoriteFolders:
      return readSettingsList(map, key.fileKey, s.favoriteFolders, kMaxFavoriteFolders);
    case SettingsKeyGroup::SearchSessions:
      return readSearchSessions(map, key.fileKey, s);
    case SettingsKeyGroup::MetricWatches:
      return readMetricWatches(map, key.fileKey, s);
    case SettingsKeyGroup::FavoriteFormats:
      return readFavoriteFormats(map, key.fileKey, s);
    case SettingsKeyGroup::AccessRules:
      return readAccessRules(map, key.fileKey, s);
    case SettingsKeyGroup::PickerPlacement:
      // The default placement stays when the file has no complete one.
      if (auto placement = readPlacement(map, key.fileKey)) s.metrics.pickerPlacement = *placement;
      return;
    case SettingsKeyGroup::WindowPlacement:
      if (auto placement = readPlacement(map, key.fileKey)) s.window.placement = *placement;
      return;
  }
}

void readKey(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  // A missing read function is the mark of a group row.
  if (key.read) {
    key.read(map, key, s);
  } else {
    readGroup(map, key, s);
  }
}

}  // namespace

// Duplicates are found by canonical form, so two spellings of one format count once and the first
// keeps its place. Without an installed canonicalFormatId the texts are compared as they stand:
// "a", "", "a", "b" gives "a", "b".
std::vector<std::u16string> normalizeFavoriteFormats(const std::vector<std::u16string>& texts) {
  const auto& canonical = settingsCodecs().canonicalFormatId;
  std::vector<std::u16string> result;
  for (const auto& text : texts) {
    // Counts the ids kept, so dropped texts do not use up places.
    if (result.size() >= kMaxFavoriteFormats) break;
    std::optional<std::u16string> id = canonical ? canonical(text) : std::optional<std::u16string>(text);
    if (!id || id->empty()) continue;
    if (std::find(result.begin(), result.end(), *id) == result.end()) result.push_back(std::move(*id));
  }
  return result;
}

Settings readSettings(std::string_view text, SettingsProblems* problems) {
  Settings s;
  const SettingsMap map = parseSettingsText(text, problems);
  // Needed only after the rows, because migrateSettingsLayout works on the filled record; run
  // earlier, its changes could be overwritten by a row.
  const std::int64_t layout = readSettingsLayout(map);
  const auto keys = settingsKeyTable();
  // Table order matters: search.historyLimit and search.sessions must be stored before the lists
  // they limit.
  for (const SettingsKey& key : keys) {
    if (!key.readLast) readKey(map, key, s);
  }
  for (const SettingsKey& key : keys) {
    if (key.readLast) readKey(map, key, s);
  }
  migrateSettingsLayout(map, layout, s);
  return s;
}

}  // namespace qv
