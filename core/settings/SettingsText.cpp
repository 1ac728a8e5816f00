/*
 * Turns a settings record into the text of settings.ini. writeSettingsText walks the key table in
 * order; an entry either writes itself or goes through writeGroup, which picks the writer for a
 * list, a placement or the layout number. They all append to one string through a shared
 * SettingsLineWriter, and the privacy switch and the size limits are applied here, on the way out.
 * migrateInvestigationRoots uses the same path to build a base for the merge.
 */
#include "core/settings/SettingsText.h"

#include <algorithm>

#include "core/settings/SettingValues.h"
#include "core/settings/SettingsCodecs.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsKeyTable.h"
#include "core/settings/SettingsLineWriter.h"
#include "core/settings/SettingsMap.h"
#include "core/text/display/DisplayText.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"

namespace qv {
namespace {

void writeMonitoredSources(SettingsLineWriter& w, std::string_view listPrefix, const Settings& s) {
  for (std::size_t i = 0; i < s.monitoredSources.size(); ++i) {
    const MonitoredSource& source = s.monitoredSources[i];
    // The index is a dotted part of its own, as in "monitor.source.1.path" for the second source,
    // which lets settingsGroupOf treat the whole list as one group.
    const std::string p = settingsListKey(listPrefix, i, ".");
    w.text(p + "path", source.path);
    w.flag(p + "enabled", source.enabled);
    w.text(p + "format", source.format);
    w.text(p + "encoding", encodingSettingName(source.encoding));
    w.text(p + "rotation", source.followOriginal ? u"original" : u"name");
    // From here on a key appears only when its value departs from Auto or is set at all.
    if (source.refresh.kind != RefreshKind::Auto) w.text(p + "refresh", pollModeText(source.refresh));
    if (source.series != SeriesMode::Auto)
      w.text(p + "series", source.series == SeriesMode::On ? u"on" : u"off");
    if (source.seriesPattern) w.text(p + "seriesPattern", *source.seriesPattern);
    if (source.seriesHistory) w.number(p + "seriesHistory", *source.seriesHistory);
  }
}

void writeLineModes(SettingsLineWriter& w, std::string_view listPrefix, const Settings& s) {
  // The format key becomes part of the file key, which the writer does not escape, so it must not
  // contain "=" or a line break.
  for (const auto& [formatKey, mode] : s.line.modes)
    w.text(std::string(listPrefix) + utf16ToUtf8(formatKey), mode);
}

void writeCustomTerminals(SettingsLineWriter& w, std::string_view listPrefix, const Settings& s) {
  const std::size_t terminals = std::min(s.terminal.custom.size(), kMaxCustomTerminals);
  for (std::size_t i = 0; i < terminals; ++i) {
    const CustomTerminalProfile& profile = s.terminal.custom[i];
    const std::string p = settingsListKey(listPrefix, i, ".");
    w.text(p + "name", profile.name);
    w.text(p + "executable", profile.executable);
    w.text(p + "arguments", profile.arguments);
    w.flag(p + "external", profile.external);
  }
}

// Neither list is kept while the user asks not to remember searches.
void writeSearchHistory(SettingsLineWriter& w, std::string_view listPrefix, const Settings& s) {
  if (!s.privacy.searchHistory) return;
  const auto limit = static_cast<std::size_t>(s.search.historyLimit);
  // The limit counts for each list on its own: with a limit of 20, lists of 30 and 5 texts leave
  // 20 and 5 lines.
  for (std::size_t i = 0; i < std::min(limit, s.search.history.size()); ++i) {
    w.text(settingsListKey(listPrefix, i), s.search.history[i]);
  }
  for (std::size_t i = 0; i < std::min(limit, s.search.globalHistory.size()); ++i) {
    w.text(settingsListKey(kGlobalSearchHistoryPrefix, i), s.search.globalHistory[i]);
  }
}

void writeAlertRules(SettingsLineWriter& w, std::string_view listPrefix, const Settings& s) {
  for (std::size_t i = 0; i < s.alertRules.size(); ++i) {
    const AlertRule& rule = s.alertRules[i];
    const std::string p = settingsListKey(listPrefix, i, ".");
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

void writeTexts(SettingsLineWriter& w, std::string_view listPrefix, const std::vector<std::u16string>& texts,
                std::size_t limit) {
  for (std::size_t i = 0; i < std::min(texts.size(), limit); ++i)
    w.text(settingsListKey(listPrefix, i), texts[i]);
}

bool isKeptSession(const KeptSearchRequest& request) {
  // Compares enumerator numbers, so a scope placed after OneSource is not kept unless this line
  // changes too.
  if (static_cast<std::uint8_t>(request.scope) > static_cast<std::uint8_t>(SearchScope::OneSource))
    return false;
  const auto& hasSessionSource = settingsCodecs().hasSessionSource;
  // The codec hook may be unset; a request with a definition is then kept without asking it.
  return !(request.definitionJson && hasSessionSource && hasSessionSource(*request.definitionJson));
}

void writeSearchSessions(SettingsLineWriter& w, std::string_view listPrefix, const Settings& s) {
  if (!s.privacy.searchHistory) return;
  std::size_t written = 0;
  for (const KeptSearchRequest& request : s.search.sessionList) {
    // Counts the requests written, not those looked at, so refused ones use up neither the limit
    // nor an index: with the second of three refused, the others become 0 and 1.
    if (written >= s.search.sessions) break;
    if (!isKeptSession(request)) continue;
    const std::string p = settingsListKey(listPrefix, written++);
    w.text(p + ".query", request.query);
    w.number(p + ".scope", static_cast<unsigned>(request.scope));
    w.text(p + ".folder", request.folder);
    // One bit per switch: regex with subfolders and nothing else is 1 + 8 = 9. Saved files hold
    // these sums, so a bit must keep its meaning.
    const unsigned flags = (request.regex ? 1 : 0) | (request.matchCase ? 2 : 0) |
                           (request.structured ? 4 : 0) | (request.withSubfolders ? 8 : 0);
    w.number(p + ".flags", flags);
    if (request.from) w.number(p + ".from", *request.from);
    if (request.to) w.number(p + ".to", *request.to);
    // The record counts ticks but the file holds seconds, so reading the key back needs the same
    // factor.
    if (request.last) w.number(p + ".last", *request.last / kTicksPerSecond);
    if (!request.savedSearch.empty()) {
      w.text(p + ".savedSearch", request.savedSearch);
      w.number(p + ".savedSearchVersion", request.savedSearchVersion);
    }
    if (!request.source.empty()) w.text(p + ".source", request.source);
    if (request.definitionJson) w.text(p + ".definition", utf8ToUtf16(*request.definitionJson));
    if (request.requester == SearchRequester::Ai) w.raw(p + ".requester", "ai");
    if (!request.description.empty()) {
      std::u16string description(cutToLength(request.description, kMaxSessionDescription));
      // One character replaces one, so the cut length still holds; a CR LF becomes two spaces.
      // Left in place, the breaks would be written as escapes.
      std::replace_if(
          description.begin(), description.end(), [](char16_t c) { return c == u'\n' || c == u'\r'; }, u' ');
      w.text(p + ".description", description);
    }
  }
}

void writeMetricWatches(SettingsLineWriter& w, std::string_view listPrefix, const Settings& s) {
  const std::size_t watches = std::min(s.metrics.watches.size(), kMaxMetricWatches);
  for (std::size_t i = 0; i < watches; ++i) {
    w.text(settingsListKey(listPrefix, i), utf8ToUtf16(s.metrics.watches[i].definitionJson));
  }
}

void writeAccessRules(SettingsLineWriter& w, std::string_view countKey, const Settings& s) {
  std::vector<std::u16string> fileRules;
  std::vector<std::u16string> eventLogRules;
  for (const StoredAiAccessRule& rule : s.mcp.accessRules) {
    // Rules meant for the session alone must not reach the disk.
    if (rule.sessionOnly) continue;
    if (rule.eventLog) {
      eventLogRules.push_back(eventLogAccessRuleText(rule));
    } else {
      fileRules.push_back(aiAccessRuleText(rule));
    }
  }
  // Rules kept as unread text go behind the stored ones, so a save does not lose them. With two
  // file rules, one of them session-only, and one unread, the count below is 2.
  fileRules.insert(fileRules.end(), s.mcp.unreadAccessRules.begin(), s.mcp.unreadAccessRules.end());
  eventLogRules.insert(eventLogRules.end(), s.mcp.unreadEventLogAccessRules.begin(),
                       s.mcp.unreadEventLogAccessRules.end());
  // Covers file rules only and is written even when it is 0; the event log rules have no count.
  w.number(countKey, fileRules.size());
  for (std::size_t i = 0; i < fileRules.size(); ++i)
    w.text(settingsListKey(kFileAccessRulePrefix, i), fileRules[i]);
  for (std::size_t i = 0; i < eventLogRules.size(); ++i)
    w.text(settingsListKey(kEventLogAccessRulePrefix, i), eventLogRules[i]);
}

void writePlacement(SettingsLineWriter& w, std::string_view prefix, const WindowPlacement& placement) {
  // Either all six keys are written or none, which fits the merge handling a placement as one
  // block.
  if (!placement.valid) return;
  const std::string p(prefix);
  w.number(p + "left", placement.left);
  w.number(p + "top", placement.top);
  w.number(p + "right", placement.right);
  w.number(p + "bottom", placement.bottom);
  w.flag(p + "maximized", placement.maximized);
  w.number(p + "dpi", placement.dpi);
}

void writeGroup(SettingsLineWriter& w, const SettingsKey& key, const Settings& s) {
  switch (key.group) {
    case SettingsKeyGroup::None:
      return;
    case SettingsKeyGroup::Layout:
      return w.number(key.fileKey, kSettingsLayoutVersion);
    case SettingsKeyGroup::MonitoredSources:
      return writeMonitoredSources(w, key.fileKey, s);
    case SettingsKeyGroup::LineModes:
      return writeLineModes(w, key.fileKey, s);
    case SettingsKeyGroup::CustomTerminals:
      return writeCustomTerminals(w, key.fileKey, s);
    case SettingsKeyGroup::SearchHistory:
      return writeSearchHistory(w, key.fileKey, s);
    case SettingsKeyGroup::AlertRules:
      return writeAlertRules(w, key.fileKey, s);
    case SettingsKeyGroup::FavoriteFolders:
      return writeTexts(w, key.fileKey, s.favoriteFolders, s.favoriteFolders.size());
    case SettingsKeyGroup::SearchSessions:
      return writeSearchSessions(w, key.fileKey, s);
    case SettingsKeyGroup::MetricWatches:
      return writeMetricWatches(w, key.fileKey, s);
    case SettingsKeyGroup::FavoriteFormats:
      return writeTexts(w, key.fileKey, s.favoriteFormats, kMaxFavoriteFormats);
    case SettingsKeyGroup::AccessRules:
      return writeAccessRules(w, key.fileKey, s);
    case SettingsKeyGroup::PickerPlacement:
      return writePlacement(w, key.fileKey, s.metrics.pickerPlacement);
    case SettingsKeyGroup::WindowPlacement:
      return writePlacement(w, key.fileKey, s.window.placement);
  }
}

}  // namespace

// The same record must give the same lines each time, because the merge compares them with the
// base to find changes. Table order also shapes the saved file, since mergeSettingsText visits our
// groups first.
std::string writeSettingsText(const Settings& s) {
  std::string out(kSettingsHeaderLine);
  out += '\n';
  SettingsLineWriter w(out);
  for (const SettingsKey& key : settingsKeyTable()) {
    if (key.write) {
      key.write(w, key, s);
    } else {
      writeGroup(w, key, s);
    }
  }
  return out;
}

std::string migrateInvestigationRoots(const Settings& settings) {
  if (!settings.mcp.legacyRootsRead) return writeSettingsText(settings);
  Settings withoutRules = settings;
  withoutRules.mcp.accessRules.clear();
  return writeSettingsText(withoutRules) + "mcp.accessRules=migrating\n";
}

}  // namespace qv
