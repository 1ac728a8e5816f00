/*
 * Finds out which layout a settings text has and lifts older ones to the current one. The table
 * kChanges stands behind both paths: migrateSettingsLayout corrects a record, and
 * upgradeSettingsText rewrites the text itself by reading, writing and parsing it again. Both
 * apply a row when the layout is below its since, so a key whose meaning changes needs one new row
 * there.
 */
#include "core/settings/SettingsLayout.h"

#include <algorithm>

#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsText.h"

namespace qv {
namespace {

constexpr std::int64_t kMaxLayout = 1000;
constexpr std::string_view kLayoutKey = "schema";

struct LayoutChange {
  std::int64_t since;    // files of an older layout meant something else by the key
  std::string_view key;  // the current key that now holds the meaning
  void (*apply)(const SettingsMap& map, Settings& settings);
};

// Older files kept the close-to-tray choice in its own switch.
void closeActionFromTraySwitch(const SettingsMap& map, Settings& s) {
  bool closeToTray = false;
  // Without a usable tray.close line the local stays false, so closeAction becomes 0.
  readBoolSetting(map, "tray.close", closeToTray);
  s.general.closeAction = closeToTray ? 1 : 0;
}

// The line tool's wrap was always on before it could be turned off.
void lineToolWraps(const SettingsMap&, Settings& s) {
  s.line.wrap = true;
}

constexpr LayoutChange kChanges[] = {
    {2, "general.closeAction", &closeActionFromTraySwitch},
    {3, "line.wrap", &lineToolWraps},
};

}  // namespace

std::int64_t readSettingsLayout(const SettingsMap& map) {
  if (map.values.empty()) return kSettingsLayoutVersion;
  const std::int64_t layout = readRangedValue(map, kLayoutKey, 1, kMaxLayout).value_or(1);
  if (layout > kSettingsLayoutVersion && map.problems) {
    map.problems->push_back(u"Settings were written by a newer Varnek; unknown options are ignored");
  }
  return layout;
}

void migrateSettingsLayout(const SettingsMap& map, std::int64_t layout, Settings& settings) {
  for (const LayoutChange& change : kChanges) {
    // A file of layout 1 gets both changes, one of layout 2 just the wrap, and one of layout 3 or
    // later neither.
    if (layout < change.since) change.apply(map, settings);
  }
}

std::string upgradeSettingsText(std::string_view text) {
  const std::int64_t layout = readSettingsLayout(parseSettingsText(text, nullptr));
  if (layout >= kSettingsLayoutVersion) return std::string(text);

  // The round trip through the record yields values in current terms. Only the keys for which
  // changed() holds are taken from it; the rest comes from the original lines.
  const SettingsMap migrated = parseSettingsText(writeSettingsText(readSettings(text, nullptr)), nullptr);
  auto changed = [&](std::string_view key) {
    return std::any_of(std::begin(kChanges), std::end(kChanges), [&](const LayoutChange& change) {
      return layout < change.since && change.key == key;
    });
  };
  std::string upgraded(kSettingsHeaderLine);
  upgraded += '\n';
  upgraded += kLayoutKey;
  upgraded += '=';
  upgraded += std::to_string(kSettingsLayoutVersion);
  upgraded += '\n';
  forEachSettingsLine(text, [&](std::string_view line, std::size_t equals) {
    if (equals == std::string_view::npos) return;
    const std::string_view key = line.substr(0, equals);
    if (key == kLayoutKey || changed(key)) return;
    upgraded += line;
    upgraded += '\n';
  });
  for (const LayoutChange& change : kChanges) {
    const std::string* value = migrated.find(change.key);
    // A key the writer left out stays out; its old line was already dropped above.
    if (layout >= change.since || !value) continue;
    upgraded += change.key;
    upgraded += '=';
    upgraded += *value;
    upgraded += '\n';
  }
  return upgraded;
}

}  // namespace qv
