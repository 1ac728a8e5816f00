/*
 * Holds the compile-time table that ties keys of the settings file to their fields, bounds and
 * functions. Small row builders supply the file's read and write functions and, for public rows, a
 * registry entry with getter and setter; keys whose text needs special handling have functions of
 * their own. settingsKeyTable() gives the rows in the order readSettings walks them, and
 * publicSettingEntries() gives the entries of the same rows in registry order. A compile-time
 * check keeps registry positions free of gaps and duplicates. The display name functions depend on
 * the codecs installed when they run.
 */
#include "core/settings/SettingsKeyTable.h"

#include <algorithm>
#include <array>

#include "core/settings/SettingFieldAccess.h"
#include "core/settings/SettingsCodecs.h"
#include "core/text/find/CaseText.h"

namespace qv {
namespace {

using namespace fields;
using Form = SettingsKeyForm;
using Group = SettingsKeyGroup;

// These values are stored in the registry entry to label a setting; no function here acts on them.
constexpr auto kLive = SettingApplies::Live;
constexpr auto kNewViews = SettingApplies::NewViews;
constexpr auto kNextStart = SettingApplies::NextStart;

// 2^32 - 1, so window.inspectorSections takes the full range of an unsigned 32-bit number.
constexpr std::int64_t kKeyMaxUInt32 = 4294967295;
// index.autoMaxBytes holds bytes while its public setting is in megabytes; the getter and setter
// below both convert with this factor.
constexpr std::uint64_t kBytesPerMB = 1048576;
// A count of megabytes, although equal to the factor above. Multiplied by kBytesPerMB it gives
// 1099511627776, the upper bound of the file row in bytes.
constexpr std::uint64_t kMaxAutoIndexMB = 1048576;

// In these lists the position of a name is its stored number, so 1 means "tray" for
// general.closeAction. Inserting or reordering names would change the meaning of files already
// saved; a new name belongs at the end. The lists are passed to choice() as reference template
// arguments, which is why they are named constants.
constexpr std::u16string_view kCloseActions[] = {u"exit", u"tray", u"ask"};
constexpr std::u16string_view kLinkedOnExit[] = {u"ask", u"close", u"leave"};
constexpr std::u16string_view kLineLayouts[] = {u"source", u"record", u"split"};
// Linux runs pwsh for both PowerShell values and the system shell, sh, for the last.
constexpr std::u16string_view kTerminalProfiles[] = {u"auto", u"pwsh", u"powershell", u"sh"};
constexpr std::u16string_view kThemes[] = {u"system", u"light", u"dark"};
// Index 1 must remain follow-original, because readRotationPolicy and writeRotationPolicy use the
// number 1 directly.
constexpr std::u16string_view kRotationPolicies[] = {u"follow-name", u"follow-original"};
constexpr std::u16string_view kPreviews[] = {u"full", u"match", u"none"};
constexpr std::u16string_view kExportEncodings[] = {u"utf-8", u"utf-8-bom", u"utf-16le"};
constexpr std::u16string_view kLineEndings[] = {u"preserve", u"crlf", u"lf"};
constexpr std::u16string_view kCleanup[] = {u"start", u"day", u"week", u"manual"};
// Kept in lower case, because readCounterNames lowers the file's text before comparing. Index 0 is
// also what writeCounterNames falls back to.
constexpr std::u16string_view kCounterNames[] = {u"system", u"english", u"both"};
// Index 1 must remain network, because readHttpBind and writeHttpBind use that number directly.
constexpr std::u16string_view kBinds[] = {u"loopback", u"network"};
constexpr std::u16string_view kLogLevels[] = {u"trace", u"debug", u"info", u"warning", u"error"};

// Must stay in ascending order: metricChoice takes the row's bounds from the first and last
// elements, here 1 and 30. A larger choice placed in the middle would lie outside those bounds and
// not be read back.
constexpr std::uint32_t kMetricIntervals[] = {1, 2, 5, 10, 30};
// The same rule of ascending order applies; the bounds are 5 and 60.
constexpr std::uint32_t kMetricRetentions[] = {5, 15, 30, 60};

// A named constant because tenths() takes its message as a reference template argument, which a
// string literal cannot be. The limits are written by hand in three places: here, in the row's
// allowed text "6..48", and in its bounds 60 and 480.
constexpr std::u16string_view kFontSizeMessage = u"expected a point size from 6 to 48";
// The same limits as the row's bounds 8 and 30, which count tenths.
constexpr std::u16string_view kLineSpacingMessage = u"expected a factor from 0.8 to 3.0";

// --- rows of the common forms ---

// A file row made public: the registry lists `entry` at `position`.
constexpr SettingsKey published(SettingsKey row, std::uint8_t position, const SettingEntry& entry) {
  // The row is a copy, filled in and returned. Key and position are set together because
  // positionsAreOneList refuses a row that has one without the other.
  row.entry = entry;
  row.position = position;
  return row;
}

// Section and Member are member pointers that lead from Settings to the field. As template
// arguments they select a readFlag and writeFlag made for that field, so the row needs only plain
// function pointers and stays a compile-time constant. No entry is set, so the registry does not
// list such a row.
template <auto Section, auto Member>
constexpr SettingsKey fileFlag(std::string_view fileKey) {
  return {.fileKey = fileKey,
          .form = Form::Flag,
          .high = 1,
          .read = &readFlag<Section, Member>,
          .write = &writeFlag<Section, Member>};
}
// Adds the public side to fileFlag. File key and registry key are separate arguments because they
// can differ: tray.minimize in the file is general.minimizeToTray in the registry.
template <auto Section, auto Member>
constexpr SettingsKey flag(std::string_view fileKey, std::uint8_t position, std::u16string_view key,
                           SettingApplies applies, std::u16string_view description) {
  return published(fileFlag<Section, Member>(fileKey), position,
                   {key, u"bool", u"true|false", description, &getBool<Section, Member>,
                    &setBool<Section, Member>, applies});
}

// The bounds are kept in the row as well as in the type, so that a reader or writer that is handed
// the row can use them, as writeSplitRatio does.
template <auto Section, auto Member, std::int64_t Low, std::int64_t High>
constexpr SettingsKey fileNumber(std::string_view fileKey) {
  return {.fileKey = fileKey,
          .form = Form::Number,
          .low = Low,
          .high = High,
          .read = &readNumber<Section, Member>,
          .write = &writeNumber<Section, Member>};
}
// One pair of bounds feeds the file row, the range text and the setter, so the three cannot drift
// apart. For view.tabWidth all of them get 1 and 16.
template <auto Section, auto Member, std::int64_t Low, std::int64_t High>
constexpr SettingsKey number(std::string_view fileKey, std::uint8_t position, std::u16string_view key,
                             SettingApplies applies, std::u16string_view description) {
  // Stops the build when a public row is given a negative lower bound. A file-only row built with
  // fileNumber does not pass this test.
  static_assert(Low >= 0, "public numbers are unsigned");
  // The view points into kRangeText, a variable template with static storage, so it stays valid as
  // long as the table. A text built as a temporary could not be used here.
  return published(fileNumber<Section, Member, Low, High>(fileKey), position,
                   {key, u"int", kRangeText<Low, High, false>.view(), description, &getInt<Section, Member>,
                    &setInt<Section, Member, Low, High>, applies});
}
// In the file a duration is a plain number like those of number(), so monitor.pollMs takes 50 to
// 60000. Only the registry side differs: getter, setter and range text are the duration forms.
template <auto Section, auto Member, std::int64_t Low, std::int64_t High>
constexpr SettingsKey duration(std::string_view fileKey, std::uint8_t position, std::u16string_view key,
                               SettingApplies applies, std::u16string_view description) {
  return published(fileNumber<Section, Member, Low, High>(fileKey), position,
                   {key, u"duration", kRangeText<Low, High, true>.view(), description,
                    &getDuration<Section, Member>, &setDuration<Section, Member, Low, High>, applies});
}
// The file keeps the stored value, the registry its name.
template <auto Section, auto Member, const auto& Names>
constexpr SettingsKey choice(std::string_view fileKey, std::uint8_t position, std::u16string_view key,
                             SettingApplies applies, std::u16string_view description) {
  // The upper bound is the last index: the three names of kCloseActions give 0 to 2. A name added
  // to the list therefore widens the range accepted from the file without another edit.
  return published(fileNumber<Section, Member, 0, std::size(Names) - 1>(fileKey), position,
                   {key, u"enum", kJoinedText<Names>.view(), description, &getEnum<Section, Member, Names>,
                    &setEnum<Section, Member, Names>, applies});
}
// The file counts in tenths, so a font size of 10.5 points is 105 there, within 60 to 480. Unlike
// in number(), the allowed text is not generated: the caller writes it and must keep it in step
// with LowTenths and HighTenths.
template <auto Section, auto Member, std::int64_t LowTenths, std::int64_t HighTenths, const auto& Message>
constexpr SettingsKey tenths(std::string_view fileKey, std::uint8_t position, std::u16string_view key,
                             std::u16string_view allowed, SettingApplies applies,
                             std::u16string_view description) {
  return {.fileKey = fileKey,
          .form = Form::Tenths,
          .low = LowTenths,
          .high = HighTenths,
          .read = &readTenths<Section, Member>,
          .write = &writeTenthsSetting<Section, Member>,
          .entry = {key, u"number", allowed, description, &getNumber<Section, Member>,
                    &setNumber<Section, Member, LowTenths, HighTenths, Message>, applies},
          .position = position};
}

// Text rows leave low and high unset. A text with rules of its own keeps Form::Text but brings its
// own reader, as mcp.displayName does.
template <auto Section, auto Member>
constexpr SettingsKey fileText(std::string_view fileKey) {
  return {.fileKey = fileKey,
          .form = Form::Text,
          .read = &readText<Section, Member>,
          .write = &writeText<Section, Member>};
}
// The allowed column just says "text". A setting that needs a narrower description spells out its
// whole row in the table, as mcp.displayName does.
template <auto Section, auto Member>
constexpr SettingsKey text(std::string_view fileKey, std::uint8_t position, std::u16string_view key,
                           SettingApplies applies, std::u16string_view description) {
  return published(fileText<Section, Member>(fileKey), position,
                   {key, u"string", u"text", description, &getString<Section, Member>,
                    &setString<Section, Member>, applies});
}

// A group row has no read function, and that is what makes readKey pass it to readGroup. Its file
// key is mostly a prefix, such as "line.mode.", which the group's reader extends with a number or
// a name.
constexpr SettingsKey group(std::string_view fileKey, Group which) {
  return {.fileKey = fileKey, .form = Form::Group, .group = which};
}

// --- keys with forms of their own ---

// The split ratio is written within its bounds, so a ratio dragged past them still reads back.
void writeSplitRatio(SettingsLineWriter& w, const SettingsKey& key, const Settings& s) {
  // The row's bounds are 200 and 800, so a ratio of 850 is written as 800. The explicit type is
  // needed because std::clamp wants the value and both bounds to be of one type.
  w.number(key.fileKey, std::clamp<std::int64_t>(s.line.splitRatio, key.low, key.high));
}

// An encoding name the file cannot use is ignored.
void readEncoding(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  // A missing key and an unknown name both leave the field alone, so the default encoding stands.
  if (auto name = readTextValue(map, key.fileKey)) {
    if (auto encoding = parseEncodingName(*name)) s.viewer.encoding = *encoding;
  }
}
// Writes a name from encodingSettingName, the counterpart of the parseEncodingName call in
// readEncoding; the numeric encoding value does not appear in the file.
void writeEncoding(SettingsLineWriter& w, const SettingsKey& key, const Settings& s) {
  w.text(key.fileKey, encodingSettingName(s.viewer.encoding));
}
// Gives the same name that writeEncoding puts in the file, so registry and file agree on the
// spelling.
std::u16string getEncoding(const Settings& s) {
  return std::u16string(encodingSettingName(s.viewer.encoding));
}
// Assigns only after the text has parsed, so a refusal leaves the settings as they were.
Checked<void> setEncoding(Settings& s, std::u16string_view text) {
  const auto value = parseEncodingName(text);
  // The names in this message are listed a second time in the view.encoding row. Both lists are
  // written by hand and have to change together.
  if (!value)
    return Refusal(u"expected auto, utf-8, utf-16le, utf-16be, ansi, oem, windows-1250 or windows-1252");
  s.viewer.encoding = *value;
  return {};
}

// The file keeps bytes, the registry megabytes.
std::u16string indexAutoMaxText(const Settings& s) {
  // Integer division rounds down: 1572864 bytes from the file are shown as 1, and anything under
  // 1048576 bytes as 0.
  return format(u"{}", s.index.autoMaxBytes / kBytesPerMB);
}
// Takes whole megabytes, 0 included, and stores bytes: "50" becomes 52428800.
Checked<void> setAutoIndexMB(Settings& s, std::u16string_view text) {
  const auto value = parseDecimalU64(text);
  // The limit is tested before the multiplication, so the product is at most 1099511627776 and
  // cannot overflow 64 bits.
  if (!value || *value > kMaxAutoIndexMB)
    return Refusal(format(u"expected a number from {} to {}", 0, kMaxAutoIndexMB));
  s.index.autoMaxBytes = *value * kBytesPerMB;
  return {};
}

// "original" follows the original file; any other text follows the name.
void readRotationPolicy(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  // A missing key gives an empty optional, which does not equal the word, so the policy keeps its
  // starting value. The comparison is exact: "Original" with a capital does not match.
  if (readTextValue(map, key.fileKey) == u"original") s.rotation.policy = 1;
}
// The file's words are shorter than the registry's follow-name and follow-original.
// readRotationPolicy looks for exactly "original", so that word has to change in both functions or
// in neither.
void writeRotationPolicy(SettingsLineWriter& w, const SettingsKey& key, const Settings& s) {
  w.text(key.fileKey, s.rotation.policy == 1 ? u"original" : u"name");
}

// Only "network" opens the port to the network; anything else keeps it on this computer.
void readHttpBind(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  // Assigns on each call, even without the key, so the result is loopback unless the exact word is
  // found. "Network" with a capital also gives loopback.
  s.mcp.httpBind = readTextValue(map, key.fileKey) == u"network" ? 1 : 0;
}
// A stored value other than 1 is written as loopback, in line with what readHttpBind makes of
// other words.
void writeHttpBind(SettingsLineWriter& w, const SettingsKey& key, const Settings& s) {
  w.text(key.fileKey, s.mcp.httpBind == 1 ? u"network" : u"loopback");
}

// The names, in any case.
void readCounterNames(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  const auto text = readTextValue(map, key.fileKey);
  // Without the key the default stays and nothing is reported; only a text that is present but
  // unknown leads to the message below.
  if (!text) return;
  const std::u16string lower = toLowerAscii(*text);
  // The index of the match is the stored value: "English" is lowered to "english", matches index 1
  // and stores 1.
  for (std::uint8_t i = 0; i < std::size(kCounterNames); ++i) {
    if (lower == kCounterNames[i]) {
      s.metrics.counterNames = i;
      return;
    }
  }
  // Quotes the text as the user wrote it, not the lowered copy. The row is marked readLast, so
  // this message comes after those of the first pass in readSettings.
  if (map.problems)
    map.problems->push_back(u"Ignored metrics.counterNames \"" + *text + u"\" (system, english or both)");
}
void writeCounterNames(SettingsLineWriter& w, const SettingsKey& key, const Settings& s) {
  const std::uint8_t value = s.metrics.counterNames;
  // A stored value of 3 or more would index past the three names, so it is written as "system"
  // instead.
  w.text(key.fileKey, kCounterNames[value < std::size(kCounterNames) ? value : 0]);
}

// A number between the first and the last choice that is none of them reads as the default.
template <auto Member, const auto& Choices>
void readMetricChoice(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  // The row's bounds are the first and last choice, so this call alone cannot tell a choice from a
  // number between two choices.
  const auto value = readRangedValue(map, key.fileKey, key.low, key.high);
  if (!value) return;
  // For the intervals, 7 lies within 1 to 30 but is not in the list, so it counts as unknown; 10
  // is found and kept.
  const bool known = std::find(std::begin(Choices), std::end(Choices), *value) != std::end(Choices);
  // The default comes from a fresh Settings object, so it is not repeated here and follows a
  // change of the record's own default.
  s.metrics.*Member = known ? static_cast<std::uint32_t>(*value) : Settings().metrics.*Member;
}
// The registry calls this an enum, but its values are the numbers themselves: 5 is stored as 5,
// where choice() would store an index. That is why the getter is getInt, and why the choices can
// be extended without changing the meaning of saved files.
template <auto Member, const auto& Choices>
constexpr SettingsKey metricChoice(std::string_view fileKey, std::uint8_t position, std::u16string_view key,
                                   std::u16string_view description) {
  return {
      .fileKey = fileKey,
      .form = Form::Number,
      .low = std::begin(Choices)[0],
      .high = std::end(Choices)[-1],
      .read = &readMetricChoice<Member, Choices>,
      .write = &writeNumber<&Settings::metrics, Member>,
      .entry = {key, u"enum", kJoinedText<Choices>.view(), description, &getInt<&Settings::metrics, Member>,
                &setChoiceNumber<&Settings::metrics, Member, Choices>, kLive},
      .position = position};
}

// Checked through the installed codecs: the MCP engine owns what a display name may be.
void readDisplayName(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  const auto text = readTextValue(map, key.fileKey);
  if (!text) return;
  // The codecs are fetched at each call, so the check in force when the file is read is the one
  // that counts. It needs no test for an empty function, because both the defaults and
  // installSettingsCodecs supply one.
  if (const auto checked = settingsCodecs().checkDisplayName(*text); !checked) {
    // The report depends on a problem list being given; the refused name is ignored in either
    // case, and the field keeps its value.
    if (map.problems) map.problems->push_back(u"mcp.displayName: " + checked.problem());
    return;
  }
  // The check gets the text as read, and the trimmed form is stored. setDisplayName does the same,
  // so one text gives one name whichever way it comes in.
  s.mcp.displayName = trimSettingText(*text);
}
// Uses the same check as readDisplayName but hands the refusal to the caller instead of noting a
// problem. The old name stays in place on a refusal.
Checked<void> setDisplayName(Settings& s, std::u16string_view text) {
  if (auto checked = settingsCodecs().checkDisplayName(text); !checked) return checked;
  s.mcp.displayName = trimSettingText(text);
  return {};
}
// Built at compile time from kMaxDisplayNameUnits, so it follows that limit; with 64 it reads
// "text, at most 64 characters". It is a named constant because the table keeps a view into it,
// and a view into a temporary would dangle.
constexpr FixedText kDisplayNameAllowed = [] {
  FixedText allowed;
  allowed.append(u"text, at most ");
  allowed.appendNumber(kMaxDisplayNameUnits);
  allowed.append(u" characters");
  return allowed;
}();

// One character; any other text is ignored.
void readDelimiter(const SettingsMap& map, const SettingsKey& key, Settings& s) {
  // size() counts UTF-16 units, so a semicolon passes, while a character outside the Basic
  // Multilingual Plane takes two units and is ignored like any longer text.
  if (auto delimiter = readTextValue(map, key.fileKey); delimiter && delimiter->size() == 1) {
    s.format.customDelimiter = delimiter->front();
  }
}
// The text writer takes a string, so the single unit is wrapped in one of length 1, the only
// length readDelimiter accepts.
void writeDelimiter(SettingsLineWriter& w, const SettingsKey& key, const Settings& s) {
  w.text(key.fileKey, std::u16string(1, s.format.customDelimiter));
}

// Not written while the explorer is told not to remember it.
void writeLastFolder(SettingsLineWriter& w, const SettingsKey& key, const Settings& s) {
  // The key is left out altogether rather than written with an empty value. The row's reader needs
  // no matching test, since it then simply has no key to read.
  if (s.explorer.rememberFolder) w.text(key.fileKey, s.explorer.lastFolder);
}

// readSettings walks these rows from top to bottom, so a row that limits a list stands above it:
// search.historyLimit before "search.history.", search.sessions before "search.session.". The
// number in a public row is its registry position, which is independent of the order here:
// general.restoreWindow is the second flag but has position 5. A new public row needs an unused
// position and a kEntryCount to match, or the build stops. The file key is what saved files
// contain; after a rename, the row no longer finds the values stored under the old key.
constexpr SettingsKey kKeys[] = {
    group("schema", Group::Layout),
    flag<QV_FIELD(general, singleInstance)>("general.singleInstance", 0, u"general.singleInstance",
                                            kNextStart, u"Reuse the running Varnek for new files"),
    flag<QV_FIELD(general, restoreWindow)>("general.restoreWindow", 5, u"general.restoreWindow", kNextStart,
                                           u"Restore the window position at start"),
    flag<QV_FIELD(general, restoreWorkspace)>("general.restoreWorkspace", 6, u"general.restoreWorkspace",
                                              kLive, u"Reopen the previous workspace at start"),
    choice<QV_FIELD(general, closeAction), kCloseActions>("general.closeAction", 1, u"general.closeAction",
                                                          kLive, u"What closing the main window does"),
    choice<QV_FIELD(general, linkedWindowsOnExit), kLinkedOnExit>(
        "general.linkedWindowsOnExit", 2, u"general.linkedWindowsOnExit", kLive,
        u"Exiting the main window while linked windows are open: ask, close them, or leave them running"),
    fileNumber<QV_FIELD(linked, content), 0, 2>("linked.content"),
    fileFlag<QV_FIELD(linked, copyViewState)>("linked.copyViewState"),
    flag<QV_FIELD(general, minimizeToTray)>("tray.minimize", 3, u"general.minimizeToTray", kLive,
                                            u"Minimizing hides Varnek in the notification area"),
    flag<QV_FIELD(general, trayIcon)>("tray.always", 4, u"general.trayIcon", kLive,
                                      u"Always show the notification-area icon"),
    group("monitor.source.", Group::MonitoredSources),
    flag<QV_FIELD(viewer, lineNumbers)>("view.lineNumbers", 7, u"viewer.lineNumbers", kNewViews,
                                        u"Show line numbers in new views"),
    flag<QV_FIELD(viewer, observationTime)>("view.observationTime", 8, u"viewer.observationTime", kNewViews,
                                            u"Show observation timestamps in new views"),
    flag<QV_FIELD(viewer, followOnOpen)>("view.followOnOpen", 9, u"viewer.followOnOpen", kNewViews,
                                         u"New views follow the end of the file (LIVE)"),
    flag<QV_FIELD(viewer, newLinesWhenPaused)>(
        "view.newLinesWhenPaused", 10, u"viewer.newLinesWhenPaused", kLive,
        u"A paused view counts the lines that arrived since (PAUSED +n)"),
    flag<QV_FIELD(viewer, highlightCurrentLine)>("view.highlightCurrentLine", 11,
                                                 u"viewer.highlightCurrentLine", kLive,
                                                 u"Subtle background on the line with the caret"),
    flag<QV_FIELD(viewer, wordWrap)>("view.wordWrap", 12, u"viewer.wordWrap", kNewViews,
                                     u"New file views wrap long lines (off: one line per row)"),
    flag<QV_FIELD(line, wrap)>("line.wrap", 13, u"line.wrap", kLive,
                               u"LINE tool view wraps the line to the panel width"),
    choice<QV_FIELD(line, layout), kLineLayouts>(
        "line.layout", 14, u"line.layout", kLive,
        u"LINE tool layout: the source, the record, or both side by side"),
    [] {
      // Called on the spot, this lambda starts from the row that number() builds and changes one
      // member, while the table stays a constant expression.
      SettingsKey row = number<QV_FIELD(line, splitRatio), 200, 800>(
          "line.splitRatio", 15, u"line.splitRatio", kLive,
          u"LINE tool Split: the Source pane's share of the width, per mille");
      // Only the writer is replaced. The bounds set by number() remain and are what
      // writeSplitRatio clamps to.
      row.write = &writeSplitRatio;
      return row;
    }(),
    flag<QV_FIELD(line, colorize)>("line.colorize", 16, u"line.colorize", kLive,
                                   u"LINE tool: syntax colours in Source and Text (display only)"),
    group("line.mode.", Group::LineModes),
    number<QV_FIELD(viewer, tabWidth), 1, 16>("view.tabWidth", 19, u"viewer.tabWidth", kNewViews,
                                              u"Tab stop width in columns"),
    number<QV_FIELD(viewer, liveFrameRate), 10, 60>(
        "view.liveFrameRate", 20, u"viewer.liveFrameRate", kNewViews,
        u"LIVE: at most this many frames per second follow new data (lower: less CPU)"),
    {.fileKey = "view.encoding",
     .form = Form::Named,
     .read = &readEncoding,
     .write = &writeEncoding,
     .entry = {u"viewer.encoding", u"enum",
               u"auto|utf-8|utf-16le|utf-16be|ansi|oem|windows-1250|windows-1252",
               u"Default encoding for new files", &getEncoding, &setEncoding, kNewViews},
     .position = 21},
    text<QV_FIELD(appearance, fontFamily)>("view.fontFamily", 23, u"appearance.fontFamily", kLive,
                                           u"Viewer font (empty = automatic monospace)"),
    tenths<QV_FIELD(appearance, fontSize), 60, 480, kFontSizeMessage>(
        "view.fontSizeTenths", 24, u"appearance.fontSize", u"6..48", kLive, u"Viewer font size in points"),
    choice<QV_FIELD(appearance, theme), kThemes>("view.theme", 25, u"appearance.theme", kLive,
                                                 u"Color theme"),
    tenths<QV_FIELD(appearance, lineSpacing), 8, 30, kLineSpacingMessage>(
        "view.lineSpacingTenths", 26, u"appearance.lineSpacing", u"0.8..3.0", kLive, u"Line spacing factor"),
    choice<QV_FIELD(terminal, profile), kTerminalProfiles>("terminal.profile", 17, u"terminal.profile",
                                                           kNewViews, u"Shell of a new terminal"),
    number<QV_FIELD(terminal, scrollback), 1000, 100000>(
        "terminal.scrollback", 18, u"terminal.scrollback", kNewViews,
        u"Lines a terminal keeps for scrolling back (memory only)"),
    group("terminal.custom.", Group::CustomTerminals),
    duration<QV_FIELD(monitoring, pollInterval), 50, 60000>("monitor.pollMs", 27, u"monitoring.pollInterval",
                                                            kLive,
                                                            u"Safety-net poll while the window is visible"),
    duration<QV_FIELD(monitoring, pollIntervalHidden), 100, 600000>(
        "monitor.pollHiddenMs", 28, u"monitoring.pollIntervalHidden", kLive, u"Safety-net poll while hidden"),
    published(
        fileNumber<QV_FIELD(index, autoMaxBytes), 0, kMaxAutoIndexMB * kBytesPerMB>("index.autoMaxBytes"), 22,
        {u"index.autoMaxMB", u"int", kRangeText<0, kMaxAutoIndexMB, false>.view(),
         u"Build the full line index automatically for files up to this size (MB; 0 = only on request)",
         &indexAutoMaxText, &setAutoIndexMB, kNewViews}),
    {.fileKey = "monitor.rotation",
     .form = Form::Named,
     .read = &readRotationPolicy,
     .write = &writeRotationPolicy,
     .entry = {u"rotation.policy", u"enum", kJoinedText<kRotationPolicies>.view(),
               u"Default log-rotation policy", &getEnum<QV_FIELD(rotation, policy), kRotationPolicies>,
               &setEnum<QV_FIELD(rotation, policy), kRotationPolicies>, kNewViews},
     .position = 29},
    number<QV_FIELD(rotation, retainedFiles), 1, 50>("monitor.retainedRotated", 30, u"rotation.retainedFiles",
                                                     kNextStart, u"Rotated files remembered per path"),
    flag<QV_FIELD(rotation, followDatedNames)>(
        "monitor.seriesFollow", 31, u"rotation.followDatedNames", kLive,
        u"Follow dated file rotation automatically (app_2026-10-14.log -> app_2026-10-15.log)"),
    number<QV_FIELD(rotation, seriesHistory), 0, 50>("monitor.seriesHistory", 32, u"rotation.seriesHistory",
                                                     kLive,
                                                     u"Previous generations a tab's rotation menu lists"),
    flag<QV_FIELD(search, matchCase)>("search.matchCase", 33, u"search.matchCase", kNewViews,
                                      u"Default for Match case"),
    flag<QV_FIELD(search, regex)>("search.regex", 34, u"search.regex", kNewViews,
                                  u"Default for Regular expression"),
    flag<QV_FIELD(search, wrap)>("search.wrap", 35, u"search.wrap", kNewViews, u"Default for Wrap around"),
    number<QV_FIELD(search, historyLimit), 0, 200>("search.historyLimit", 36, u"search.historyLimit", kLive,
                                                   u"Remembered search terms"),
    group("search.history.", Group::SearchHistory),
    number<QV_FIELD(alerts, historyInMemory), 1, 10000>("alerts.historyInMemory", 41,
                                                        u"alerts.historyInMemory", kNextStart,
                                                        u"Recent alerts kept in memory for the Alerts view"),
    flag<QV_FIELD(alerts, history)>("alerts.persist", 39, u"alerts.history", kNextStart,
                                    u"Keep a persistent alert history"),
    choice<QV_FIELD(alerts, historyPreview), kPreviews>("alerts.preview", 40, u"alerts.historyPreview", kLive,
                                                        u"Text stored with each alert"),
    number<QV_FIELD(alerts, historyMaxRecords), 100, 1000000>(
        "alerts.historyMaxRecords", 42, u"alerts.historyMaxRecords", kNextStart, u"Alert history size limit"),
    number<QV_FIELD(alerts, historyMaxAgeDays), 1, 3650>("alerts.historyMaxAgeDays", 43,
                                                         u"alerts.historyMaxAgeDays", kNextStart,
                                                         u"Alert history age limit (days)"),
    flag<QV_FIELD(alerts, notificationText)>("alerts.notificationText", 44, u"alerts.notificationText", kLive,
                                             u"Show matching text in desktop notifications"),
    fileFlag<QV_FIELD(alerts, definitionsMigrated)>("alerts.definitionsMigrated"),
    number<QV_FIELD(alerts, incidentMaxCount), 10, 100000>(
        "alerts.incidentMaxCount", 45, u"alerts.incidentMaxCount", kNextStart, u"Alert incidents kept"),
    number<QV_FIELD(alerts, incidentMaxAgeDays), 1, 3650>("alerts.incidentMaxAgeDays", 46,
                                                          u"alerts.incidentMaxAgeDays", kNextStart,
                                                          u"Alert incident age limit (days)"),
    number<QV_FIELD(alerts, incidentMaxMB), 16, 65536>("alerts.incidentMaxMB", 47, u"alerts.incidentMaxMB",
                                                       kNextStart, u"Alert incident evidence on disk (MB)"),
    number<QV_FIELD(evidence, maxStoreMB), 16, 1048576>(
        "evidence.maxStoreMB", 48, u"evidence.maxStoreMB", kLive,
        u"Evidence Store: the most its packages may take on disk (MB)"),
    number<QV_FIELD(evidence, maxPackageMB), 1, 4000>(
        "evidence.maxPackageMB", 49, u"evidence.maxPackageMB", kLive,
        u"Evidence Store: the most one evidence package may take (MB)"),
    number<QV_FIELD(evidence, maxFullFileMB), 1, 4000>(
        "evidence.maxFullFileMB", 50, u"evidence.maxFullFileMB", kLive,
        u"Evidence Store: the most one full-file evidence package may take (MB)"),
    number<QV_FIELD(evidence, minFreeMB), 0, 1048576>("evidence.minFreeMB", 51, u"evidence.minFreeMB", kLive,
                                                      u"Evidence Store: free disk space always kept (MB)"),
    number<QV_FIELD(evidence, warnPercent), 50, 100>(
        "evidence.warnPercent", 52, u"evidence.warnPercent", kLive,
        u"Evidence Store: warn when this share of its limit is used (%)"),
    group("alert.", Group::AlertRules),
    {.fileKey = "format.customDelimiter",
     .form = Form::Character,
     .read = &readDelimiter,
     .write = &writeDelimiter},
    fileFlag<QV_FIELD(format, customHeader)>("format.customHeader"),
    fileText<QV_FIELD(format, customPattern)>("format.customPattern"),
    choice<QV_FIELD(exports, encoding), kExportEncodings>("export.encoding", 53, u"export.encoding", kLive,
                                                          u"Export: default encoding of the written file"),
    choice<QV_FIELD(exports, lineEndings), kLineEndings>("export.lineEndings", 54, u"export.lineEndings",
                                                         kLive,
                                                         u"Export: default line endings of the written file"),
    choice<QV_FIELD(cleanup, evidenceCopies), kCleanup>(
        "cleanup.evidenceCopies", 55, u"cleanup.evidenceCopies", kNextStart,
        u"When the evidence copies of Open Evidence as Log are removed: at every start, a day or a week "
        u"after they "
        u"were made, or only with Clean Now"),
    flag<QV_FIELD(privacy, searchHistory)>("privacy.searchHistory", 56, u"privacy.searchHistory", kLive,
                                           u"Remember search terms and Search Results sessions"),
    flag<QV_FIELD(privacy, jobHistory)>(
        "privacy.jobHistory", 57, u"privacy.jobHistory", kNextStart,
        u"Keep the Jobs history across restarts (off: removed at the next start)"),
    flag<QV_FIELD(privacy, recentFiles)>("privacy.recentFiles", 58, u"privacy.recentFiles", kLive,
                                         u"Remember recently opened files"),
    flag<QV_FIELD(privacy, recentFolders)>("privacy.recentFolders", 59, u"privacy.recentFolders", kLive,
                                           u"Remember recently used folders"),
    number<QV_FIELD(privacy, recentFilesLimit), 1, 500>(
        "history.recentFilesLimit", 60, u"privacy.recentFilesLimit", kNextStart, u"Recent files kept"),
    number<QV_FIELD(privacy, recentFoldersLimit), 1, 500>(
        "history.recentFoldersLimit", 61, u"privacy.recentFoldersLimit", kNextStart, u"Recent folders kept"),
    group("favorite.", Group::FavoriteFolders),
    fileFlag<QV_FIELD(explorer, visible)>("explorer.visible"),
    fileFlag<QV_FIELD(explorer, collapsed)>("explorer.collapsed"),
    fileNumber<QV_FIELD(explorer, width), 120, 2000>("explorer.width"),
    fileFlag<QV_FIELD(explorer, rememberFolder)>("explorer.rememberFolder"),
    [] {
      // Starts from an ordinary text row, so the folder is read like other texts and the row stays
      // out of the registry.
      SettingsKey row = fileText<QV_FIELD(explorer, lastFolder)>("explorer.lastFolder");
      // Makes writing depend on explorer.rememberFolder; the standard text writer knows nothing of
      // that other setting.
      row.write = &writeLastFolder;
      return row;
    }(),
    flag<QV_FIELD(explorer, showHidden)>("explorer.showHidden", 62, u"explorer.showHidden", kLive,
                                         u"Explorer shows hidden files"),
    text<QV_FIELD(explorer, filter)>("explorer.filter", 63, u"explorer.filter", kLive,
                                     u"Explorer file filter, e.g. *.log;*.txt"),
    flag<QV_FIELD(explorer, searchSubfolders)>("explorer.subfolders", 64, u"explorer.searchSubfolders", kLive,
                                               u"Explorer searches include subfolders"),
    number<QV_FIELD(explorer, workers), 0, 16>("explorer.workers", 65, u"explorer.workers", kNextStart,
                                               u"Threads for folder searches (0 = automatic)"),
    fileNumber<QV_FIELD(explorer, treeShare), 100, 900>("explorer.treeShare"),
    fileNumber<QV_FIELD(explorer, sortColumn), 0, 2>("explorer.sortColumn"),
    fileFlag<QV_FIELD(explorer, sortDescending)>("explorer.sortDescending"),
    fileFlag<QV_FIELD(explorer, followActive)>("explorer.followActive"),
    number<QV_FIELD(search, sessions), 1, 50>(
        "search.sessions", 37, u"search.sessions", kNextStart,
        u"Search Results sessions kept (their requests, across restarts)"),
    flag<QV_FIELD(search, interactiveSpeed)>(
        "search.interactiveSpeed", 38, u"search.interactiveSpeed", kNextStart,
        u"A running search asks the system not to slow its threads down"),
    group("search.session.", Group::SearchSessions),
    flag<QV_FIELD(shell, jumpList)>("shell.jumpList", 66, u"shell.jumpList", kLive,
                                    u"Offer Varnek's tasks on its menu entry"),
    flag<QV_FIELD(shell, jumpRecentFiles)>("shell.jumpRecentFiles", 67, u"shell.jumpRecentFiles", kLive,
                                           u"Menu entry tasks: recent files"),
    flag<QV_FIELD(shell, jumpRecentFolders)>("shell.jumpRecentFolders", 68, u"shell.jumpRecentFolders", kLive,
                                             u"Menu entry tasks: recent folders"),
    flag<QV_FIELD(shell, jumpFavorites)>("shell.jumpFavorites", 69, u"shell.jumpFavorites", kLive,
                                         u"Menu entry tasks: favorite folders"),
    flag<QV_FIELD(shell, portableIntegration)>(
        "shell.portableIntegration", 70, u"shell.portableIntegration", kLive,
        u"A portable copy also keeps the menu entry's tasks (desktop state of your user profile)"),
    choice<QV_FIELD(log, level), kLogLevels>("log.level", 89, u"log.level", kNextStart,
                                             u"Application log file: lowest severity written"),
    flag<QV_FIELD(log, includePaths)>("log.includePaths", 90, u"log.includePaths", kNextStart,
                                      u"Application log file keeps file paths (privacy: off)"),
    number<QV_FIELD(log, maxFileKB), 64, 65536>("log.maxFileKB", 91, u"log.maxFileKB", kNextStart,
                                                u"Application log: size of one file before rotation (KB)"),
    number<QV_FIELD(log, maxFiles), 1, 50>("log.maxFiles", 92, u"log.maxFiles", kNextStart,
                                           u"Application log: files kept, including the current one"),
    number<QV_FIELD(log, maxDays), 1, 365>("log.maxDays", 93, u"log.maxDays", kNextStart,
                                           u"Application log: older files are deleted (days)"),
    fileText<QV_FIELD(output, channel)>("output.channel"),
    fileFlag<QV_FIELD(output, showDebug)>("output.showDebug"),
    fileFlag<QV_FIELD(window, inspector)>("window.inspector"),
    fileFlag<QV_FIELD(window, inspectorCollapsed)>("window.inspectorCollapsed"),
    fileNumber<QV_FIELD(window, inspectorSections), 0, kKeyMaxUInt32>("window.inspectorSections"),
    fileFlag<QV_FIELD(bottomPanel, visible)>("bottomPanel.visible"),
    fileNumber<QV_FIELD(bottomPanel, height), 60, 4000>("bottomPanel.height"),
    fileFlag<QV_FIELD(bottomPanel, collapsed)>("bottomPanel.collapsed"),
    fileText<QV_FIELD(bottomPanel, tab)>("bottomPanel.tab"),
    group("metrics.watch.", Group::MetricWatches),
    metricChoice<&Settings::Metrics::interval, kMetricIntervals>(
        "metrics.interval", 71, u"metrics.interval",
        u"Metrics: seconds between two samples of the METRICS panel's counters"),
    metricChoice<&Settings::Metrics::retention, kMetricRetentions>(
        "metrics.retention", 72, u"metrics.retention", u"Metrics: minutes of history kept in memory"),
    {.fileKey = "metrics.counterNames",
     .form = Form::Named,
     .read = &readCounterNames,
     .write = &writeCounterNames,
     .entry = {u"metrics.counterNames", u"enum", kJoinedText<kCounterNames>.view(),
               u"Metrics: counter names in the language of the system, in English, or both (display only)",
               &getEnum<QV_FIELD(metrics, counterNames), kCounterNames>,
               &setEnum<QV_FIELD(metrics, counterNames), kCounterNames>, kLive},
     .position = 73,
     .readLast = true},
    flag<QV_FIELD(mcp, allowWindow)>("mcp.allowWindow", 74, u"mcp.allowWindow", kLive,
                                     u"AI clients (varnek mcp --stdio) may read the main window's sources"),
    flag<QV_FIELD(mcp, allowFormatSave)>(
        "mcp.allowFormatSave", 75, u"mcp.allowFormatSave", kLive,
        u"AI clients may also save custom format profiles (AI access must be on)"),
    flag<QV_FIELD(mcp, allowSearchSave)>(
        "mcp.allowSearchSave", 76, u"mcp.allowSearchSave", kLive,
        u"AI clients may also save, change and delete Saved Searches and Metric Sets (AI access must be on)"),
    flag<QV_FIELD(mcp, allowAlertManage)>(
        "mcp.allowAlertManage", 77, u"mcp.allowAlertManage", kLive,
        u"AI clients may also create, change, enable, disable and delete alerts (AI access must be on)"),
    flag<QV_FIELD(mcp, allowEvidenceSave)>("mcp.allowEvidenceSave", 78, u"mcp.allowEvidenceSave", kLive,
                                           u"AI clients may also save evidence packages (redacted, in "
                                           u"the Evidence Store) and pin searches; deleting "
                                           u"needs the user's confirmation (AI access must be on)"),
    flag<QV_FIELD(mcp, traceRecord)>(
        "mcp.trace.record", 79, u"mcp.trace.record", kLive,
        u"Record what AI clients do through Varnek (their tool calls, protected; "
        u"never prompts or reasoning) - Tools > AI Investigation Activity"),
    flag<QV_FIELD(mcp, traceMemoryOnly)>("mcp.trace.memoryOnly", 80, u"mcp.trace.memoryOnly", kNextStart,
                                         u"Keep the AI investigation activity in memory only - nothing "
                                         u"written to disk; gone when Varnek closes"),
    flag<QV_FIELD(mcp, traceEmbedInEvidence)>(
        "mcp.trace.embedInEvidence", 81, u"mcp.trace.embedInEvidence", kLive,
        u"Evidence an AI client saves also carries its investigation's activity (ai/activity.json and .txt, "
        u"hash-covered)"),
    {.fileKey = "mcp.displayName",
     .form = Form::Text,
     .read = &readDisplayName,
     .write = &writeText<QV_FIELD(mcp, displayName)>,
     .entry = {u"mcp.displayName", u"string", kDisplayNameAllowed.view(),
               u"Your name for this Varnek node in every MCP answer's source (empty = none) - a label, never "
               u"a key",
               &getString<QV_FIELD(mcp, displayName)>, &setDisplayName, kLive},
     .position = 82},
    flag<QV_FIELD(mcp, exposeComputerName)>(
        "mcp.exposeComputerName", 83, u"mcp.exposeComputerName", kLive,
        u"MCP answers name this computer (source.nodeName; privacy: off)"),
    flag<QV_FIELD(mcp, exposeUserName)>(
        "mcp.exposeUserName", 84, u"mcp.exposeUserName", kLive,
        u"MCP answers name the user Varnek runs as (source.userName; privacy: off)"),
    flag<QV_FIELD(mcp, exposeUserDomain)>(
        "mcp.exposeUserDomain", 85, u"mcp.exposeUserDomain", kLive,
        u"MCP answers name that user's domain (source.userDomain; privacy: off)"),
    flag<QV_FIELD(mcp, httpEnabled)>("mcp.http.enabled", 86, u"mcp.http.enabled", kLive,
                                     u"The main window accepts MCP clients over HTTP, always with its token"),
    {.fileKey = "mcp.http.bind",
     .form = Form::Named,
     .read = &readHttpBind,
     .write = &writeHttpBind,
     .entry =
         {u"mcp.http.bind", u"enum", kJoinedText<kBinds>.view(),
          u"MCP over HTTP listens on this computer only (loopback) or on every network interface (network)",
          &getEnum<QV_FIELD(mcp, httpBind), kBinds>, &setEnum<QV_FIELD(mcp, httpBind), kBinds>, kLive},
     .position = 87},
    number<QV_FIELD(mcp, httpPort), 1024, 65535>("mcp.http.port", 88, u"mcp.http.port", kLive,
                                                 u"MCP over HTTP: the TCP port"),
    group("formats.favorite.", Group::FavoriteFormats),
    group("mcp.accessRules", Group::AccessRules),
    group("metrics.picker.", Group::PickerPlacement),
    fileNumber<QV_FIELD(window, inspectorWidth), 120, 2000>("window.inspectorWidth"),
    fileFlag<QV_FIELD(window, toolbar)>("window.toolbar"),
    fileText<QV_FIELD(window, settingsPage)>("window.settingsPage"),
    group("window.", Group::WindowPlacement),
};

// Every registry position from 0 to kEntryCount - 1 is taken by exactly one public row.
constexpr bool positionsAreOneList() {
  // One counter for each registry position; the braces set them all to zero.
  std::array<int, SettingsRegistry::kEntryCount> seen{};
  for (const auto& row : kKeys) {
    // A row has both a public key and a position, or neither; kFileOnlyKey is the marker for no
    // position. This refuses an entry without a position as well as a position without an entry.
    if (row.entry.key.empty() != (row.position == kFileOnlyKey)) return false;
    if (row.entry.key.empty()) continue;
    // The range test comes first so that the array is not indexed past its end. The increment
    // yields the old count: the first row at a position gets 0 and passes, a second one gets 1 and
    // fails the check.
    if (row.position >= seen.size() || seen[row.position]++) return false;
  }
  // Duplicates have been refused by now, so what this finds is a gap, a position whose count is
  // still 0.
  return std::all_of(seen.begin(), seen.end(), [](int count) { return count == 1; });
}
// Turns a wrong position into a build error. kPublicEntries relies on this, because it uses
// positions as array indexes without a test of its own.
static_assert(positionsAreOneList());

// Puts the public entries in registry order by writing each into the slot of its position, so
// nothing has to be sorted. general.closeAction, the fourth public row of the table, lands in slot
// 1.
constexpr auto kPublicEntries = [] {
  std::array<SettingEntry, SettingsRegistry::kEntryCount> entries{};
  for (const auto& row : kKeys) {
    // File-only rows are passed over, since their position is a marker and not a slot.
    if (!row.entry.key.empty()) entries[row.position] = row.entry;
  }
  return entries;
}();

}  // namespace

// The span refers to a constant with static storage, so it stays valid for the whole run and
// nothing is copied. Rows come in table order, on which readSettings depends.
std::span<const SettingsKey> settingsKeyTable() {
  return kKeys;
}

// An index into this span is the registry position. File-only rows are absent, so the indexes do
// not match those of settingsKeyTable().
std::span<const SettingEntry> publicSettingEntries() {
  return kPublicEntries;
}

}  // namespace qv
