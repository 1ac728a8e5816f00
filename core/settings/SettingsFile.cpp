#include "core/settings/SettingsFile.h"

#include <algorithm>
#include <limits>
#include <span>

#include "core/base/Format.h"
#include "core/settings/McpDisplayName.h"
#include "core/settings/SettingValues.h"
#include "core/settings/SettingsCodecs.h"
#include "core/text/DisplayText.h"
#include "core/text/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

constexpr std::int64_t kMaxSchema = 1000;
constexpr std::size_t kMaxMonitoredSources = 500;
constexpr std::size_t kMaxCustomTerminals = 8;
constexpr std::size_t kMaxAlertRules = 1000;
constexpr std::uint64_t kMaxFavoriteFolders = 1000;
constexpr std::size_t kMaxMetricWatches = 64;
constexpr std::size_t kMaxAccessRules = 1024;
constexpr std::size_t kMaxLegacyRoots = 32;
constexpr std::int64_t kMaxPlacementEdge = 100000;
constexpr std::int64_t kMaxLastWindowSeconds = 34560000;  // 400 days
constexpr std::size_t kMaxSessionDescription = 200;
constexpr std::int64_t kMaxUInt32 = 4294967295;
// Shared with the registry so a value one accepts the other keeps (see SettingsRegistry.cpp).
constexpr std::int64_t kMinPollMs = 50;
constexpr std::int64_t kMaxAutoIndexBytes = 1099511627776;  // 1,048,576 MB
constexpr std::int64_t kMinFontSizeTenths = 60;
constexpr std::int64_t kMaxFontSizeTenths = 480;
constexpr std::int64_t kMinHistoryRecords = 100;

constexpr std::string_view kWindowsEventModeKey = "windows-event";

std::string indexed(std::string_view prefix, std::size_t index, std::string_view suffix = {}) {
  std::string key(prefix);
  key += std::to_string(index);
  key += suffix;
  return key;
}

std::u16string textOr(const SettingsMap& map, std::string_view key, std::u16string fallback = {}) {
  auto text = readTextValue(map, key);
  return text ? std::move(*text) : std::move(fallback);
}

void readTenths(const SettingsMap& map, std::string_view key, float& field, std::int64_t low,
                std::int64_t high) {
  if (const auto tenths = readRangedValue(map, key, low, high)) field = static_cast<float>(*tenths) / 10.0f;
}

// A 20-digit text may exceed the 64-bit range and a time limit is signed: both are "no limit".
std::optional<std::int64_t> readTickLimit(const SettingsMap& map, std::string_view key) {
  const std::string* value = map.find(key);
  if (!value) return std::nullopt;
  const auto number = parseDigitsU64(*value);
  if (!number || *number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  return static_cast<std::int64_t>(*number);
}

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

std::optional<SeriesMode> parseAutoOffValue(std::u16string_view text) {
  if (text == u"auto") return SeriesMode::Auto;
  if (text == u"on") return SeriesMode::On;
  if (text == u"off") return SeriesMode::Off;
  return std::nullopt;
}

void readMonitoredSources(const SettingsMap& map, Settings& s) {
  const auto& codecs = settingsCodecs();
  for (std::size_t i = 0; i < kMaxMonitoredSources; ++i) {
    const std::string prefix = indexed("monitor.source.", i, ".");
    const auto path = readTextValue(map, prefix + "path");
    if (!path) break;
    if (path->empty()) continue;
    MonitoredSource source;
    source.path = *path;
    readBoolSetting(map, prefix + "enabled", source.enabled);
    source.format = textOr(map, prefix + "format");
    source.encoding = parseEncodingName(textOr(map, prefix + "encoding")).value_or(0);
    source.followOriginal = textOr(map, prefix + "rotation") == u"original";
    source.refresh = parsePollMode(textOr(map, prefix + "refresh")).value_or(RefreshMode{});
    source.series = parseAutoOffValue(textOr(map, prefix + "series")).value_or(SeriesMode::Auto);
    const std::u16string pattern = textOr(map, prefix + "seriesPattern");
    if (!pattern.empty()) {
      source.seriesPattern = codecs.canonicalNamePattern ? codecs.canonicalNamePattern(pattern) : pattern;
    }
    if (const auto history = readRangedValue(map, prefix + "seriesHistory", 0, 50)) {
      source.seriesHistory = static_cast<std::uint32_t>(*history);
    }
    s.monitoredSources.push_back(std::move(source));
  }
}

void readLineModes(const SettingsMap& map, Settings& s) {
  s.line.modes.clear();
  auto readMode = [&](std::string_view formatKey) {
    auto mode = readTextValue(map, std::string("line.mode.") + std::string(formatKey));
    if (mode && !mode->empty()) s.line.modes.emplace_back(asciiToUtf16(formatKey), std::move(*mode));
  };
  const auto& keys = settingsCodecs().builtinFormatKeys;
  if (keys.empty()) {
    // Without the format catalogue every mode on file is kept.
    constexpr std::string_view kPrefix = "line.mode.";
    for (auto it = map.values.lower_bound(kPrefix); it != map.values.end() && it->first.starts_with(kPrefix);
         ++it) {
      const std::string_view formatKey = std::string_view(it->first).substr(kPrefix.size());
      if (formatKey != kWindowsEventModeKey) readMode(formatKey);
    }
  } else {
    for (const auto& key : keys) readMode(key);
  }
  readMode(kWindowsEventModeKey);
}

void readCustomTerminals(const SettingsMap& map, Settings& s) {
  for (std::size_t i = 0; i < kMaxCustomTerminals; ++i) {
    const std::string prefix = indexed("terminal.custom.", i, ".");
    TerminalProfile profile;
    profile.name = textOr(map, prefix + "name");
    if (profile.name.empty()) break;
    profile.executable = textOr(map, prefix + "executable");
    profile.arguments = textOr(map, prefix + "arguments");
    readBoolSetting(map, prefix + "external", profile.external);
    if (isValidCustomTerminal(profile)) s.terminal.custom.push_back(std::move(profile));
  }
}

void readAlertRules(const SettingsMap& map, Settings& s) {
  for (std::size_t i = 0; i < kMaxAlertRules; ++i) {
    const std::string prefix = indexed("alert.", i, ".");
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
    if (rule.id != 0 && !rule.pattern.empty()) s.alertRules.push_back(std::move(rule));
  }
}

void readSearchHistory(const SettingsMap& map, Settings& s) {
  for (std::uint64_t i = 0; i < s.search.historyLimit; ++i) {
    auto text = readTextValue(map, indexed("search.history.", i));
    if (text && !text->empty()) s.search.history.push_back(std::move(*text));
  }
}

void readSearchSessions(const SettingsMap& map, Settings& s) {
  const auto& codecs = settingsCodecs();
  for (std::uint64_t i = 0; i < s.search.sessions; ++i) {
    const std::string prefix = indexed("search.session.", i);
    SearchRequest request;
    request.query = textOr(map, prefix + ".query");
    if (const std::string* definition = map.find(prefix + ".definition");
        definition && !definition->empty()) {
      std::string json = unescapeSettingValue(*definition);
      if (codecs.isUsableSearchDefinition && !codecs.isUsableSearchDefinition(json)) continue;
      request.definitionJson = std::move(json);
    }
    request.from = readTickLimit(map, prefix + ".from");
    request.to = readTickLimit(map, prefix + ".to");
    if (const auto last = readTickLimit(map, prefix + ".last");
        last && *last >= 1 && *last <= kMaxLastWindowSeconds) {
      request.last = *last * kTicksPerSecond;
    }
    readTextSetting(map, prefix + ".savedSearch", request.savedSearch);
    readRangedSetting(map, prefix + ".savedSearchVersion", request.savedSearchVersion, 0, 2147483647);
    if (textOr(map, prefix + ".requester") == u"ai") request.requester = SearchRequester::Ai;
    readTextSetting(map, prefix + ".description", request.description);
    request.description.resize(cutToLength(request.description, kMaxSessionDescription).size());
    if (request.query.empty() && !request.hasOptionalLimits() && !request.definitionJson) break;
    std::uint8_t scope = 0;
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

void readMetricWatches(const SettingsMap& map, Settings& s) {
  const auto& codecs = settingsCodecs();
  for (std::size_t i = 0; i < kMaxMetricWatches; ++i) {
    const std::string* value = map.find(indexed("metrics.watch.", i));
    if (!value) break;
    std::string json = unescapeSettingValue(*value);
    if (codecs.checkMetricDefinition) {
      if (auto message = codecs.checkMetricDefinition(json)) {
        if (map.problems) map.problems->push_back(u"Ignored a metric of the METRICS panel: " + *message);
        continue;
      }
    }
    s.metrics.watches.push_back(MetricWatch{std::move(json)});
  }
}

void readMetricChoice(const SettingsMap& map, std::string_view key, std::uint32_t& field,
                      std::span<const std::uint32_t> allowed, std::uint32_t fallback) {
  const auto value = readRangedValue(map, key, allowed.front(), allowed.back());
  if (!value) return;
  field = std::find(allowed.begin(), allowed.end(), *value) != allowed.end()
              ? static_cast<std::uint32_t>(*value)
              : fallback;
}

void readAccessRules(const SettingsMap& map, Settings& s) {
  for (std::size_t i = 0; i < kMaxAccessRules; ++i) {
    auto text = readTextValue(map, indexed("mcp.access.", i));
    if (!text) break;
    if (auto rule = parseAiAccessRuleText(*text)) {
      s.mcp.accessRules.push_back(std::move(*rule));
      continue;
    }
    s.mcp.unreadAccessRules.push_back(std::move(*text));
    if (map.problems) {
      map.problems->push_back(
          format(u"An AI access rule (mcp.access.{}) could not be read - AI clients read nothing "
                 u"from disk until the rules are reviewed (Tools > AI Access Rules...)",
                 i));
    }
  }
  for (std::size_t i = 0; i < kMaxAccessRules; ++i) {
    auto text = readTextValue(map, indexed("mcp.eventLogAccess.", i));
    if (!text) break;
    if (auto rule = parseEventLogAccessRuleText(*text)) {
      s.mcp.accessRules.push_back(std::move(*rule));
      continue;
    }
    s.mcp.unreadEventLogAccessRules.push_back(std::move(*text));
    if (map.problems) {
      map.problems->push_back(format(
          u"An AI access rule for Windows Event Logs (mcp.eventLogAccess.{}) could not be read - AI clients "
          u"read no event log by rule until the rules are reviewed (Tools > AI Access Rules...)",
          i));
    }
  }
  if (hasSettingsKey(map, "mcp.accessRules") || hasSettingsKey(map, "mcp.access.0")) return;
  for (std::size_t i = 0; i < kMaxLegacyRoots; ++i) {
    auto text = readTextValue(map, indexed("mcp.root.", i));
    if (!text) break;
    s.mcp.legacyRootsRead = true;
    if (auto rule = parseLegacyAccessRoot(*text)) s.mcp.accessRules.push_back(std::move(*rule));
  }
}

void readCounterNames(const SettingsMap& map, Settings& s) {
  const auto text = readTextValue(map, "metrics.counterNames");
  if (!text) return;
  std::u16string lower = *text;
  for (auto& c : lower) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  constexpr std::u16string_view kNames[] = {u"system", u"english", u"both"};
  for (std::uint8_t i = 0; i < std::size(kNames); ++i) {
    if (lower == kNames[i]) {
      s.metrics.counterNames = i;
      return;
    }
  }
  if (map.problems)
    map.problems->push_back(u"Ignored metrics.counterNames \"" + *text + u"\" (system, english or both)");
}

void readDisplayName(const SettingsMap& map, Settings& s) {
  const auto text = readTextValue(map, "mcp.displayName");
  if (!text) return;
  if (auto reason = mcp::checkDisplayName(*text)) {
    if (map.problems) map.problems->push_back(u"mcp.displayName: " + *reason);
    return;
  }
  s.mcp.displayName = mcp::trimDisplayName(*text);
}

std::int64_t readSchema(const SettingsMap& map) {
  const std::int64_t schema = readRangedValue(map, "schema", 1, kMaxSchema).value_or(1);
  if (schema > kSettingsLayoutVersion && map.problems) {
    map.problems->push_back(u"Settings were written by a newer Varnek; unknown options are ignored");
  }
  return schema;
}

void readGeneral(const SettingsMap& map, Settings& s, std::int64_t schema) {
  readBoolSetting(map, "general.singleInstance", s.general.singleInstance);
  readBoolSetting(map, "general.restoreWindow", s.general.restoreWindow);
  readBoolSetting(map, "general.restoreWorkspace", s.general.restoreWorkspace);
  readRangedSetting(map, "general.closeAction", s.general.closeAction, 0, 2);
  readRangedSetting(map, "general.linkedWindowsOnExit", s.general.linkedWindowsOnExit, 0, 2);
  readRangedSetting(map, "linked.content", s.linked.content, 0, 2);
  readBoolSetting(map, "linked.copyViewState", s.linked.copyViewState);
  readBoolSetting(map, "tray.minimize", s.general.minimizeToTray);
  readBoolSetting(map, "tray.always", s.general.trayIcon);
  if (schema < 2) {
    // Older files kept the close-to-tray choice in its own switch.
    bool closeToTray = false;
    readBoolSetting(map, "tray.close", closeToTray);
    s.general.closeAction = closeToTray ? 1 : 0;
  }
}

void readViewAndLine(const SettingsMap& map, Settings& s, std::int64_t schema) {
  readBoolSetting(map, "view.lineNumbers", s.viewer.lineNumbers);
  readBoolSetting(map, "view.observationTime", s.viewer.observationTime);
  readBoolSetting(map, "view.followOnOpen", s.viewer.followOnOpen);
  readBoolSetting(map, "view.highlightCurrentLine", s.viewer.highlightCurrentLine);
  readBoolSetting(map, "view.wordWrap", s.viewer.wordWrap);
  readBoolSetting(map, "line.wrap", s.line.wrap);
  readRangedSetting(map, "line.layout", s.line.layout, 0, 2);
  readRangedSetting(map, "line.splitRatio", s.line.splitRatio, 200, 800);
  readBoolSetting(map, "line.colorize", s.line.colorize);
  if (schema < 3) s.line.wrap = true;
  readLineModes(map, s);
  readBoolSetting(map, "view.newLinesWhenPaused", s.viewer.newLinesWhenPaused);
  readRangedSetting(map, "view.tabWidth", s.viewer.tabWidth, 1, 16);
  readRangedSetting(map, "view.liveFrameRate", s.viewer.liveFrameRate, 10, 60);
  if (auto name = readTextValue(map, "view.encoding")) {
    if (auto encoding = parseEncodingName(*name)) s.viewer.encoding = *encoding;
  }
  readTextSetting(map, "view.fontFamily", s.appearance.fontFamily);
  readTenths(map, "view.fontSizeTenths", s.appearance.fontSize, kMinFontSizeTenths, kMaxFontSizeTenths);
  readRangedSetting(map, "view.theme", s.appearance.theme, 0, 2);
  readRangedSetting(map, "terminal.profile", s.terminal.profile, 0, 3);
  readRangedSetting(map, "terminal.scrollback", s.terminal.scrollback, 1000, 100000);
  readCustomTerminals(map, s);
  readTenths(map, "view.lineSpacingTenths", s.appearance.lineSpacing, 8, 30);
}

void readMonitoringAndSearch(const SettingsMap& map, Settings& s) {
  readRangedSetting(map, "monitor.pollMs", s.monitoring.pollInterval, kMinPollMs, 60000);
  readRangedSetting(map, "monitor.pollHiddenMs", s.monitoring.pollIntervalHidden, 100, 600000);
  readRangedSetting(map, "index.autoMaxBytes", s.index.autoMaxBytes, 0, kMaxAutoIndexBytes);
  if (textOr(map, "monitor.rotation") == u"original") s.rotation.policy = 1;
  readRangedSetting(map, "monitor.retainedRotated", s.rotation.retainedFiles, 1, 50);
  readBoolSetting(map, "monitor.seriesFollow", s.rotation.followDatedNames);
  readRangedSetting(map, "monitor.seriesHistory", s.rotation.seriesHistory, 0, 50);
  readBoolSetting(map, "search.matchCase", s.search.matchCase);
  readBoolSetting(map, "search.regex", s.search.regex);
  readBoolSetting(map, "search.wrap", s.search.wrap);
  readRangedSetting(map, "search.historyLimit", s.search.historyLimit, 0, 200);
  readSearchHistory(map, s);
}

void readAlertsEvidenceAndPrivacy(const SettingsMap& map, Settings& s) {
  readRangedSetting(map, "alerts.historyInMemory", s.alerts.historyInMemory, 1, 10000);
  readBoolSetting(map, "alerts.persist", s.alerts.history);
  readRangedSetting(map, "alerts.preview", s.alerts.historyPreview, 0, 2);
  readRangedSetting(map, "alerts.historyMaxRecords", s.alerts.historyMaxRecords, kMinHistoryRecords, 1000000);
  readRangedSetting(map, "alerts.historyMaxAgeDays", s.alerts.historyMaxAgeDays, 1, 3650);
  readBoolSetting(map, "alerts.notificationText", s.alerts.notificationText);
  readBoolSetting(map, "alerts.definitionsMigrated", s.alerts.definitionsMigrated);
  readRangedSetting(map, "alerts.incidentMaxCount", s.alerts.incidentMaxCount, 10, 100000);
  readRangedSetting(map, "alerts.incidentMaxAgeDays", s.alerts.incidentMaxAgeDays, 1, 3650);
  readRangedSetting(map, "alerts.incidentMaxMB", s.alerts.incidentMaxMB, 16, 65536);
  readRangedSetting(map, "evidence.maxStoreMB", s.evidence.maxStoreMB, 16, 1048576);
  readRangedSetting(map, "evidence.maxPackageMB", s.evidence.maxPackageMB, 1, 4000);
  readRangedSetting(map, "evidence.maxFullFileMB", s.evidence.maxFullFileMB, 1, 4000);
  readRangedSetting(map, "evidence.minFreeMB", s.evidence.minFreeMB, 0, 1048576);
  readRangedSetting(map, "evidence.warnPercent", s.evidence.warnPercent, 50, 100);
  readAlertRules(map, s);
  if (auto delimiter = readTextValue(map, "format.customDelimiter"); delimiter && delimiter->size() == 1) {
    s.format.customDelimiter = delimiter->front();
  }
  readBoolSetting(map, "format.customHeader", s.format.customHeader);
  readTextSetting(map, "format.customPattern", s.format.customPattern);
  readRangedSetting(map, "export.encoding", s.exports.encoding, 0, 2);
  readRangedSetting(map, "export.lineEndings", s.exports.lineEndings, 0, 2);
  readRangedSetting(map, "cleanup.evidenceCopies", s.cleanup.evidenceCopies, 0, 3);
  readBoolSetting(map, "privacy.searchHistory", s.privacy.searchHistory);
  readBoolSetting(map, "privacy.jobHistory", s.privacy.jobHistory);
  readBoolSetting(map, "privacy.recentFiles", s.privacy.recentFiles);
  readBoolSetting(map, "privacy.recentFolders", s.privacy.recentFolders);
  readRangedSetting(map, "history.recentFilesLimit", s.privacy.recentFilesLimit, 1, 500);
  readRangedSetting(map, "history.recentFoldersLimit", s.privacy.recentFoldersLimit, 1, 500);
  readSettingsList(map, "favorite.", s.favoriteFolders, kMaxFavoriteFolders);
}

void readExplorerAndSessions(const SettingsMap& map, Settings& s) {
  readBoolSetting(map, "explorer.visible", s.explorer.visible);
  readBoolSetting(map, "explorer.collapsed", s.explorer.collapsed);
  readRangedSetting(map, "explorer.width", s.explorer.width, 120, 2000);
  readBoolSetting(map, "explorer.rememberFolder", s.explorer.rememberFolder);
  readTextSetting(map, "explorer.lastFolder", s.explorer.lastFolder);
  readBoolSetting(map, "explorer.showHidden", s.explorer.showHidden);
  readTextSetting(map, "explorer.filter", s.explorer.filter);
  readBoolSetting(map, "explorer.subfolders", s.explorer.searchSubfolders);
  readRangedSetting(map, "explorer.workers", s.explorer.workers, 0, 16);
  readRangedSetting(map, "explorer.treeShare", s.explorer.treeShare, 100, 900);
  readRangedSetting(map, "explorer.sortColumn", s.explorer.sortColumn, 0, 2);
  readBoolSetting(map, "explorer.sortDescending", s.explorer.sortDescending);
  readBoolSetting(map, "explorer.followActive", s.explorer.followActive);
  readSettingsList(map, "search.globalHistory.", s.search.globalHistory, s.search.historyLimit);
  readRangedSetting(map, "search.sessions", s.search.sessions, 1, 50);
  readBoolSetting(map, "search.interactiveSpeed", s.search.interactiveSpeed);
  readSearchSessions(map, s);
}

void readShellLogWindowAndMcp(const SettingsMap& map, Settings& s) {
  readBoolSetting(map, "shell.jumpList", s.shell.jumpList);
  readBoolSetting(map, "shell.jumpRecentFiles", s.shell.jumpRecentFiles);
  readBoolSetting(map, "shell.jumpRecentFolders", s.shell.jumpRecentFolders);
  readBoolSetting(map, "shell.jumpFavorites", s.shell.jumpFavorites);
  readBoolSetting(map, "shell.portableIntegration", s.shell.portableIntegration);
  readRangedSetting(map, "log.level", s.log.level, 0, 4);
  readBoolSetting(map, "log.includePaths", s.log.includePaths);
  readRangedSetting(map, "log.maxFileKB", s.log.maxFileKB, 64, 65536);
  readRangedSetting(map, "log.maxFiles", s.log.maxFiles, 1, 50);
  readRangedSetting(map, "log.maxDays", s.log.maxDays, 1, 365);
  readTextSetting(map, "output.channel", s.output.channel);
  readBoolSetting(map, "output.showDebug", s.output.showDebug);
  readBoolSetting(map, "window.inspector", s.window.inspector);
  readBoolSetting(map, "window.inspectorCollapsed", s.window.inspectorCollapsed);
  readRangedSetting(map, "window.inspectorSections", s.window.inspectorSections, 0, kMaxUInt32);
  readBoolSetting(map, "bottomPanel.visible", s.bottomPanel.visible);
  readRangedSetting(map, "bottomPanel.height", s.bottomPanel.height, 60, 4000);
  readBoolSetting(map, "bottomPanel.collapsed", s.bottomPanel.collapsed);
  readTextSetting(map, "bottomPanel.tab", s.bottomPanel.tab);
  readMetricWatches(map, s);
  constexpr std::uint32_t kIntervals[] = {1, 2, 5, 10, 30};
  constexpr std::uint32_t kRetentions[] = {5, 15, 30, 60};
  readMetricChoice(map, "metrics.interval", s.metrics.interval, kIntervals, 1);
  readMetricChoice(map, "metrics.retention", s.metrics.retention, kRetentions, 15);
  readBoolSetting(map, "mcp.allowWindow", s.mcp.allowWindow);
  readBoolSetting(map, "mcp.allowFormatSave", s.mcp.allowFormatSave);
  readBoolSetting(map, "mcp.allowSearchSave", s.mcp.allowSearchSave);
  readBoolSetting(map, "mcp.allowAlertManage", s.mcp.allowAlertManage);
  readBoolSetting(map, "mcp.allowEvidenceSave", s.mcp.allowEvidenceSave);
  readBoolSetting(map, "mcp.trace.record", s.mcp.traceRecord);
  readBoolSetting(map, "mcp.trace.memoryOnly", s.mcp.traceMemoryOnly);
  readBoolSetting(map, "mcp.trace.embedInEvidence", s.mcp.traceEmbedInEvidence);
  readDisplayName(map, s);
  readBoolSetting(map, "mcp.exposeComputerName", s.mcp.exposeComputerName);
  readBoolSetting(map, "mcp.exposeUserName", s.mcp.exposeUserName);
  readBoolSetting(map, "mcp.exposeUserDomain", s.mcp.exposeUserDomain);
  readBoolSetting(map, "mcp.http.enabled", s.mcp.httpEnabled);
  s.mcp.httpBind = textOr(map, "mcp.http.bind") == u"network" ? 1 : 0;
  readRangedSetting(map, "mcp.http.port", s.mcp.httpPort, 1024, 65535);
  std::vector<std::u16string> favorites;
  for (std::size_t i = 0; i < kMaxFavoriteFormats; ++i) {
    auto text = readTextValue(map, indexed("formats.favorite.", i));
    if (!text) break;
    favorites.push_back(std::move(*text));
  }
  s.favoriteFormats = normalizeFavoriteFormats(favorites);
}

void readRulesAndPlacements(const SettingsMap& map, Settings& s) {
  readAccessRules(map, s);
  readCounterNames(map, s);
  if (auto placement = readPlacement(map, "metrics.picker.")) s.metrics.pickerPlacement = *placement;
  readRangedSetting(map, "window.inspectorWidth", s.window.inspectorWidth, 120, 2000);
  readBoolSetting(map, "window.toolbar", s.window.toolbar);
  readTextSetting(map, "window.settingsPage", s.window.settingsPage);
  if (auto placement = readPlacement(map, "window.")) s.window.placement = *placement;
}

}  // namespace

std::vector<std::u16string> normalizeFavoriteFormats(const std::vector<std::u16string>& texts) {
  const auto& canonical = settingsCodecs().canonicalFormatId;
  std::vector<std::u16string> result;
  for (const auto& text : texts) {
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
  // A file without settings has nothing to migrate: it reads as the defaults, not as layout 1.
  const std::int64_t schema = map.values.empty() ? kSettingsLayoutVersion : readSchema(map);
  readGeneral(map, s, schema);
  readMonitoredSources(map, s);
  readViewAndLine(map, s, schema);
  readMonitoringAndSearch(map, s);
  readAlertsEvidenceAndPrivacy(map, s);
  readExplorerAndSessions(map, s);
  readShellLogWindowAndMcp(map, s);
  readRulesAndPlacements(map, s);
  return s;
}

}  // namespace qv
