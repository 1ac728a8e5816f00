#include "core/settings/SettingsText.h"

#include <algorithm>

#include "core/settings/SettingValues.h"
#include "core/settings/SettingsCodecs.h"
#include "core/settings/SettingsMap.h"
#include "core/text/DisplayText.h"
#include "core/text/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

constexpr std::size_t kMaxWrittenTerminals = 8;
constexpr std::size_t kMaxWrittenWatches = 64;
constexpr std::size_t kMaxWrittenFavoriteFormats = 16;
constexpr std::size_t kMaxWrittenDescription = 200;

class LineWriter {
 public:
  explicit LineWriter(std::string& out) : out_(out) {}

  void raw(std::string_view key, std::string_view value) {
    out_ += key;
    out_ += '=';
    out_ += value;
    out_ += '\n';
  }
  void flag(std::string_view key, bool on) { raw(key, on ? "1" : "0"); }
  template <typename Number>
  void number(std::string_view key, Number value) {
    raw(key, std::to_string(value));
  }
  void text(std::string_view key, std::u16string_view value) { raw(key, escapeSettingValue(value)); }
  void tenths(std::string_view key, float value) {
    number(key, static_cast<std::int64_t>(static_cast<double>(value) * 10.0 + 0.5));
  }

 private:
  std::string& out_;
};

std::string indexed(std::string_view prefix, std::size_t index, std::string_view suffix = {}) {
  std::string key(prefix);
  key += std::to_string(index);
  key += suffix;
  return key;
}

void writeMonitoredSources(LineWriter& w, const Settings& s) {
  for (std::size_t i = 0; i < s.monitoredSources.size(); ++i) {
    const MonitoredSource& source = s.monitoredSources[i];
    const std::string p = indexed("monitor.source.", i, ".");
    w.text(p + "path", source.path);
    w.flag(p + "enabled", source.enabled);
    w.text(p + "format", source.format);
    w.text(p + "encoding", encodingSettingName(source.encoding));
    w.text(p + "rotation", source.followOriginal ? u"original" : u"name");
    if (source.refresh.kind != RefreshKind::Auto) w.text(p + "refresh", pollModeText(source.refresh));
    if (source.series != SeriesMode::Auto)
      w.text(p + "series", source.series == SeriesMode::On ? u"on" : u"off");
    if (source.seriesPattern) w.text(p + "seriesPattern", *source.seriesPattern);
    if (source.seriesHistory) w.number(p + "seriesHistory", *source.seriesHistory);
  }
}

void writeViewAndTerminal(LineWriter& w, const Settings& s) {
  w.flag("view.lineNumbers", s.viewer.lineNumbers);
  w.flag("view.observationTime", s.viewer.observationTime);
  w.flag("view.followOnOpen", s.viewer.followOnOpen);
  w.flag("view.newLinesWhenPaused", s.viewer.newLinesWhenPaused);
  w.flag("view.highlightCurrentLine", s.viewer.highlightCurrentLine);
  w.flag("view.wordWrap", s.viewer.wordWrap);
  w.flag("line.wrap", s.line.wrap);
  w.number("line.layout", s.line.layout);
  w.number("line.splitRatio", std::clamp<std::uint32_t>(s.line.splitRatio, 200, 800));
  w.flag("line.colorize", s.line.colorize);
  for (const auto& [formatKey, mode] : s.line.modes) w.text("line.mode." + utf16ToUtf8(formatKey), mode);
  w.number("view.tabWidth", s.viewer.tabWidth);
  w.number("view.liveFrameRate", s.viewer.liveFrameRate);
  w.text("view.encoding", encodingSettingName(s.viewer.encoding));
  w.text("view.fontFamily", s.appearance.fontFamily);
  w.tenths("view.fontSizeTenths", s.appearance.fontSize);
  w.number("view.theme", s.appearance.theme);
  w.tenths("view.lineSpacingTenths", s.appearance.lineSpacing);
  w.number("terminal.profile", s.terminal.profile);
  w.number("terminal.scrollback", s.terminal.scrollback);
  const std::size_t terminals = std::min(s.terminal.custom.size(), kMaxWrittenTerminals);
  for (std::size_t i = 0; i < terminals; ++i) {
    const TerminalProfile& profile = s.terminal.custom[i];
    const std::string p = indexed("terminal.custom.", i, ".");
    w.text(p + "name", profile.name);
    w.text(p + "executable", profile.executable);
    w.text(p + "arguments", profile.arguments);
    w.flag(p + "external", profile.external);
  }
}

void writeMonitoringAndSearch(LineWriter& w, const Settings& s) {
  w.number("monitor.pollMs", s.monitoring.pollInterval);
  w.number("monitor.pollHiddenMs", s.monitoring.pollIntervalHidden);
  w.number("index.autoMaxBytes", s.index.autoMaxBytes);
  w.text("monitor.rotation", s.rotation.policy == 1 ? u"original" : u"name");
  w.number("monitor.retainedRotated", s.rotation.retainedFiles);
  w.flag("monitor.seriesFollow", s.rotation.followDatedNames);
  w.number("monitor.seriesHistory", s.rotation.seriesHistory);
  w.flag("search.matchCase", s.search.matchCase);
  w.flag("search.regex", s.search.regex);
  w.flag("search.wrap", s.search.wrap);
  w.number("search.historyLimit", s.search.historyLimit);
  if (!s.privacy.searchHistory) return;
  const auto limit = static_cast<std::size_t>(s.search.historyLimit);
  for (std::size_t i = 0; i < std::min(limit, s.search.history.size()); ++i) {
    w.text(indexed("search.history.", i), s.search.history[i]);
  }
  for (std::size_t i = 0; i < std::min(limit, s.search.globalHistory.size()); ++i) {
    w.text(indexed("search.globalHistory.", i), s.search.globalHistory[i]);
  }
}

void writeAlertsAndEvidence(LineWriter& w, const Settings& s) {
  w.number("alerts.historyInMemory", s.alerts.historyInMemory);
  w.flag("alerts.persist", s.alerts.history);
  w.number("alerts.preview", s.alerts.historyPreview);
  w.number("alerts.historyMaxRecords", s.alerts.historyMaxRecords);
  w.number("alerts.historyMaxAgeDays", s.alerts.historyMaxAgeDays);
  w.flag("alerts.notificationText", s.alerts.notificationText);
  w.flag("alerts.definitionsMigrated", s.alerts.definitionsMigrated);
  w.number("alerts.incidentMaxCount", s.alerts.incidentMaxCount);
  w.number("alerts.incidentMaxAgeDays", s.alerts.incidentMaxAgeDays);
  w.number("alerts.incidentMaxMB", s.alerts.incidentMaxMB);
  w.number("evidence.maxStoreMB", s.evidence.maxStoreMB);
  w.number("evidence.maxPackageMB", s.evidence.maxPackageMB);
  w.number("evidence.maxFullFileMB", s.evidence.maxFullFileMB);
  w.number("evidence.minFreeMB", s.evidence.minFreeMB);
  w.number("evidence.warnPercent", s.evidence.warnPercent);
  for (std::size_t i = 0; i < s.alertRules.size(); ++i) {
    const AlertRule& rule = s.alertRules[i];
    const std::string p = indexed("alert.", i, ".");
    w.number(p + "id", rule.id);
    w.text(p + "name", rule.name);
    w.text(p + "pattern", rule.pattern);
    w.flag(p + "regex", rule.regex);
    w.flag(p + "matchCase", rule.matchCase);
    w.flag(p + "structured", rule.structured);
    w.flag(p + "enabled", rule.enabled);
    w.text(p + "path", rule.path);
    w.number(p + "trigger", rule.trigger);
    w.number(p + "intervalMs", rule.intervalMs);
    w.number(p + "actions", rule.actions);
    w.number(p + "detail", rule.detail);
  }
}

void writeFormatPrivacyAndExplorer(LineWriter& w, const Settings& s) {
  w.text("format.customDelimiter", std::u16string(1, s.format.customDelimiter));
  w.flag("format.customHeader", s.format.customHeader);
  w.text("format.customPattern", s.format.customPattern);
  w.number("export.encoding", s.exports.encoding);
  w.number("export.lineEndings", s.exports.lineEndings);
  w.number("cleanup.evidenceCopies", s.cleanup.evidenceCopies);
  w.flag("privacy.searchHistory", s.privacy.searchHistory);
  w.flag("privacy.jobHistory", s.privacy.jobHistory);
  w.flag("privacy.recentFiles", s.privacy.recentFiles);
  w.flag("privacy.recentFolders", s.privacy.recentFolders);
  w.number("history.recentFilesLimit", s.privacy.recentFilesLimit);
  w.number("history.recentFoldersLimit", s.privacy.recentFoldersLimit);
  for (std::size_t i = 0; i < s.favoriteFolders.size(); ++i)
    w.text(indexed("favorite.", i), s.favoriteFolders[i]);
  w.flag("explorer.visible", s.explorer.visible);
  w.flag("explorer.collapsed", s.explorer.collapsed);
  w.number("explorer.width", s.explorer.width);
  w.flag("explorer.rememberFolder", s.explorer.rememberFolder);
  if (s.explorer.rememberFolder) w.text("explorer.lastFolder", s.explorer.lastFolder);
  w.flag("explorer.showHidden", s.explorer.showHidden);
  w.text("explorer.filter", s.explorer.filter);
  w.flag("explorer.subfolders", s.explorer.searchSubfolders);
  w.number("explorer.workers", s.explorer.workers);
  w.number("explorer.treeShare", s.explorer.treeShare);
  w.number("explorer.sortColumn", s.explorer.sortColumn);
  w.flag("explorer.sortDescending", s.explorer.sortDescending);
  w.flag("explorer.followActive", s.explorer.followActive);
  w.number("search.sessions", s.search.sessions);
  w.flag("search.interactiveSpeed", s.search.interactiveSpeed);
}

bool isKeptSession(const SearchRequest& request) {
  if (static_cast<std::uint8_t>(request.scope) > static_cast<std::uint8_t>(SearchScope::OneSource))
    return false;
  const auto& hasSessionSource = settingsCodecs().hasSessionSource;
  return !(request.definitionJson && hasSessionSource && hasSessionSource(*request.definitionJson));
}

void writeSearchSessions(LineWriter& w, const Settings& s) {
  if (!s.privacy.searchHistory) return;
  std::size_t written = 0;
  for (const SearchRequest& request : s.search.sessionList) {
    if (written >= s.search.sessions) break;
    if (!isKeptSession(request)) continue;
    const std::string p = indexed("search.session.", written++);
    w.text(p + ".query", request.query);
    w.number(p + ".scope", static_cast<unsigned>(request.scope));
    w.text(p + ".folder", request.folder);
    const unsigned flags = (request.regex ? 1 : 0) | (request.matchCase ? 2 : 0) |
                           (request.structured ? 4 : 0) | (request.withSubfolders ? 8 : 0);
    w.number(p + ".flags", flags);
    if (request.from) w.number(p + ".from", *request.from);
    if (request.to) w.number(p + ".to", *request.to);
    if (request.last) w.number(p + ".last", *request.last / kTicksPerSecond);
    if (!request.savedSearch.empty()) {
      w.text(p + ".savedSearch", request.savedSearch);
      w.number(p + ".savedSearchVersion", request.savedSearchVersion);
    }
    if (!request.source.empty()) w.text(p + ".source", request.source);
    if (request.definitionJson) w.text(p + ".definition", utf8ToUtf16(*request.definitionJson));
    if (request.requester == SearchRequester::Ai) w.raw(p + ".requester", "ai");
    if (!request.description.empty()) {
      std::u16string description(cutToLength(request.description, kMaxWrittenDescription));
      std::replace_if(
          description.begin(), description.end(), [](char16_t c) { return c == u'\n' || c == u'\r'; }, u' ');
      w.text(p + ".description", description);
    }
  }
}

void writeShellLogAndPanels(LineWriter& w, const Settings& s) {
  w.flag("shell.jumpList", s.shell.jumpList);
  w.flag("shell.jumpRecentFiles", s.shell.jumpRecentFiles);
  w.flag("shell.jumpRecentFolders", s.shell.jumpRecentFolders);
  w.flag("shell.jumpFavorites", s.shell.jumpFavorites);
  w.flag("shell.portableIntegration", s.shell.portableIntegration);
  w.number("log.level", s.log.level);
  w.flag("log.includePaths", s.log.includePaths);
  w.number("log.maxFileKB", s.log.maxFileKB);
  w.number("log.maxFiles", s.log.maxFiles);
  w.number("log.maxDays", s.log.maxDays);
  w.text("output.channel", s.output.channel);
  w.flag("output.showDebug", s.output.showDebug);
  w.flag("window.inspector", s.window.inspector);
  w.flag("window.inspectorCollapsed", s.window.inspectorCollapsed);
  w.number("window.inspectorSections", s.window.inspectorSections);
  w.flag("bottomPanel.visible", s.bottomPanel.visible);
  w.number("bottomPanel.height", s.bottomPanel.height);
  w.flag("bottomPanel.collapsed", s.bottomPanel.collapsed);
  w.text("bottomPanel.tab", s.bottomPanel.tab);
  const std::size_t watches = std::min(s.metrics.watches.size(), kMaxWrittenWatches);
  for (std::size_t i = 0; i < watches; ++i) {
    w.text(indexed("metrics.watch.", i), utf8ToUtf16(s.metrics.watches[i].definitionJson));
  }
}

void writeMetricsAndMcp(LineWriter& w, const Settings& s) {
  constexpr std::u16string_view kCounterNames[] = {u"system", u"english", u"both"};
  w.number("metrics.interval", s.metrics.interval);
  w.number("metrics.retention", s.metrics.retention);
  w.text("metrics.counterNames", kCounterNames[s.metrics.counterNames < 3 ? s.metrics.counterNames : 0]);
  w.flag("mcp.allowWindow", s.mcp.allowWindow);
  w.flag("mcp.allowFormatSave", s.mcp.allowFormatSave);
  w.flag("mcp.allowSearchSave", s.mcp.allowSearchSave);
  w.flag("mcp.allowAlertManage", s.mcp.allowAlertManage);
  w.flag("mcp.allowEvidenceSave", s.mcp.allowEvidenceSave);
  w.flag("mcp.trace.record", s.mcp.traceRecord);
  w.flag("mcp.trace.memoryOnly", s.mcp.traceMemoryOnly);
  w.flag("mcp.trace.embedInEvidence", s.mcp.traceEmbedInEvidence);
  w.text("mcp.displayName", s.mcp.displayName);
  w.flag("mcp.exposeComputerName", s.mcp.exposeComputerName);
  w.flag("mcp.exposeUserName", s.mcp.exposeUserName);
  w.flag("mcp.exposeUserDomain", s.mcp.exposeUserDomain);
  w.flag("mcp.http.enabled", s.mcp.httpEnabled);
  w.text("mcp.http.bind", s.mcp.httpBind == 1 ? u"network" : u"loopback");
  w.number("mcp.http.port", s.mcp.httpPort);
  const std::size_t favorites = std::min(s.favoriteFormats.size(), kMaxWrittenFavoriteFormats);
  for (std::size_t i = 0; i < favorites; ++i) w.text(indexed("formats.favorite.", i), s.favoriteFormats[i]);
}

void writeAccessRules(LineWriter& w, const Settings& s) {
  std::vector<std::u16string> fileRules;
  std::vector<std::u16string> eventLogRules;
  for (const AiAccessRule& rule : s.mcp.accessRules) {
    if (rule.sessionOnly) continue;
    if (rule.eventLog) {
      eventLogRules.push_back(eventLogAccessRuleText(rule));
    } else {
      fileRules.push_back(aiAccessRuleText(rule));
    }
  }
  fileRules.insert(fileRules.end(), s.mcp.unreadAccessRules.begin(), s.mcp.unreadAccessRules.end());
  eventLogRules.insert(eventLogRules.end(), s.mcp.unreadEventLogAccessRules.begin(),
                       s.mcp.unreadEventLogAccessRules.end());
  w.number("mcp.accessRules", fileRules.size());
  for (std::size_t i = 0; i < fileRules.size(); ++i) w.text(indexed("mcp.access.", i), fileRules[i]);
  for (std::size_t i = 0; i < eventLogRules.size(); ++i)
    w.text(indexed("mcp.eventLogAccess.", i), eventLogRules[i]);
}

void writePlacement(LineWriter& w, std::string_view prefix, const WindowPlacement& placement) {
  if (!placement.valid) return;
  const std::string p(prefix);
  w.number(p + "left", placement.left);
  w.number(p + "top", placement.top);
  w.number(p + "right", placement.right);
  w.number(p + "bottom", placement.bottom);
  w.flag(p + "maximized", placement.maximized);
  w.number(p + "dpi", placement.dpi);
}

}  // namespace

std::string writeSettingsText(const Settings& s) {
  std::string out;
  LineWriter w(out);
  out += kSettingsHeaderLine;
  out += '\n';
  w.number("schema", kSettingsLayoutVersion);
  w.flag("general.singleInstance", s.general.singleInstance);
  w.flag("general.restoreWindow", s.general.restoreWindow);
  w.flag("general.restoreWorkspace", s.general.restoreWorkspace);
  w.number("general.closeAction", s.general.closeAction);
  w.number("general.linkedWindowsOnExit", s.general.linkedWindowsOnExit);
  w.number("linked.content", s.linked.content);
  w.flag("linked.copyViewState", s.linked.copyViewState);
  w.flag("tray.minimize", s.general.minimizeToTray);
  w.flag("tray.always", s.general.trayIcon);
  writeMonitoredSources(w, s);
  writeViewAndTerminal(w, s);
  writeMonitoringAndSearch(w, s);
  writeAlertsAndEvidence(w, s);
  writeFormatPrivacyAndExplorer(w, s);
  writeSearchSessions(w, s);
  writeShellLogAndPanels(w, s);
  writeMetricsAndMcp(w, s);
  writeAccessRules(w, s);
  writePlacement(w, "metrics.picker.", s.metrics.pickerPlacement);
  w.number("window.inspectorWidth", s.window.inspectorWidth);
  w.flag("window.toolbar", s.window.toolbar);
  w.text("window.settingsPage", s.window.settingsPage);
  writePlacement(w, "window.", s.window.placement);
  return out;
}

std::string migrateInvestigationRoots(const Settings& settings) {
  if (!settings.mcp.legacyRootsRead) return writeSettingsText(settings);
  Settings withoutRules = settings;
  withoutRules.mcp.accessRules.clear();
  return writeSettingsText(withoutRules) + "mcp.accessRules=migrating\n";
}

}  // namespace qv
