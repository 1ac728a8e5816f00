/*
 * Groups most settings into nested sections, each a type declared together with its one member of
 * the record, with the defaults as member initialisers. Other code names a field by section and
 * member, which is how `QV_FIELD` binds a table row to it. Choices are held as small numbers, and
 * the record checks no ranges; that is left to the code that fills it. Equality runs down through
 * the sections, so two records can be compared whole.
 */
#pragma once
// The one record of every setting and of the state the window keeps between runs. A plain value:
// default-constructed it holds the defaults; copies share nothing.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/records/AlertRule.h"
#include "core/settings/records/CustomTerminalProfile.h"
#include "core/settings/records/KeptSearchRequest.h"
#include "core/settings/records/MetricWatch.h"
#include "core/settings/records/MonitoredSource.h"
#include "core/settings/records/StoredAiAccessRule.h"

namespace qv {

inline constexpr std::uint32_t kSettingsLayoutVersion = 3;

// Used for both `window.placement` and `metrics.pickerPlacement`. By default the rectangle is all
// zeros and `valid` is false, so a reader has to test `valid` before using the coordinates.
struct WindowPlacement {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool maximized = false;
  std::uint32_t dpi = 96;
  bool valid = false;

  friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// A format's name and the line tool's mode text for documents of that format.
using LineMode = std::pair<std::u16string, std::u16string>;

struct Settings {
  // Part of the equality, so two records with the same settings but different versions are
  // unequal.
  std::uint32_t layoutVersion = kSettingsLayoutVersion;

  struct General {
    bool singleInstance = true;
    bool restoreWindow = true;
    bool restoreWorkspace = true;
    // The number is a position in the list beside it, counted from 0: here 2 is ask, while in the
    // next field 0 is ask.
    std::uint8_t closeAction = 2;          // exit, tray, ask
    std::uint8_t linkedWindowsOnExit = 0;  // ask, close, leave
    bool minimizeToTray = false;
    bool trayIcon = true;
    // Every section needs its own equality: if one lacked it, the defaulted one on `Settings`
    // would be deleted and comparing records would not compile.
    friend bool operator==(const General&, const General&) = default;
  } general;

  struct Linked {
    std::uint8_t content = 1;  // 0 empty window, 1 current source, 2 all open sources
    bool copyViewState = false;
    friend bool operator==(const Linked&, const Linked&) = default;
  } linked;

  // Lies outside any section, like the alert rules and the favorites, so `QV_FIELD`, which needs a
  // section and a member of it, cannot name it.
  std::vector<MonitoredSource> monitoredSources;

  struct Viewer {
    bool lineNumbers = true;
    bool observationTime = false;
    bool followOnOpen = true;
    bool newLinesWhenPaused = true;
    bool highlightCurrentLine = true;
    bool wordWrap = false;
    std::uint32_t tabWidth = 4;
    std::uint32_t liveFrameRate = 60;
    std::uint8_t encoding = 0;  // auto
    friend bool operator==(const Viewer&, const Viewer&) = default;
  } viewer;

  struct Line {
    bool wrap = true;
    std::uint8_t layout = 1;  // source, record, split
    std::uint32_t splitRatio = 500;
    bool colorize = true;
    // A list of pairs, not a map, so the type itself does not keep a format name from appearing
    // twice, and order counts in equality.
    std::vector<LineMode> modes;
    friend bool operator==(const Line&, const Line&) = default;
  } line;

  struct Appearance {
    std::u16string fontFamily;
    // Equality compares floats exactly, and a NaN here would make the record unequal even to its
    // own copy.
    float fontSize = 10.0f;  // points
    std::uint8_t theme = 0;  // system, light, dark
    float lineSpacing = 1.0f;
    friend bool operator==(const Appearance&, const Appearance&) = default;
  } appearance;

  struct Terminal {
    std::uint8_t profile = 0;  // auto
    std::uint32_t scrollback = 10000;
    std::vector<CustomTerminalProfile> custom;
    friend bool operator==(const Terminal&, const Terminal&) = default;
  } terminal;

  struct Monitoring {
    std::uint32_t pollInterval = 250;  // ms
    std::uint32_t pollIntervalHidden = 2000;
    friend bool operator==(const Monitoring&, const Monitoring&) = default;
  } monitoring;

  struct Index {
    // Counted in bytes, unlike the MB limits further down: 16384 * 1048576 = 17179869184, which
    // needs more than 32 bits.
    std::uint64_t autoMaxBytes = 17179869184ull;  // 16,384 MB
    friend bool operator==(const Index&, const Index&) = default;
  } index;

  struct Rotation {
    std::uint8_t policy = 0;  // follow-name, follow-original
    std::uint32_t retainedFiles = 5;
    bool followDatedNames = true;
    std::uint32_t seriesHistory = 7;
    friend bool operator==(const Rotation&, const Rotation&) = default;
  } rotation;

  struct Search {
    bool matchCase = false;
    bool regex = false;
    bool wrap = true;
    // A number beside the lists, not enforced by them: lowering it does not by itself shorten
    // `history`.
    std::uint64_t historyLimit = 30;
    std::vector<std::u16string> history;
    std::vector<std::u16string> globalHistory;
    std::uint64_t sessions = 10;
    bool interactiveSpeed = true;
    std::vector<KeptSearchRequest> sessionList;
    friend bool operator==(const Search&, const Search&) = default;
  } search;

  std::vector<AlertRule> alertRules;

  struct Alerts {
    std::uint64_t historyInMemory = 100;
    bool history = true;
    std::uint8_t historyPreview = 0;  // full, match, none
    std::uint64_t historyMaxRecords = 10000;
    std::uint32_t historyMaxAgeDays = 90;
    bool notificationText = true;
    bool definitionsMigrated = false;
    std::uint64_t incidentMaxCount = 1000;
    std::uint32_t incidentMaxAgeDays = 90;
    std::uint64_t incidentMaxMB = 512;
    friend bool operator==(const Alerts&, const Alerts&) = default;
  } alerts;

  struct Evidence {
    std::uint64_t maxStoreMB = 2048;
    std::uint64_t maxPackageMB = 256;
    std::uint64_t maxFullFileMB = 4000;
    std::uint64_t minFreeMB = 1024;
    std::uint32_t warnPercent = 80;
    friend bool operator==(const Evidence&, const Evidence&) = default;
  } evidence;

  struct Format {
    // One UTF-16 unit, so a character that takes a surrogate pair cannot be the delimiter.
    char16_t customDelimiter = u';';
    bool customHeader = true;
    std::u16string customPattern;
    friend bool operator==(const Format&, const Format&) = default;
  } format;

  // The member cannot be called `export`, a C++ keyword, so a binding names this section
  // `exports`.
  struct Export {
    // Numbered differently from the viewer's encoding: 0 is utf-8 here and auto there, so one must
    // not be copied to the other.
    std::uint8_t encoding = 0;     // utf-8, utf-8-bom, utf-16le
    std::uint8_t lineEndings = 0;  // preserve, crlf, lf
    friend bool operator==(const Export&, const Export&) = default;
  } exports;

  struct Cleanup {
    std::uint8_t evidenceCopies = 1;  // start, day, week, manual
    friend bool operator==(const Cleanup&, const Cleanup&) = default;
  } cleanup;

  struct Privacy {
    bool searchHistory = true;
    bool jobHistory = true;
    bool recentFiles = true;
    bool recentFolders = true;
    std::uint64_t recentFilesLimit = 50;
    std::uint64_t recentFoldersLimit = 30;
    friend bool operator==(const Privacy&, const Privacy&) = default;
  } privacy;

  std::vector<std::u16string> favoriteFolders;

  struct Explorer {
    bool visible = false;
    bool collapsed = false;
    std::int32_t width = 300;
    bool rememberFolder = true;
    std::u16string lastFolder;
    bool showHidden = false;
    std::u16string filter;
    bool searchSubfolders = true;
    std::uint32_t workers = 0;
    // 550 thousandths is 55 percent; an integer keeps the share exact when records are compared.
    std::int32_t treeShare = 550;  // thousandths
    std::uint32_t sortColumn = 0;
    bool sortDescending = false;
    bool followActive = false;
    friend bool operator==(const Explorer&, const Explorer&) = default;
  } explorer;

  struct Shell {
    bool jumpList = true;
    bool jumpRecentFiles = true;
    bool jumpRecentFolders = true;
    bool jumpFavorites = true;
    bool portableIntegration = false;
    friend bool operator==(const Shell&, const Shell&) = default;
  } shell;

  struct Log {
    // Counted from 0, so the default is info, and a higher number stands for a more severe level.
    std::uint8_t level = 2;  // trace, debug, info, warning, error
    bool includePaths = false;
    std::uint32_t maxFileKB = 1024;
    std::uint32_t maxFiles = 5;
    std::uint32_t maxDays = 14;
    friend bool operator==(const Log&, const Log&) = default;
  } log;

  struct Output {
    // Held as a name, not a position, so it can carry a text that no table knows.
    std::u16string channel = u"application";
    bool showDebug = false;
    friend bool operator==(const Output&, const Output&) = default;
  } output;

  struct Window {
    bool inspector = false;
    bool inspectorCollapsed = false;
    std::int32_t inspectorWidth = 300;
    bool toolbar = true;
    std::uint32_t inspectorSections = 0;  // bit set
    WindowPlacement placement;
    std::u16string settingsPage;
    friend bool operator==(const Window&, const Window&) = default;
  } window;

  struct BottomPanel {
    bool visible = false;
    std::int32_t height = 240;
    bool collapsed = false;
    std::u16string tab = u"search";
    friend bool operator==(const BottomPanel&, const BottomPanel&) = default;
  } bottomPanel;

  struct Metrics {
    std::vector<MetricWatch> watches;
    std::uint32_t interval = 1;     // seconds
    // The unit differs from the interval's: at the defaults, 15 minutes span 900 intervals of 1
    // second.
    std::uint32_t retention = 15;   // minutes
    std::uint8_t counterNames = 0;  // system, english, both
    WindowPlacement pickerPlacement;
    friend bool operator==(const Metrics&, const Metrics&) = default;
  } metrics;

  struct Mcp {
    bool allowWindow = false;
    bool allowFormatSave = false;
    bool allowSearchSave = false;
    bool allowAlertManage = false;
    bool allowEvidenceSave = false;
    bool traceRecord = true;
    bool traceMemoryOnly = false;
    bool traceEmbedInEvidence = false;
    // The record takes any text; trimming and the limit of 64 units are the work of
    // `trimDisplayName` and `checkDisplayName`.
    std::u16string displayName;
    bool exposeComputerName = false;
    bool exposeUserName = false;
    bool exposeUserDomain = false;
    bool httpEnabled = false;
    std::uint8_t httpBind = 0;  // loopback, network
    // Wider than the 16 bits of a TCP port, so the upper bound has to come from the code that sets
    // it.
    std::uint32_t httpPort = 47711;
    std::vector<StoredAiAccessRule> accessRules;  // folder, file and event-log rules
    std::vector<std::u16string> unreadAccessRules;
    std::vector<std::u16string> unreadEventLogAccessRules;
    bool legacyRootsRead = false;
    friend bool operator==(const Mcp&, const Mcp&) = default;
  } mcp;

  std::vector<std::u16string> favoriteFormats;

  // Compares members in order of declaration and stops at the first difference; the element types
  // of the lists need an equality of their own.
  friend bool operator==(const Settings&, const Settings&) = default;
};

// A field-by-field copy; the record is a value, so this is its copy constructor made explicit.
Settings copySettings(const Settings& source);

}  // namespace qv
