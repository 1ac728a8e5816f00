/*
 * Holds the settings window's pages as compile-time tables of rows and finds pages, labels and
 * search hits in them. A row is tied to what it shows either by a settings key or by a number that
 * the window's host answers for; headings and fixed notes have neither. Small builder functions
 * make the rows, the row arrays are gathered in kPages, and the lookups at the end work from
 * there. For searching, the tables are copied once into a catalogue with the same page and row
 * order, so a position means the same in both.
 */
#include "app/settings/SettingsPages.h"

#include <array>
#include <vector>

#include "app/settingssearch/SettingsSearch.h"

namespace qv::app {
namespace {

using Kind = SettingsItemKind;
using Choices = std::span<const SettingsChoice>;

// Every field is set on a default item, so that no initializer is left out.
constexpr SettingsItem item(Kind kind, std::u16string_view key, std::u16string_view label,
                            std::u16string_view note = {}, std::uint8_t host = 0,
                            std::u16string_view words = {}) {
  // The choices and the unit are not parameters: they keep their defaults here, and choice,
  // hostChoice and number set them afterwards on the item they get back.
  SettingsItem made;
  made.kind = kind;
  made.key = key;
  made.label = label;
  made.note = note;
  // 0 means that no host item belongs to the row; the numbers in use start at 1. The parameter is
  // 8 bits wide, so a number above 255 does not fit.
  made.host = host;
  made.words = words;
  return made;
}
constexpr SettingsItem heading(std::u16string_view label) {
  // The text goes into the label and the key stays empty, so settingLabel passes over headings.
  return item(Kind::Heading, {}, label);
}
constexpr SettingsItem note(std::u16string_view label) {
  // Built just like a heading; only the kind differs, and it decides that makeCatalogue marks the
  // row as not searchable instead of as a section.
  return item(Kind::Note, {}, label);
}
constexpr SettingsItem hostNote(std::uint8_t host) {
  // The row has no text of its own: the host supplies it while the program runs, as
  // SettingsDialogHost::statusText does for number 25. A change of that text therefore never shows
  // up in this table.
  return item(Kind::Note, {}, {}, {}, host);
}
// The search words come after the note, so a row with words but no note passes {} in between.
// Without the {} the words would become the row's note.
constexpr SettingsItem check(std::u16string_view key, std::u16string_view label,
                             std::u16string_view note = {}, std::u16string_view words = {}) {
  return item(Kind::Check, key, label, note, 0, words);
}
// Takes a host number where check takes a key. The key stays empty, so settingLabel cannot find
// such a row and the host has to know the number.
constexpr SettingsItem hostCheck(std::uint8_t host, std::u16string_view label, std::u16string_view note = {},
                                 std::u16string_view words = {}) {
  return item(Kind::Check, {}, label, note, host, words);
}
constexpr SettingsItem choice(std::u16string_view key, std::u16string_view label, Choices choices,
                              std::u16string_view note = {}, std::u16string_view words = {}) {
  SettingsItem made = item(Kind::Choice, key, label, note, 0, words);
  // The span only points at the choices and does not own them. The list has to be an array that
  // lives as long as the table, like the constants below; a temporary one would be gone before the
  // row is read.
  made.choices = choices;
  return made;
}
// There is no note parameter, so the fourth argument is the search words, in the place where
// choice has its note.
constexpr SettingsItem hostChoice(std::uint8_t host, std::u16string_view label, Choices choices,
                                  std::u16string_view words = {}) {
  SettingsItem made = item(Kind::Choice, {}, label, {}, host, words);
  made.choices = choices;
  return made;
}
// The unit has no default and must be given, if only as {}, as the Port row does. It is plain
// text: changing it from "KB" to "MB" relabels the number and converts nothing.
constexpr SettingsItem number(std::u16string_view key, std::u16string_view label, std::u16string_view unit,
                              std::u16string_view note = {}, std::u16string_view words = {}) {
  SettingsItem made = item(Kind::Number, key, label, note, 0, words);
  made.unit = unit;
  return made;
}
constexpr SettingsItem text(std::u16string_view key, std::u16string_view label, std::u16string_view note = {},
                            std::u16string_view words = {}) {
  return item(Kind::Text, key, label, note, 0, words);
}
// The third argument is the search words, while text has its note there: the "url" of the Address
// row is a search word and not a note.
constexpr SettingsItem hostText(std::uint8_t host, std::u16string_view label,
                                std::u16string_view words = {}) {
  return item(Kind::Text, {}, label, {}, host, words);
}
// The number is what reaches runAction when the host is asked to do the button's work, so two
// buttons with the same number would do the same thing.
constexpr SettingsItem button(std::uint8_t host, std::u16string_view label, std::u16string_view note = {},
                              std::u16string_view words = {}) {
  return item(Kind::Button, {}, label, note, host, words);
}
// Path rows share these search words, so a row labelled only "Workspace" or "Settings" still
// carries "folder" and "path" in the catalogue.
constexpr SettingsItem path(std::uint8_t host, std::u16string_view label) {
  return item(Kind::Path, {}, label, {}, host, u"path folder file");
}

// In these lists the first string is the short value and the second the wording offered for it.
// The wording can be changed freely, but the value has to stay the one that the code behind the
// row knows.
constexpr SettingsChoice kCloseActions[] = {
    {u"ask", u"Ask every time"}, {u"tray", u"Minimize to the notification area"}, {u"exit", u"Exit Varnek"}};
constexpr SettingsChoice kLinkedOnExit[] = {
    {u"ask", u"Ask every time"}, {u"close", u"Close them"}, {u"leave", u"Leave them running"}};
constexpr SettingsChoice kThemes[] = {
    {u"system", u"Follow the desktop"}, {u"light", u"Light"}, {u"dark", u"Dark"}};
// Used by a host row, number 3, and not by a key: these three values have to be known to the host
// that answers for the row.
constexpr SettingsChoice kStartModes[] = {{u"normal", u"With the window shown"},
                                          {u"minimized", u"Minimized"},
                                          {u"tray", u"Hidden in the notification area"}};
constexpr SettingsChoice kEncodings[] = {{u"auto", u"Detect automatically"},
                                         {u"utf-8", u"UTF-8"},
                                         {u"utf-16le", u"UTF-16 LE"},
                                         {u"utf-16be", u"UTF-16 BE"},
                                         {u"ansi", u"The locale's encoding"},
                                         {u"oem", u"The console's encoding"},
                                         {u"windows-1250", u"Windows-1250 (Central European)"},
                                         {u"windows-1252", u"Windows-1252 (Western European)"}};
// Shorter than the list for reading and without "auto": detection makes sense for a file that
// exists, while an export needs one definite encoding. UTF-8 is offered twice because the byte
// order mark is a choice of its own here.
constexpr SettingsChoice kExportEncodings[] = {
    {u"utf-8", u"UTF-8"}, {u"utf-8-bom", u"UTF-8 with BOM"}, {u"utf-16le", u"UTF-16 LE"}};
constexpr SettingsChoice kLineEndings[] = {
    {u"preserve", u"As in the source"}, {u"crlf", u"CR LF"}, {u"lf", u"LF"}};
// The difference shows when app.log is renamed to app.log.1 and a new app.log is made: tail -F
// goes on with the new app.log, tail -f stays with the renamed file.
constexpr SettingsChoice kRotationPolicies[] = {{u"follow-name", u"Follow the file name (tail -F)"},
                                                {u"follow-original", u"Follow the original file (tail -f)"}};
constexpr SettingsChoice kPreviews[] = {{u"full", u"The matching line (bounded)"},
                                        {u"match", u"Only the matched text"},
                                        {u"none", u"No text (navigation only)"}};
constexpr SettingsChoice kCounterNames[] = {
    {u"system", u"In the system's language"}, {u"english", u"In English"}, {u"both", u"Both"}};
// The numbers are strings, like the values of the other lists, and count seconds; kRetentions
// below counts minutes.
constexpr SettingsChoice kMetricIntervals[] = {{u"1", u"1 second"},
                                               {u"2", u"2 seconds"},
                                               {u"5", u"5 seconds"},
                                               {u"10", u"10 seconds"},
                                               {u"30", u"30 seconds"}};
// Together with the interval this sets how much history there is: a sample each second kept for 60
// minutes makes 3600 per counter, one every 30 seconds kept for 5 minutes makes 10. A longer
// retention or a shorter interval added here raises that upper end.
constexpr SettingsChoice kRetentions[] = {
    {u"5", u"5 minutes"}, {u"15", u"15 minutes"}, {u"30", u"30 minutes"}, {u"60", u"60 minutes"}};
constexpr SettingsChoice kBinds[] = {{u"loopback", u"This computer only"},
                                     {u"network", u"Every network interface"}};
// By their wording "day" and "week" set an age but act only at a start: a copy that turns a day
// old while the program runs stays until the next start.
constexpr SettingsChoice kCleanup[] = {{u"start", u"When Varnek starts"},
                                       {u"day", u"A day after they were made (when Varnek starts)"},
                                       {u"week", u"A week after they were made (when Varnek starts)"},
                                       {u"manual", u"Only with Clean Now"}};
constexpr SettingsChoice kLogLevels[] = {{u"trace", u"Trace"},
                                         {u"debug", u"Debug"},
                                         {u"info", u"Information"},
                                         {u"warning", u"Warning"},
                                         {u"error", u"Error"}};
constexpr SettingsChoice kTerminalProfiles[] = {{u"auto", u"Automatic (the login shell)"},
                                                {u"pwsh", u"PowerShell 7 (pwsh)"},
                                                {u"powershell", u"PowerShell"},
                                                {u"sh", u"The system shell (sh)"}};

// A key's prefix does not tell its page: the appearance.* keys are here, and explorer.* keys are
// on the Search page. To find the page of a key, walk the tables and do not split the key.
constexpr SettingsItem kGeneral[] = {
    heading(u"Program windows"),
    check(u"general.singleInstance",
          u"Reuse the running Varnek for files opened from the file manager or the command line",
          u"Off: every start opens a separate Varnek.", u"single instance"),
    check(u"general.restoreWindow", u"Restore the window size and position at start", {},
          u"placement geometry"),
    check(u"general.restoreWorkspace", u"Reopen the workspace at start",
          u"The tabs, splits and positions of the main window.", u"session restore tabs"),
    choice(u"general.closeAction", u"Closing the window", kCloseActions, {}, u"close x exit tray"),
    choice(u"general.linkedWindowsOnExit", u"Exiting while linked windows are open", kLinkedOnExit),
    heading(u"Notification area"),
    check(u"general.trayIcon", u"Always show the Varnek icon in the notification area",
          u"Otherwise it shows while Varnek is hidden there, monitors files in the background or has unread "
          u"alerts.",
          u"tray system"),
    check(u"general.minimizeToTray", u"Minimizing hides Varnek in the notification area", {}, u"tray"),
    heading(u"Appearance"),
    choice(u"appearance.theme", u"Theme", kThemes, {}, u"colors colours"),
    text(u"appearance.fontFamily", u"Viewer font", u"Empty: the desktop's fixed-pitch font.", u"typeface"),
    number(u"appearance.fontSize", u"Font size", u"pt", u"Also Ctrl+Plus, Ctrl+Minus, Ctrl+0.", u"zoom"),
    number(u"appearance.lineSpacing", u"Line spacing", u"x", u"1.0 = the font's own spacing."),
};

// The rows with numbers 1 to 4 have no case in SettingsDialogHost, so the window's own items
// answer for them. The last note quotes a page name and a label of kGeneral in its text, so
// renaming either means changing the note as well.
constexpr SettingsItem kStartup[] = {
    hostNote(1),
    hostCheck(2, u"Start Varnek when I log in", {}, u"autostart login boot"),
    hostChoice(3, u"Start", kStartModes, u"autostart mode"),
    button(4, u"Repair",
           u"The entry starts another Varnek executable (a moved portable copy): Repair points it here."),
    note(u"Varnek registers itself for your user only (an autostart entry, varnek.desktop, in your "
         u"configuration folder), without administrator rights. A desktop's session settings can switch it "
         u"off "
         u"- this page shows that too."),
    note(u"What opens at start: General > Reopen the workspace at start; files monitored in the background "
         u"are "
         u"always watched again."),
};

// A row belongs to a heading only by its place: it falls under the nearest heading above it.
// Moving the tab width below "Display" would put it in that section, and a row added at the end of
// the array lands under "Export".
constexpr SettingsItem kViewer[] = {
    heading(u"New views"),
    check(u"viewer.lineNumbers", u"Show line numbers"),
    check(u"viewer.observationTime", u"Show the observation time of each line", {}, u"timestamp"),
    check(u"viewer.wordWrap", u"Wrap long lines", {}, u"word wrap"),
    check(u"viewer.followOnOpen", u"Follow the end of the file (LIVE) when a file opens", {}, u"tail live"),
    choice(u"viewer.encoding", u"Encoding of new files", kEncodings, u"View > Encoding changes one file.",
           u"charset"),
    number(u"viewer.tabWidth", u"Tab width", u"columns"),
    heading(u"Display"),
    check(u"viewer.highlightCurrentLine", u"Highlight the line with the caret"),
    check(u"viewer.newLinesWhenPaused", u"Count the lines that arrive while a view is paused (PAUSED +n)"),
    number(u"viewer.liveFrameRate", u"LIVE shows new data at most", u"frames/s",
           u"Lower: less CPU while files grow fast.", u"fps refresh"),
    heading(u"Export"),
    choice(u"export.encoding", u"Encoding of exported files", kExportEncodings),
    choice(u"export.lineEndings", u"Line endings of exported files", kLineEndings, {}, u"newline eol"),
};

// The two intervals are separate settings, one for a shown window and one for a hidden one, both
// in milliseconds. For the line index 0 is a meaningful value, "only on request", so a lower limit
// of 1 would take a choice away. The last heading has only a host note below it, whose text comes
// from number 32.
constexpr SettingsItem kMonitoring[] = {
    heading(u"Checking files"),
    number(u"monitoring.pollInterval", u"Check files every (window shown)", u"ms",
           u"A safety net: the system's file notifications report changes at once. Network files have their "
           u"own refresh mode (Inspector > Monitoring).",
           u"poll interval"),
    number(u"monitoring.pollIntervalHidden", u"Check files every (hidden in the notification area)", u"ms",
           {}, u"poll interval tray"),
    heading(u"Rotation"),
    choice(u"rotation.policy", u"When a log is rotated", kRotationPolicies,
           u"For files opened afterwards; a tab can change it (Inspector)."),
    number(u"rotation.retainedFiles", u"Rotated files remembered per log", u"files"),
    heading(u"Dated file names"),
    check(u"rotation.followDatedNames", u"Follow dated file rotation automatically",
          u"app_2026-10-14.log, then app_2026-10-15.log: the new file becomes LIVE in the same place. A file "
          u"can "
          u"turn it on or off for itself (Inspector)."),
    number(
        u"rotation.seriesHistory", u"Rotation history: previous generations listed", u"files",
        u"How many of a log's previous files (app.log.1, yesterday's file, .gz copies) a tab's rotation menu "
        u"lists - to look at in the tab or open beside it. The tab itself always follows the newest file; "
        u"previous files are never kept open as tabs."),
    heading(u"Large files"),
    number(u"index.autoMaxMB", u"Build the full line index automatically for files up to", u"MB",
           u"Larger files are indexed on request (View > Build Full Line Index). 0: only on request."),
    heading(u"Background monitoring"),
    hostNote(32),
};

// How many search terms are remembered is set here, whether they are remembered at all by
// privacy.searchHistory on another page, which the note names by its title. Here 0 threads means
// automatic, unlike the 0 of the line index on the Monitoring page, so a zero has to be read row
// by row.
constexpr SettingsItem kSearch[] = {
    heading(u"Find defaults (new views)"),
    check(u"search.matchCase", u"Match case"),
    check(u"search.regex", u"Regular expression", {}, u"regex"),
    check(u"search.wrap", u"Wrap around at the end of the file"),
    heading(u"History"),
    number(u"search.historyLimit", u"Search terms remembered", u"terms",
           u"Privacy & Cleanup: whether they are kept at all."),
    number(u"search.sessions", u"Search Results sessions kept across restarts", u"sessions",
           u"Their requests only - a session's results are searched again on request."),
    heading(u"Speed"),
    check(u"search.interactiveSpeed", u"Ask the system to run searches at full speed",
          u"While a search runs, the system does not slow it down to save power. Its priority does not "
          u"change."),
    heading(u"Folder searches"),
    check(u"explorer.searchSubfolders", u"Include subfolders", {}, u"recursive"),
    number(u"explorer.workers", u"Threads for folder searches", u"threads",
           u"0: automatic (a few, never all processors)."),
};

// No row here has a key, so nothing on this page can be found with settingLabel.
// SettingsDialogHost::canChange refuses both 13 and 14 while the favorite formats cannot be
// edited, but their actions part: 14 goes to the formats part and 13 to the window's own items.
constexpr SettingsItem kFormats[] = {
    note(u"Varnek recognizes a log's format from its content. View As, a folder's .varnek file and your "
         u"custom "
         u"formats decide otherwise - per file or folder, never as one global setting (Help: Formats)."),
    button(13, u"Custom Format Studio...", u"Define a format for your own logs, with a live preview."),
    path(43, u"Custom formats folder"),
    heading(u"Favorite formats"),
    hostNote(15),
    button(14, u"Favorite Formats...", u"Listed first in View As and the format lists."),
};

// The path numbers 40, 42 and 49 come back on the storage page, partly under other labels: 42 is
// "Incidents folder" here and "Incidents and evidence" there. Both rows ask the host for the same
// path, so a new meaning for a number has to suit both. The limits for alerts, incidents and
// evidence packages each have their own keys, and a change to one leaves the others alone.
constexpr SettingsItem kAlerts[] = {
    heading(u"Alert history"),
    check(u"alerts.history", u"Keep a history of alerts on disk"),
    choice(u"alerts.historyPreview", u"Text kept with each alert", kPreviews),
    number(u"alerts.historyMaxRecords", u"Alerts kept", u"alerts"),
    number(u"alerts.historyMaxAgeDays", u"Alerts kept for at most", u"days"),
    number(u"alerts.historyInMemory", u"Recent alerts kept in memory", u"alerts"),
    check(u"alerts.notificationText", u"Show the matching text in desktop notifications"),
    heading(u"Incidents"),
    number(u"alerts.incidentMaxCount", u"Incidents kept", u"incidents"),
    number(u"alerts.incidentMaxAgeDays", u"Incidents kept for at most", u"days"),
    number(u"alerts.incidentMaxMB", u"Evidence kept on disk up to", u"MB",
           u"Pinned incidents and incidents still capturing are always kept."),
    heading(u"Evidence packages"),
    number(u"evidence.maxStoreMB", u"Evidence Store up to", u"MB",
           u"Saved evidence packages are kept until you delete them: a package that does not fit is refused, "
           u"never made room for."),
    number(u"evidence.maxPackageMB", u"One evidence package up to", u"MB"),
    number(u"evidence.maxFullFileMB", u"One full-file evidence package up to", u"MB"),
    number(u"evidence.minFreeMB", u"Free disk space kept", u"MB",
           u"A package is not saved if less would stay free on the disk."),
    number(u"evidence.warnPercent", u"Warn when the Evidence Store is", u"% full"),
    path(49, u"Evidence Store"),
    heading(u"Alert definitions"),
    button(16, u"Manage Alerts...", u"Add, change, enable or remove alerts."),
    path(40, u"Alert definitions folder"),
    path(42, u"Incidents folder"),
};

// The interval and the retention are choices and not number rows, so only the listed steps are
// offered; a further step is added in kMetricIntervals or kRetentions.
constexpr SettingsItem kMetrics[] = {
    hostNote(17),
    choice(u"metrics.counterNames", u"Counter names", kCounterNames,
           u"Display only: what is collected and saved stays the same."),
    choice(u"metrics.interval", u"Sample the METRICS panel's counters every", kMetricIntervals),
    choice(u"metrics.retention", u"Keep metric history in memory for", kRetentions),
};

// The copy buttons depend on rows beside them: 22 copies the text of row 21, and 27 builds its
// JSON from the address of row 26 and the token. Number 28 copies the token alone and 29 replaces
// it, after which what 27 and 28 copied before no longer works. SettingsDialogHost quotes the
// label "Accept AI clients over HTTP" and the name of the button 27 in its messages, so a new
// wording has to be carried over there.
constexpr SettingsItem kAi[] = {
    hostNote(18),
    check(
        u"mcp.allowWindow", u"Allow AI access (MCP)",
        u"AI clients you connect may read the sources open in the main window, search them, and read alerts, "
        u"incidents and metrics - and the files your AI access rules allow (below). They change nothing "
        u"unless a permission below allows it. No commands.",
        u"mcp ai"),
    heading(u"What AI clients may change"),
    check(u"mcp.allowFormatSave", u"Allow AI to save custom formats",
          u"Only into Varnek's custom formats, never over a built-in format; needs AI access."),
    check(u"mcp.allowSearchSave", u"Allow AI to save searches and Metric Sets",
          u"Saved Searches and your Metric Sets: create, change, delete - never the built-in ones; needs AI "
          u"access."),
    check(
        u"mcp.allowAlertManage", u"Allow AI to manage alerts",
        u"Create, change, enable, disable and delete alerts - only on sources AI clients may read; needs AI "
        u"access."),
    check(u"mcp.allowEvidenceSave", u"Allow AI to save evidence and pin searches",
          u"Redacted evidence packages in the Evidence Store, within its limits, and pinned searches kept "
          u"across "
          u"restarts; an AI client can only ask to delete a package - you confirm it; needs AI access."),
    heading(u"What AI clients did"),
    check(u"mcp.trace.record", u"Record AI investigation activity",
          u"What AI clients do through Varnek - each tool call, its decision, its scope, a short summary and "
          u"links to the searches, jobs and evidence it touched. Protected by the AI Data Protection rules; "
          u"never prompts or reasoning. Tools > AI Investigation Activity shows it.",
          u"trace"),
    check(
        u"mcp.trace.memoryOnly", u"Keep it in memory only",
        u"Nothing about AI activity is written to disk; it is gone when Varnek closes. Takes effect the next "
        u"time Varnek starts."),
    check(
        u"mcp.trace.embedInEvidence", u"Add the AI activity to evidence AI clients save",
        u"A package an AI client saves also holds its investigation's activity (ai/activity.json and "
        u"ai/activity.txt, covered by the package's hashes). Off: the package only names the investigation."),
    heading(u"How AI clients see this Varnek"),
    note(u"Every answer names where it comes from: this Varnek node and this run, by random IDs - never "
         u"derived "
         u"from the hardware. Names are added only as you choose below."),
    text(u"mcp.displayName", u"Display name",
         u"Your name for this Varnek (\"Order Server\") in every answer - a label, not a unique key. Empty: "
         u"none."),
    check(u"mcp.exposeComputerName", u"Include the computer name",
          u"Off: AI clients see only the node ID, not this computer's name.", u"hostname"),
    check(u"mcp.exposeUserName", u"Include the user name",
          u"Off: AI clients are not told which user runs Varnek."),
    check(u"mcp.exposeUserDomain", u"Include the user's domain",
          u"Off: AI clients are not told the domain of that user."),
    hostText(30, u"Node ID"),
    button(31, u"Copy Node ID",
           u"Kept in the data folder (node.id): the same while this data folder is used."),
    heading(u"Extended Investigation"),
    hostNote(19),
    button(20, u"AI Access Rules...",
           u"What AI clients may read from disk beyond what is open in Varnek: folders, exact files, files "
           u"matching masks - and exclusions. Default deny; only you change them (also from the Explorer "
           u"panel's AI Access menu)."),
    heading(u"Connect an AI client: stdio"),
    hostText(21, u"Command"),
    button(22, u"Copy Command"),
    button(23, u"Copy Client Configuration", u"A JSON \"mcpServers\" entry for clients that read one."),
    heading(u"Connect an AI client: HTTP"),
    hostNote(25),
    check(u"mcp.http.enabled", u"Accept AI clients over HTTP",
          u"For clients that connect to the running Varnek (another tool, another computer). Always with the "
          u"token below."),
    choice(
        u"mcp.http.bind", u"Listen on", kBinds,
        u"This computer only unless you choose the network. Plain HTTP: no encryption - on a network only a "
        u"trusted one, or through a VPN or tunnel."),
    number(u"mcp.http.port", u"Port", {}),
    hostText(26, u"Address", u"url"),
    button(27, u"Copy HTTP Client Configuration",
           u"The address and the Authorization header (the token) as a JSON \"mcpServers\" entry."),
    button(28, u"Copy Token", u"The token is a password: whoever has it may use the permissions above."),
    button(29, u"Regenerate Token...", u"Clients with the old token are refused from then on."),
    button(24, u"AI Access Help"),
};

// This page mixes both kinds of row: 5 to 9, 11 and 12 are answered by the window's own items,
// while the two shell.* checks are ordinary settings with keys. Only those two can be found with
// settingLabel.
constexpr SettingsItem kIntegration[] = {
    hostNote(5),
    note(u"Entries for your user only - no administrator rights. Varnek removes exactly what it added."),
    heading(u"File manager"),
    hostCheck(6, u"\"Open with Varnek\" on files",
              u"Opens every selected file, as tabs of the running Varnek.", u"open with mime"),
    hostCheck(7, u"\"Varnek\" submenu on files and folders",
              u"Files: open in a split, open and follow. Folders: browse, search files or contents, add to "
              u"favorites.",
              u"context menu actions"),
    note(u"Written for each file manager found here: Varnek integration status names them."),
    heading(u"Shortcuts"),
    hostCheck(8, u"Applications menu", u"The menu entry of Varnek, with its tasks.", u"launcher"),
    hostCheck(9, u"Desktop"),
    heading(u"Tasks of the menu entry"),
    check(u"shell.jumpList", u"Offer Varnek's tasks on its menu entry",
          u"Right-click Varnek in the applications menu or the dock: new window, open a file, settings."),
    check(u"shell.portableIntegration", u"Also for a portable copy",
          u"A portable copy leaves your desktop alone otherwise."),
    heading(u"Repair and remove"),
    button(11, u"Repair", u"Points every entry at this Varnek executable (after the program moved)."),
    button(12, u"Remove All...", u"Autostart, file-manager entries and shortcuts. Settings and data stay."),
};

// The path rows hold only a number and a label; the path itself comes from pathOf, which
// SettingsDialogHost passes on to the window for every number. A new place needs a row here and an
// answer there. Numbers 40, 42, 43, 46 and 49 are also used on the pages for alerts, formats and
// logging.
constexpr SettingsItem kStorage[] = {
    hostNote(33),
    path(36, u"Data folder"),
    button(34, u"Change Data Folder...",
           u"Another folder on a local disk, from the next start. Varnek moves nothing: copy the data there "
           u"yourself."),
    button(35, u"Use the Default Data Folder",
           u"Back to the folder in your home folder, from the next start."),
    path(37, u"Settings"),
    path(38, u"Workspace"),
    path(39, u"Recent files and folders"),
    path(40, u"Alert definitions"),
    path(41, u"Alert history"),
    path(42, u"Incidents and evidence"),
    path(49, u"Evidence Store"),
    path(50, u"Pinned searches"),
    path(51, u"Job history"),
    path(52, u"AI data protection rules"),
    path(43, u"Custom formats"),
    path(44, u"Saved Searches"),
    path(45, u"Metric Sets"),
    path(46, u"Application log"),
    path(48, u"Evidence copies (temporary)"),
    note(u"Varnek keeps its settings in settings.ini of the data folder. To keep the data beside the Varnek "
         u"executable, create a file named Varnek.portable there (portable mode)."),
};

// The numbers 53, 54 and 55 share one confirmation in SettingsDialogHost::confirmClear, which
// tells them apart by number, so swapping two of them here would clear the wrong list. Number 56
// asks nothing and only starts work in the background. The closing note names two other pages by
// their titles in kPages.
constexpr SettingsItem kPrivacy[] = {
    heading(u"History"),
    check(u"privacy.recentFiles", u"Remember recently opened files"),
    check(u"privacy.recentFolders", u"Remember recently used folders"),
    check(u"privacy.searchHistory", u"Remember search terms and Search Results sessions"),
    check(
        u"privacy.jobHistory", u"Keep the Jobs history across restarts",
        u"Up to 500 finished jobs of the last 7 days: when they ran, who started them, what they read, how "
        u"they "
        u"ended - never their results. Off: none is kept, and the history kept so far is removed at the next "
        u"start."),
    number(u"privacy.recentFilesLimit", u"Recent files kept", u"files"),
    number(u"privacy.recentFoldersLimit", u"Recent folders kept", u"folders"),
    button(53, u"Clear Recent Files"),
    button(54, u"Clear Recent Folders"),
    button(55, u"Clear Search History",
           u"The search terms the find bar and the toolbar remember. Search Results sessions stay until you "
           u"close "
           u"them there."),
    heading(u"Temporary files"),
    choice(u"cleanup.evidenceCopies", u"Remove evidence copies", kCleanup,
           u"The copies Incidents > Open Evidence as Log makes (in the temporary folder). One a tab shows is "
           u"kept."),
    note(u"Files an interrupted save left beside Varnek's data are removed when Varnek starts."),
    button(56, u"Clean Now",
           u"Removes Varnek's temporary files that nothing uses now: evidence copies not open in Varnek, "
           u"files left "
           u"by an interrupted save. Never your logs, settings, alerts or incidents.",
           u"cleanup temporary"),
    heading(u"Alerts and logs"),
    note(u"What alerts keep: Alerts & Incidents. What the application log keeps: Logging."),
};

// Path 46 is the same host item as "Application log" on the storage page. The size of one file and
// the number of files work together: 1024 KB and 5 files, for example, come to about 5 MB of logs
// at most, before the limit in days is counted.
constexpr SettingsItem kLogging[] = {
    choice(u"log.level", u"Write to the log from", kLogLevels,
           u"Lower levels show more detail in the log file."),
    check(u"log.includePaths", u"Keep file paths in the log",
          u"Off: paths are left out of the log file (privacy)."),
    number(u"log.maxFileKB", u"Size of one log file", u"KB"),
    number(u"log.maxFiles", u"Log files kept", u"files"),
    number(u"log.maxDays", u"Log files kept for at most", u"days"),
    path(46, u"Log folder"),
    button(57, u"Show the Output View", u"The same entries, live (View > Tool Views > Output)."),
};

// The list of shells is fixed when the program is built, so the terminal.custom.N entries of
// settings.ini cannot be among its choices; the note points to them instead. The text of the last
// row comes from the host under number 58.
constexpr SettingsItem kTerminal[] = {
    choice(u"terminal.profile", u"Shell of a new terminal", kTerminalProfiles, {}, u"shell"),
    number(u"terminal.scrollback", u"Lines kept for scrolling back", u"lines",
           u"Per terminal, in memory only."),
    note(u"More shells: terminal.custom.N entries in settings.ini (Help: Terminal)."),
    heading(u"Shell checks"),
    hostNote(58),
};

// The place in this array is the page's index: "general" is 0 and "terminal" is 13. Inserting a
// page shifts those after it, so a page to be remembered is better kept by its id. The last string
// is no identifier, since pages share it: "settings" stands for both General and Terminal. The row
// arrays are taken as spans with their size, so a row added to one needs no change here.
constexpr SettingsPage kPages[] = {
    {u"general", u"General", kGeneral, u"settings"},
    {u"startup", u"Startup", kStartup, u"windows-integration"},
    {u"viewer", u"Viewer", kViewer, u"viewing-logs"},
    {u"monitoring", u"Monitoring", kMonitoring, u"alerts-and-monitoring"},
    {u"search", u"Search", kSearch, u"search"},
    {u"formats", u"Formats", kFormats, u"custom-formats"},
    {u"alerts", u"Alerts & Incidents", kAlerts, u"alerts-and-monitoring"},
    {u"metrics", u"Metrics", kMetrics, u"metrics"},
    {u"ai", u"AI Access (MCP)", kAi, u"ai-access"},
    {u"integration", u"Desktop Integration", kIntegration, u"windows-integration"},
    {u"storage", u"Files & Storage", kStorage, u"data-and-privacy"},
    {u"privacy", u"Privacy & Cleanup", kPrivacy, u"data-and-privacy"},
    {u"logging", u"Logging", kLogging, u"troubleshooting"},
    {u"terminal", u"Terminal", kTerminal, u"settings"},
};

// Turns an empty text into an absent one, so that the catalogue can tell a field that is missing
// from one with text. A heading, for example, gets no key, no note and no unit.
std::optional<std::u16string> present(std::u16string_view text) {
  if (text.empty()) return std::nullopt;
  return std::u16string(text);
}

// Copies the tables into strings that the catalogue owns. The host numbers are left out, and so
// are texts the host supplies at run time: a search cannot find what only statusText knows.
SettingsCatalogue makeCatalogue() {
  SettingsCatalogue catalogue;
  for (const SettingsPage& page : kPages) {
    SettingsCataloguePage made{std::u16string(page.id), std::u16string(page.name), {}};
    for (const SettingsItem& shown : page.items) {
      // Inside the loop this name hides the builder function item.
      const SettingsItem& item = shown;
      SettingsCatalogueItem entry;
      // The kinds that are neither heading nor note, buttons and paths included, count as values.
      entry.kind = item.kind == Kind::Heading ? kSettingsSection
                   : item.kind == Kind::Note  ? kSettingsNotSearchable
                                              : kSettingsValue;
      entry.key = present(item.key);
      entry.label = present(item.label);
      entry.note = present(item.note);
      // The unit has no field of its own in the catalogue and goes in as further text, "ms" for a
      // poll interval; the Port row has none.
      entry.furtherText = present(item.unit);
      entry.keywords = present(item.words);
      // Only the wording is taken over, as in "Windows-1250 (Central European)", and not the short
      // value beside it.
      for (const SettingsChoice& offered : item.choices) entry.choices.emplace_back(offered.text);
      // Notes are added too, although they are not searchable. Leaving them out would shift the
      // rows behind them: on the Startup page the login check is row 1 only because the host note
      // before it counts as row 0.
      made.items.push_back(std::move(entry));
    }
    catalogue.push_back(std::move(made));
  }
  return catalogue;
}

}  // namespace

// The span points at the constant table, so it stays valid for the whole run and callers need no
// copy.
std::span<const SettingsPage> settingsPages() {
  return kPages;
}

// The comparison is exact, case included: "viewer" gives 2, while "Viewer", the page's name, gives
// nothing. The caller has to deal with an unknown id, such as one kept from an earlier run.
std::optional<std::size_t> settingsPageIndex(std::u16string_view id) {
  for (std::size_t i = 0; i < std::size(kPages); ++i)
    if (kPages[i].id == id) return i;
  return std::nullopt;
}

std::u16string settingLabel(std::u16string_view key) {
  for (const SettingsPage& page : kPages)
    for (const SettingsItem& item : page.items)
      if (!item.key.empty() && item.key == key) return std::u16string(item.label);
  // An unknown key is given back unchanged, so the caller has something to show for it; an empty
  // key gives an empty text.
  return std::u16string(key);
}

std::vector<std::pair<std::size_t, std::size_t>> searchSettingsPages(std::u16string_view text) {
  // Built at the first search and kept from then on. It cannot go out of date, because the tables
  // it is made from are constants, and the language makes sure that a static local is built only
  // once even if two threads get here together.
  static const SettingsCatalogue catalogue = makeCatalogue();
  // The matching itself is done by searchSettingsCatalogue; this function only supplies the
  // catalogue, whose pages and rows are in the order of settingsPages().
  return searchSettingsCatalogue(catalogue, text);
}

}  // namespace qv::app
