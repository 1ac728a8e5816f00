#include "core/settings/SettingsRegistry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <type_traits>

#include "core/base/Format.h"
#include "core/settings/McpDisplayName.h"
#include "core/text/CharClass.h"

namespace qv {
namespace {

constexpr auto kLive = SettingApplies::Live;
constexpr auto kNewViews = SettingApplies::NewViews;
constexpr auto kNextStart = SettingApplies::NextStart;

constexpr std::uint64_t kBytesPerMB = 1048576;
constexpr std::uint64_t kMaxAutoIndexMB = 1048576;

// Every public setting lives one level down in the record: a section and a member of it.
template <auto Section, auto Member>
auto& fieldOf(Settings& s) {
  return (s.*Section).*Member;
}
template <auto Section, auto Member>
const auto& fieldOf(const Settings& s) {
  return (s.*Section).*Member;
}
#define QV_FIELD(section, member) &Settings::section, &decltype(Settings::section)::member

// The C library's reading of a floating-point number: leading white space, a sign, digits with
// "." and an exponent, and the whole text used up.
std::optional<double> parseWholeDouble(std::u16string_view text) {
  while (!text.empty() && isWideSpace(text.front())) text.remove_prefix(1);
  std::string ascii;
  for (const char16_t c : text) {
    if (c > 127) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  std::string_view digits = ascii;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || digits.front() == '+' || digits.front() == '-') return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return negative ? -value : value;
}

// --- bool ---
template <auto Section, auto Member>
std::u16string getBool(const Settings& s) {
  return std::u16string(boolText(fieldOf<Section, Member>(s)));
}
template <auto Section, auto Member>
SettingError setBool(Settings& s, std::u16string_view text) {
  return parseBoolSetting(text, fieldOf<Section, Member>(s));
}
template <auto Section, auto Member>
constexpr SettingEntry boolEntry(std::u16string_view key, SettingApplies applies,
                                 std::u16string_view description) {
  return {key,    u"bool", u"true|false", description, &getBool<Section, Member>, &setBool<Section, Member>,
          applies};
}

// --- int ---
template <auto Section, auto Member>
std::u16string getInt(const Settings& s) {
  return format(u"{}", fieldOf<Section, Member>(s));
}
template <auto Section, auto Member, std::uint64_t Low, std::uint64_t High>
SettingError setInt(Settings& s, std::u16string_view text) {
  const auto value = parseDecimalU64(text);
  if (!value || *value < Low || *value > High) return format(u"expected a number from {} to {}", Low, High);
  auto& field = fieldOf<Section, Member>(s);
  field = static_cast<std::remove_reference_t<decltype(field)>>(*value);
  return std::nullopt;
}
template <auto Section, auto Member, std::uint64_t Low, std::uint64_t High>
constexpr SettingEntry intEntry(std::u16string_view key, std::u16string_view allowed, SettingApplies applies,
                                std::u16string_view description) {
  return {key,    u"int", allowed, description, &getInt<Section, Member>, &setInt<Section, Member, Low, High>,
          applies};
}

// --- duration ---
template <auto Section, auto Member>
std::u16string getDuration(const Settings& s) {
  return format(u"{}ms", fieldOf<Section, Member>(s));
}
template <auto Section, auto Member, std::uint64_t Low, std::uint64_t High>
SettingError setDuration(Settings& s, std::u16string_view text) {
  const auto value = parseDurationUnits(text);
  if (!value || *value < Low || *value > High) {
    return format(u"expected a duration from {}ms to {}ms, e.g. 250ms or 2s", Low, High);
  }
  fieldOf<Section, Member>(s) = static_cast<std::uint32_t>(*value);
  return std::nullopt;
}
template <auto Section, auto Member, std::uint64_t Low, std::uint64_t High>
constexpr SettingEntry durationEntry(std::u16string_view key, std::u16string_view allowed,
                                     SettingApplies applies, std::u16string_view description) {
  return {key,
          u"duration",
          allowed,
          description,
          &getDuration<Section, Member>,
          &setDuration<Section, Member, Low, High>,
          applies};
}

// --- enum: names in the order of their stored values ---
template <auto Section, auto Member, const auto& Names>
std::u16string getEnum(const Settings& s) {
  const std::size_t value = fieldOf<Section, Member>(s);
  return value < std::size(Names) ? std::u16string(Names[value]) : std::u16string();
}
template <auto Section, auto Member, const auto& Names>
SettingError setEnum(Settings& s, std::u16string_view text) {
  return parseEnumSetting(text, Names, fieldOf<Section, Member>(s));
}
template <auto Section, auto Member, const auto& Names, const auto& Allowed>
constexpr SettingEntry enumEntry(std::u16string_view key, SettingApplies applies,
                                 std::u16string_view description) {
  return {key,
          u"enum",
          Allowed,
          description,
          &getEnum<Section, Member, Names>,
          &setEnum<Section, Member, Names>,
          applies};
}

// --- enum of numbers (metrics.interval, metrics.retention) ---
template <auto Section, auto Member, const auto& Choices>
SettingError setChoiceNumber(Settings& s, std::u16string_view text) {
  return parseChoiceNumberSetting(text, Choices, fieldOf<Section, Member>(s));
}

// --- number ---
template <auto Section, auto Member>
std::u16string getNumber(const Settings& s) {
  return format(u"{:g}", fieldOf<Section, Member>(s));
}
template <auto Section, auto Member, const auto& Bounds, const auto& Message>
SettingError setNumber(Settings& s, std::u16string_view text) {
  const auto value = parseWholeDouble(text);
  if (!value || !(*value >= Bounds[0] && *value <= Bounds[1])) return std::u16string(Message);
  fieldOf<Section, Member>(s) = static_cast<float>(*value);
  return std::nullopt;
}

// --- string ---
template <auto Section, auto Member>
std::u16string getString(const Settings& s) {
  return fieldOf<Section, Member>(s);
}
template <auto Section, auto Member>
SettingError setString(Settings& s, std::u16string_view text) {
  fieldOf<Section, Member>(s) = std::u16string(text);
  return std::nullopt;
}

// --- keys with their own forms ---
std::u16string getAutoIndexMB(const Settings& s) {
  return format(u"{}", s.index.autoMaxBytes / kBytesPerMB);
}
SettingError setAutoIndexMB(Settings& s, std::u16string_view text) {
  const auto value = parseDecimalU64(text);
  if (!value || *value > kMaxAutoIndexMB)
    return format(u"expected a number from {} to {}", 0, kMaxAutoIndexMB);
  s.index.autoMaxBytes = *value * kBytesPerMB;
  return std::nullopt;
}

std::u16string getEncoding(const Settings& s) {
  return std::u16string(encodingSettingName(s.viewer.encoding));
}
SettingError setEncoding(Settings& s, std::u16string_view text) {
  const auto value = parseEncodingName(text);
  if (!value)
    return std::u16string(
        u"expected auto, utf-8, utf-16le, utf-16be, ansi, oem, windows-1250 or windows-1252");
  s.viewer.encoding = *value;
  return std::nullopt;
}

SettingError setDisplayName(Settings& s, std::u16string_view text) {
  if (auto reason = mcp::checkDisplayName(text)) return reason;
  s.mcp.displayName = mcp::trimDisplayName(text);
  return std::nullopt;
}

constexpr std::u16string_view kCloseActions[] = {u"exit", u"tray", u"ask"};
constexpr std::u16string_view kCloseActionsAllowed = u"exit|tray|ask";
constexpr std::u16string_view kLinkedOnExit[] = {u"ask", u"close", u"leave"};
constexpr std::u16string_view kLinkedOnExitAllowed = u"ask|close|leave";
constexpr std::u16string_view kLineLayouts[] = {u"source", u"record", u"split"};
constexpr std::u16string_view kLineLayoutsAllowed = u"source|record|split";
constexpr std::u16string_view kTerminalProfiles[] = {u"auto", u"pwsh", u"powershell", u"cmd"};
constexpr std::u16string_view kTerminalProfilesAllowed = u"auto|pwsh|powershell|cmd";
constexpr std::u16string_view kThemes[] = {u"system", u"light", u"dark"};
constexpr std::u16string_view kThemesAllowed = u"system|light|dark";
constexpr std::u16string_view kRotationPolicies[] = {u"follow-name", u"follow-original"};
constexpr std::u16string_view kRotationPoliciesAllowed = u"follow-name|follow-original";
constexpr std::u16string_view kPreviews[] = {u"full", u"match", u"none"};
constexpr std::u16string_view kPreviewsAllowed = u"full|match|none";
constexpr std::u16string_view kExportEncodings[] = {u"utf-8", u"utf-8-bom", u"utf-16le"};
constexpr std::u16string_view kExportEncodingsAllowed = u"utf-8|utf-8-bom|utf-16le";
constexpr std::u16string_view kLineEndings[] = {u"preserve", u"crlf", u"lf"};
constexpr std::u16string_view kLineEndingsAllowed = u"preserve|crlf|lf";
constexpr std::u16string_view kCleanup[] = {u"start", u"day", u"week", u"manual"};
constexpr std::u16string_view kCleanupAllowed = u"start|day|week|manual";
constexpr std::u16string_view kCounterNames[] = {u"system", u"english", u"both"};
constexpr std::u16string_view kCounterNamesAllowed = u"system|english|both";
constexpr std::u16string_view kBinds[] = {u"loopback", u"network"};
constexpr std::u16string_view kBindsAllowed = u"loopback|network";
constexpr std::u16string_view kLogLevels[] = {u"trace", u"debug", u"info", u"warning", u"error"};
constexpr std::u16string_view kLogLevelsAllowed = u"trace|debug|info|warning|error";

constexpr std::uint32_t kMetricIntervals[] = {1, 2, 5, 10, 30};
constexpr std::uint32_t kMetricRetentions[] = {5, 15, 30, 60};

constexpr double kFontSizeBounds[] = {6.0, 48.0};
constexpr std::u16string_view kFontSizeMessage = u"expected a point size from 6 to 48";
constexpr double kLineSpacingBounds[] = {0.8, 3.0};
constexpr std::u16string_view kLineSpacingMessage = u"expected a factor from 0.8 to 3.0";

constexpr SettingEntry kEntries[] = {
    boolEntry<QV_FIELD(general, singleInstance)>(u"general.singleInstance", kNextStart,
                                                 u"Reuse the running Varnek for new files"),
    enumEntry<QV_FIELD(general, closeAction), kCloseActions, kCloseActionsAllowed>(
        u"general.closeAction", kLive, u"What closing the main window does"),
    enumEntry<QV_FIELD(general, linkedWindowsOnExit), kLinkedOnExit, kLinkedOnExitAllowed>(
        u"general.linkedWindowsOnExit", kLive,
        u"Exiting the main window while linked windows are open: ask, close them, or leave them running"),
    boolEntry<QV_FIELD(general, minimizeToTray)>(u"general.minimizeToTray", kLive,
                                                 u"Minimizing hides Varnek in the notification area"),
    boolEntry<QV_FIELD(general, trayIcon)>(u"general.trayIcon", kLive,
                                           u"Always show the notification-area icon"),
    boolEntry<QV_FIELD(general, restoreWindow)>(u"general.restoreWindow", kNextStart,
                                                u"Restore the window position at start"),
    boolEntry<QV_FIELD(general, restoreWorkspace)>(u"general.restoreWorkspace", kLive,
                                                   u"Reopen the previous workspace at start"),
    boolEntry<QV_FIELD(viewer, lineNumbers)>(u"viewer.lineNumbers", kNewViews,
                                             u"Show line numbers in new views"),
    boolEntry<QV_FIELD(viewer, observationTime)>(u"viewer.observationTime", kNewViews,
                                                 u"Show observation timestamps in new views"),
    boolEntry<QV_FIELD(viewer, followOnOpen)>(u"viewer.followOnOpen", kNewViews,
                                              u"New views follow the end of the file (LIVE)"),
    boolEntry<QV_FIELD(viewer, newLinesWhenPaused)>(
        u"viewer.newLinesWhenPaused", kLive,
        u"A paused view counts the lines that arrived since (PAUSED +n)"),
    boolEntry<QV_FIELD(viewer, highlightCurrentLine)>(u"viewer.highlightCurrentLine", kLive,
                                                      u"Subtle background on the line with the caret"),
    boolEntry<QV_FIELD(viewer, wordWrap)>(u"viewer.wordWrap", kNewViews,
                                          u"New file views wrap long lines (off: one line per row)"),
    boolEntry<QV_FIELD(line, wrap)>(u"line.wrap", kLive, u"LINE tool view wraps the line to the panel width"),
    enumEntry<QV_FIELD(line, layout), kLineLayouts, kLineLayoutsAllowed>(
        u"line.layout", kLive, u"LINE tool layout: the source, the record, or both side by side"),
    intEntry<QV_FIELD(line, splitRatio), 200, 800>(
        u"line.splitRatio", u"200..800", kLive,
        u"LINE tool Split: the Source pane's share of the width, per mille"),
    boolEntry<QV_FIELD(line, colorize)>(u"line.colorize", kLive,
                                        u"LINE tool: syntax colours in Source and Text (display only)"),
    enumEntry<QV_FIELD(terminal, profile), kTerminalProfiles, kTerminalProfilesAllowed>(
        u"terminal.profile", kNewViews, u"Shell of a new terminal"),
    intEntry<QV_FIELD(terminal, scrollback), 1000, 100000>(
        u"terminal.scrollback", u"1000..100000", kNewViews,
        u"Lines a terminal keeps for scrolling back (memory only)"),
    intEntry<QV_FIELD(viewer, tabWidth), 1, 16>(u"viewer.tabWidth", u"1..16", kNewViews,
                                                u"Tab stop width in columns"),
    intEntry<QV_FIELD(viewer, liveFrameRate), 10, 60>(
        u"viewer.liveFrameRate", u"10..60", kNewViews,
        u"LIVE: at most this many frames per second follow new data (lower: less CPU)"),
    {u"viewer.encoding", u"enum", u"auto|utf-8|utf-16le|utf-16be|ansi|oem|windows-1250|windows-1252",
     u"Default encoding for new files", &getEncoding, &setEncoding, kNewViews},
    {u"index.autoMaxMB", u"int", u"0..1048576",
     u"Build the full line index automatically for files up to this size (MB; 0 = only on request)",
     &getAutoIndexMB, &setAutoIndexMB, kNewViews},
    {u"appearance.fontFamily", u"string", u"text", u"Viewer font (empty = automatic monospace)",
     &getString<QV_FIELD(appearance, fontFamily)>, &setString<QV_FIELD(appearance, fontFamily)>, kLive},
    {u"appearance.fontSize", u"number", u"6..48", u"Viewer font size in points",
     &getNumber<QV_FIELD(appearance, fontSize)>,
     &setNumber<QV_FIELD(appearance, fontSize), kFontSizeBounds, kFontSizeMessage>, kLive},
    enumEntry<QV_FIELD(appearance, theme), kThemes, kThemesAllowed>(u"appearance.theme", kLive,
                                                                    u"Color theme"),
    {u"appearance.lineSpacing", u"number", u"0.8..3.0", u"Line spacing factor",
     &getNumber<QV_FIELD(appearance, lineSpacing)>,
     &setNumber<QV_FIELD(appearance, lineSpacing), kLineSpacingBounds, kLineSpacingMessage>, kLive},
    durationEntry<QV_FIELD(monitoring, pollInterval), 50, 60000>(
        u"monitoring.pollInterval", u"50ms..60000ms", kLive, u"Safety-net poll while the window is visible"),
    durationEntry<QV_FIELD(monitoring, pollIntervalHidden), 100, 600000>(
        u"monitoring.pollIntervalHidden", u"100ms..600000ms", kLive, u"Safety-net poll while hidden"),
    enumEntry<QV_FIELD(rotation, policy), kRotationPolicies, kRotationPoliciesAllowed>(
        u"rotation.policy", kNewViews, u"Default log-rotation policy"),
    intEntry<QV_FIELD(rotation, retainedFiles), 1, 50>(u"rotation.retainedFiles", u"1..50", kNextStart,
                                                       u"Rotated files remembered per path"),
    boolEntry<QV_FIELD(rotation, followDatedNames)>(
        u"rotation.followDatedNames", kLive,
        u"Follow dated file rotation automatically (app_2026-10-14.log -> app_2026-10-15.log)"),
    intEntry<QV_FIELD(rotation, seriesHistory), 0, 50>(u"rotation.seriesHistory", u"0..50", kLive,
                                                       u"Previous generations a tab's rotation menu lists"),
    boolEntry<QV_FIELD(search, matchCase)>(u"search.matchCase", kNewViews, u"Default for Match case"),
    boolEntry<QV_FIELD(search, regex)>(u"search.regex", kNewViews, u"Default for Regular expression"),
    boolEntry<QV_FIELD(search, wrap)>(u"search.wrap", kNewViews, u"Default for Wrap around"),
    intEntry<QV_FIELD(search, historyLimit), 0, 200>(u"search.historyLimit", u"0..200", kLive,
                                                     u"Remembered search terms"),
    intEntry<QV_FIELD(search, sessions), 1, 50>(
        u"search.sessions", u"1..50", kNextStart,
        u"Search Results sessions kept (their requests, across restarts)"),
    boolEntry<QV_FIELD(search, interactiveSpeed)>(
        u"search.interactiveSpeed", kNextStart,
        u"A running search asks Windows not to slow its threads down"),
    boolEntry<QV_FIELD(alerts, history)>(u"alerts.history", kNextStart, u"Keep a persistent alert history"),
    enumEntry<QV_FIELD(alerts, historyPreview), kPreviews, kPreviewsAllowed>(u"alerts.historyPreview", kLive,
                                                                             u"Text stored with each alert"),
    intEntry<QV_FIELD(alerts, historyInMemory), 1, 10000>(
        u"alerts.historyInMemory", u"1..10000", kNextStart,
        u"Recent alerts kept in memory for the Alerts view"),
    intEntry<QV_FIELD(alerts, historyMaxRecords), 100, 1000000>(u"alerts.historyMaxRecords", u"100..1000000",
                                                                kNextStart, u"Alert history size limit"),
    intEntry<QV_FIELD(alerts, historyMaxAgeDays), 1, 3650>(u"alerts.historyMaxAgeDays", u"1..3650",
                                                           kNextStart, u"Alert history age limit (days)"),
    boolEntry<QV_FIELD(alerts, notificationText)>(u"alerts.notificationText", kLive,
                                                  u"Show matching text in Windows notifications"),
    intEntry<QV_FIELD(alerts, incidentMaxCount), 10, 100000>(u"alerts.incidentMaxCount", u"10..100000",
                                                             kNextStart, u"Alert incidents kept"),
    intEntry<QV_FIELD(alerts, incidentMaxAgeDays), 1, 3650>(u"alerts.incidentMaxAgeDays", u"1..3650",
                                                            kNextStart, u"Alert incident age limit (days)"),
    intEntry<QV_FIELD(alerts, incidentMaxMB), 16, 65536>(u"alerts.incidentMaxMB", u"16..65536", kNextStart,
                                                         u"Alert incident evidence on disk (MB)"),
    intEntry<QV_FIELD(evidence, maxStoreMB), 16, 1048576>(
        u"evidence.maxStoreMB", u"16..1048576", kLive,
        u"Evidence Store: the most its packages may take on disk (MB)"),
    intEntry<QV_FIELD(evidence, maxPackageMB), 1, 4000>(
        u"evidence.maxPackageMB", u"1..4000", kLive,
        u"Evidence Store: the most one evidence package may take (MB)"),
    intEntry<QV_FIELD(evidence, maxFullFileMB), 1, 4000>(
        u"evidence.maxFullFileMB", u"1..4000", kLive,
        u"Evidence Store: the most one full-file evidence package may take (MB)"),
    intEntry<QV_FIELD(evidence, minFreeMB), 0, 1048576>(u"evidence.minFreeMB", u"0..1048576", kLive,
                                                        u"Evidence Store: free disk space always kept (MB)"),
    intEntry<QV_FIELD(evidence, warnPercent), 50, 100>(
        u"evidence.warnPercent", u"50..100", kLive,
        u"Evidence Store: warn when this share of its limit is used (%)"),
    enumEntry<QV_FIELD(exports, encoding), kExportEncodings, kExportEncodingsAllowed>(
        u"export.encoding", kLive, u"Export: default encoding of the written file"),
    enumEntry<QV_FIELD(exports, lineEndings), kLineEndings, kLineEndingsAllowed>(
        u"export.lineEndings", kLive, u"Export: default line endings of the written file"),
    enumEntry<QV_FIELD(cleanup, evidenceCopies), kCleanup, kCleanupAllowed>(
        u"cleanup.evidenceCopies", kNextStart,
        u"When the evidence copies of Open Evidence as Log are removed: at every start, a day or a week "
        u"after they "
        u"were made, or only with Clean Now"),
    boolEntry<QV_FIELD(privacy, searchHistory)>(u"privacy.searchHistory", kLive,
                                                u"Remember search terms and Search Results sessions"),
    boolEntry<QV_FIELD(privacy, jobHistory)>(
        u"privacy.jobHistory", kNextStart,
        u"Keep the Jobs history across restarts (off: removed at the next start)"),
    boolEntry<QV_FIELD(privacy, recentFiles)>(u"privacy.recentFiles", kLive,
                                              u"Remember recently opened files"),
    boolEntry<QV_FIELD(privacy, recentFolders)>(u"privacy.recentFolders", kLive,
                                                u"Remember recently used folders"),
    intEntry<QV_FIELD(privacy, recentFilesLimit), 1, 500>(u"privacy.recentFilesLimit", u"1..500", kNextStart,
                                                          u"Recent files kept"),
    intEntry<QV_FIELD(privacy, recentFoldersLimit), 1, 500>(u"privacy.recentFoldersLimit", u"1..500",
                                                            kNextStart, u"Recent folders kept"),
    boolEntry<QV_FIELD(explorer, showHidden)>(u"explorer.showHidden", kLive, u"Explorer shows hidden files"),
    {u"explorer.filter", u"string", u"text", u"Explorer file filter, e.g. *.log;*.txt",
     &getString<QV_FIELD(explorer, filter)>, &setString<QV_FIELD(explorer, filter)>, kLive},
    boolEntry<QV_FIELD(explorer, searchSubfolders)>(u"explorer.searchSubfolders", kLive,
                                                    u"Explorer searches include subfolders"),
    intEntry<QV_FIELD(explorer, workers), 0, 16>(u"explorer.workers", u"0..16", kNextStart,
                                                 u"Threads for folder searches (0 = automatic)"),
    boolEntry<QV_FIELD(shell, jumpList)>(u"shell.jumpList", kLive, u"Maintain the taskbar Jump List"),
    boolEntry<QV_FIELD(shell, jumpRecentFiles)>(u"shell.jumpRecentFiles", kLive, u"Jump List: recent files"),
    boolEntry<QV_FIELD(shell, jumpRecentFolders)>(u"shell.jumpRecentFolders", kLive,
                                                  u"Jump List: recent folders"),
    boolEntry<QV_FIELD(shell, jumpFavorites)>(u"shell.jumpFavorites", kLive, u"Jump List: favorite folders"),
    boolEntry<QV_FIELD(shell, portableIntegration)>(
        u"shell.portableIntegration", kLive,
        u"A portable copy also keeps the Jump List (Windows state of your user profile)"),
    {u"metrics.interval", u"enum", u"1|2|5|10|30",
     u"Metrics: seconds between two samples of the METRICS panel's counters",
     &getInt<QV_FIELD(metrics, interval)>, &setChoiceNumber<QV_FIELD(metrics, interval), kMetricIntervals>,
     kLive},
    {u"metrics.retention", u"enum", u"5|15|30|60", u"Metrics: minutes of history kept in memory",
     &getInt<QV_FIELD(metrics, retention)>, &setChoiceNumber<QV_FIELD(metrics, retention), kMetricRetentions>,
     kLive},
    enumEntry<QV_FIELD(metrics, counterNames), kCounterNames, kCounterNamesAllowed>(
        u"metrics.counterNames", kLive,
        u"Metrics: counter names in the language of Windows, in English, or both (display only)"),
    boolEntry<QV_FIELD(mcp, allowWindow)>(
        u"mcp.allowWindow", kLive, u"AI clients (Varnek.exe mcp --stdio) may read the main window's sources"),
    boolEntry<QV_FIELD(mcp, allowFormatSave)>(
        u"mcp.allowFormatSave", kLive,
        u"AI clients may also save custom format profiles (AI access must be on)"),
    boolEntry<QV_FIELD(mcp, allowSearchSave)>(
        u"mcp.allowSearchSave", kLive,
        u"AI clients may also save, change and delete Saved Searches and Metric Sets (AI access must be on)"),
    boolEntry<QV_FIELD(mcp, allowAlertManage)>(
        u"mcp.allowAlertManage", kLive,
        u"AI clients may also create, change, enable, disable and delete alerts (AI access must be on)"),
    boolEntry<QV_FIELD(mcp, allowEvidenceSave)>(u"mcp.allowEvidenceSave", kLive,
                                                u"AI clients may also save evidence packages (redacted, in "
                                                u"the Evidence Store) and pin searches; deleting "
                                                u"needs the user's confirmation (AI access must be on)"),
    boolEntry<QV_FIELD(mcp, traceRecord)>(
        u"mcp.trace.record", kLive,
        u"Record what AI clients do through Varnek (their tool calls, protected; "
        u"never prompts or reasoning) - Tools > AI Investigation Activity"),
    boolEntry<QV_FIELD(mcp, traceMemoryOnly)>(u"mcp.trace.memoryOnly", kNextStart,
                                              u"Keep the AI investigation activity in memory only - nothing "
                                              u"written to disk; gone when Varnek closes"),
    boolEntry<QV_FIELD(mcp, traceEmbedInEvidence)>(
        u"mcp.trace.embedInEvidence", kLive,
        u"Evidence an AI client saves also carries its investigation's activity (ai/activity.json and .txt, "
        u"hash-covered)"),
    {u"mcp.displayName", u"string", u"text, at most 64 characters",
     u"Your name for this Varnek node in every MCP answer's source (empty = none) - a label, never a key",
     &getString<QV_FIELD(mcp, displayName)>, &setDisplayName, kLive},
    boolEntry<QV_FIELD(mcp, exposeComputerName)>(
        u"mcp.exposeComputerName", kLive, u"MCP answers name this computer (source.nodeName; privacy: off)"),
    boolEntry<QV_FIELD(mcp, exposeUserName)>(
        u"mcp.exposeUserName", kLive,
        u"MCP answers name the Windows user Varnek runs as (source.userName; privacy: off)"),
    boolEntry<QV_FIELD(mcp, exposeUserDomain)>(
        u"mcp.exposeUserDomain", kLive,
        u"MCP answers name that user's domain (source.userDomain; privacy: off)"),
    boolEntry<QV_FIELD(mcp, httpEnabled)>(
        u"mcp.http.enabled", kLive, u"The main window accepts MCP clients over HTTP, always with its token"),
    enumEntry<QV_FIELD(mcp, httpBind), kBinds, kBindsAllowed>(
        u"mcp.http.bind", kLive,
        u"MCP over HTTP listens on this computer only (loopback) or on every network interface (network)"),
    intEntry<QV_FIELD(mcp, httpPort), 1024, 65535>(u"mcp.http.port", u"1024..65535", kLive,
                                                   u"MCP over HTTP: the TCP port"),
    enumEntry<QV_FIELD(log, level), kLogLevels, kLogLevelsAllowed>(
        u"log.level", kNextStart, u"Application log file: lowest severity written"),
    boolEntry<QV_FIELD(log, includePaths)>(u"log.includePaths", kNextStart,
                                           u"Application log file keeps file paths (privacy: off)"),
    intEntry<QV_FIELD(log, maxFileKB), 64, 65536>(u"log.maxFileKB", u"64..65536", kNextStart,
                                                  u"Application log: size of one file before rotation (KB)"),
    intEntry<QV_FIELD(log, maxFiles), 1, 50>(u"log.maxFiles", u"1..50", kNextStart,
                                             u"Application log: files kept, including the current one"),
    intEntry<QV_FIELD(log, maxDays), 1, 365>(u"log.maxDays", u"1..365", kNextStart,
                                             u"Application log: older files are deleted (days)"),
};
static_assert(std::size(kEntries) == SettingsRegistry::kEntryCount);

}  // namespace

std::span<const SettingEntry> SettingsRegistry::entries() {
  return kEntries;
}

const SettingEntry* SettingsRegistry::find(std::u16string_view key) {
  for (const auto& entry : kEntries) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

const SettingEntry* SettingsRegistry::find(const char16_t* key) {
  return key ? find(std::u16string_view(key)) : nullptr;
}

std::u16string_view settingAppliesText(SettingApplies applies) {
  switch (applies) {
    case SettingApplies::Live:
      return u"live";
    case SettingApplies::NewViews:
      return u"new views";
    case SettingApplies::NextStart:
      return u"next start";
  }
  return u"live";
}

std::size_t restoreSettingDefaults(Settings& settings, std::span<const std::u16string_view> keys) {
  const Settings defaults;
  std::size_t changed = 0;
  for (const auto key : keys) {
    const SettingEntry* entry = SettingsRegistry::find(key);
    if (!entry) continue;
    const std::u16string text = entry->get(defaults);
    if (text != entry->get(settings) && !entry->set(settings, text)) ++changed;
  }
  return changed;
}

std::u16string normalizeSettingInput(std::u16string_view text, const SettingEntry& entry) {
  std::u16string result(trimWideSpace(text));
  const bool digitsOnly = !result.empty() && std::all_of(result.begin(), result.end(), isAsciiDigit);
  if (entry.type == u"duration" && digitsOnly) result += u"ms";
  return result;
}

}  // namespace qv
