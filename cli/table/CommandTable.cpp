/*
 * Builds the list of commands and answers lookups in it. Two tables work together: kTopCommands
 * describes the first words with their group and summary, and the rows of buildTable describe the
 * full commands, linked to the former only by the first word of their names. commandTable builds
 * the rows on first use and keeps them, so the spans and pointers handed out refer to the same
 * storage on every call. findCommand matches a whole name, findTopCommand a first word, and
 * topCommandStatus derives the state of a first word from its rows.
 */
#include "cli/table/CommandTable.h"

#include <vector>

#include "cli/parse/CommandModes.h"
#include "cli/parse/Handlers.h"
#include "cli/table/CommandOptions.h"
#include "cli/table/HelpTexts.h"
#include "core/text/find/CaseText.h"

namespace qv::cli {
namespace {

// Each name must be spelled exactly like the first word of its rows in buildTable, because
// topCommandStatus compares the two without folding case. A new first word therefore needs an
// entry here as well as its rows; with a misspelt name the entry would count as Reserved. Entries
// of one group are not always adjacent: eventlog belongs to Viewing but stands among the
// Configuration entries, so code that prints by group cannot rely on a change of group happening
// just once.
constexpr TopCommand kTopCommands[] = {
    {u"open", u"Viewing", u"Open files in tabs (live tail by default)"},
    {u"folder", u"Viewing", u"Show a folder in the Explorer panel"},
    {u"ui", u"Viewing", u"Show the Open File / Open Folder dialogs"},
    {u"search", u"Search and export", u"Search files and folders (stdout or in Varnek)"},
    {u"export", u"Search and export", u"Export ranges or matching lines to a file"},
    {u"monitor", u"Monitoring and alerts", u"Files Varnek keeps monitoring"},
    {u"alerts", u"Monitoring and alerts", u"Alert rules and alert history"},
    {u"recent", u"Places", u"Recently opened files and folders"},
    {u"favorites", u"Places", u"Favorite folders"},
    {u"workspace", u"Places", u"Saved workspaces"},
    {u"settings", u"Configuration", u"Open Settings or read settings in scripts"},
    {u"startup", u"Configuration", u"Start Varnek when you log in"},
    {u"integration", u"Configuration", u"File-manager menus, Open With and shortcuts"},
    {u"formats", u"Configuration", u"Record formats"},
    {u"config", u"Configuration", u"Local format configuration (.varnek files)"},
    {u"eventlog", u"Viewing",
     u"Event logs (the systemd journal, saved .evtx and .journal files): list, open, print events"},
    {u"portable", u"Configuration", u"Portable mode (data beside the varnek executable)"},
    {u"app", u"Application", u"Control the running Varnek instance"},
    {u"diagnostics", u"Application", u"Diagnostic information for support"},
    {u"mcp", u"Application", u"AI integration: an MCP server for AI clients (varnek knowledge get help/mcp)"},
    {u"knowledge", u"Application", u"This build's documentation for AI agents (the same topics MCP serves)"},
    {u"version", u"Application", u"Print the version"},
    {u"help", u"Application", u"Help for commands and topics"},
    {u"terminal", u"Terminal", u"Integrated terminals in the bottom panel"},
    {u"system", u"System tools", u"Resource use of the host and of Varnek"},
    {u"services", u"System tools", u"System services"},
    {u"processes", u"System tools", u"Running processes"},
    {u"activity", u"System tools", u"File activity capture with process attribution"},
    {u"collect", u"Collectors", u"Run a temporary collector in this process (syslog, tcp, udp)"},
    {u"collectors", u"Collectors", u"Persistent collectors (receive, persist, alert)"},
    {u"service", u"Future", u"Collector service host"},
    {u"install", u"Future", u"Per-user installation"},
    {u"uninstall", u"Future", u"Remove Varnek and its integration"},
    {u"register", u"Future", u"Apply a documented integration profile"},
    {u"unregister", u"Future", u"Remove a documented integration profile"},
    {u"update", u"Future", u"Update checks"},
    {u"completion", u"Future", u"Shell completion scripts"},
};

// Short names that keep the rows below narrow. Reserved has no alias, because reserved() fills it
// in. RunsIn::Internal has none either, as no row of this table uses it.
constexpr Availability kA = Availability::Available;
constexpr Availability kP = Availability::Planned;
constexpr RunsIn kGui = RunsIn::Gui;
constexpr RunsIn kRun = RunsIn::RunningInstance;
constexpr RunsIn kEither = RunsIn::InstanceOrHeadless;
constexpr RunsIn kHeadless = RunsIn::Headless;
// Group bits are distinct powers of two and are joined with |: kOut | kTime is 2 | 16 = 18, which
// gives a command both the output and the timeout options. Adding the values with + would go wrong
// as soon as one bit appeared twice.
constexpr unsigned kOut = kOutputOption;
constexpr unsigned kStart = kStartOptions;
constexpr unsigned kTime = kTimeoutOption;
constexpr unsigned kSafe = kSafeModeOption;

// The parameter order differs from the field order of CommandSpec: the help text comes last here
// but stands before the handler there. That lets rows without a help text or mode leave out the
// tail. A row that has a help text must still pass a mode before it, which is why `open` ends in
// `parseOpenOptions, 0, help::kOpen`. `minimum` and `maximum` are both inclusive bounds on the
// positional arguments: `settings set` passes 2, 2 for exactly a key and a value.
CommandSpec row(std::u16string_view name, std::u16string_view arguments, std::u16string_view summary,
                Availability availability, RunsIn runs, std::span<const OptionSpec> options, unsigned groups,
                std::uint64_t minimum, std::uint64_t maximum, Handler handler, std::uint8_t mode = 0,
                std::u16string_view helpText = {}) {
  // The fields are filled by position. A swap of two neighbouring fields of the same type in
  // CommandSpec, such as minPositionals and maxPositionals, would still compile and silently
  // exchange their values in every row.
  return CommandSpec{name,   arguments, summary, availability, runs,    options,
                     groups, minimum,   maximum, helpText,     handler, mode};
}

// A reserved command has a name and a help line but no behaviour of its own: each one gets
// reservedRequest as its handler. The options shown in `arguments`, such as [--profile <name>] for
// `terminal new`, are display text only, since the row carries neither an option table nor group
// bits. To turn such a command into a working one, replace the call by row() with real options,
// bounds and handler.
CommandSpec reserved(std::u16string_view name, std::u16string_view arguments, std::u16string_view summary,
                     RunsIn runs) {
  // The bounds 0 and kUnbounded admit any number of positional arguments, so `workspace save`
  // without a name is within bounds just like `workspace save a b`, and a count check has no
  // reason to complain before the handler answers.
  return CommandSpec{name, arguments,  summary, Availability::Reserved, runs, {}, kNoGroups,
                     0,    kUnbounded, {},      reservedRequest,        0};
}

// Several rows share one handler and differ in the mode: `settings list` and `settings get` both
// use buildSettingsRequest, with kSettingsList and kSettingsGet. A new row copied from a neighbour
// needs its own mode, or it will request the neighbour's action. Names must stay unique, because
// findCommand stops at the first match and a second row of the same name could not be reached
// through it.
std::vector<CommandSpec> buildTable() {
  using namespace options;
  // For commands without options of their own. Such a command can still have options through its
  // group bits: `monitor list` passes `none` together with kOut.
  const std::span<const OptionSpec> none;
  // A name may be the beginning of another: `settings` opens a window and `settings list` prints.
  // `integration` takes exactly two positionals, a component and an action, while `integration
  // status` and `integration remove-all` are rows of their own with none. Names have up to three
  // words, as in `formats custom export-all`, which agrees with the maximum of 3 positionals for
  // `help`. The command `search` is Planned although its options are mostly Available: the two
  // states are independent.
  std::vector<CommandSpec> t = {
      row(u"open", u"<file...>", u"Open files in tabs (live tail by default)", kA, kGui, kOpen, kStart, 1,
          kUnbounded, parseOpenOptions, 0, help::kOpen),
      row(u"folder", u"<path>", u"Show a folder in the Explorer panel", kA, kGui, kFolder, kStart, 1, 1,
          buildFolderRequest, 0, help::kFolder),
      row(u"ui open-dialog", {}, u"Show the Open File dialog", kA, kGui, none, kStart, 0, 0, buildUiRequest,
          modes::kUiOpenDialog),
      row(u"ui folder-dialog", {}, u"Show the folder picker for the Explorer", kA, kGui, none, kStart, 0, 0,
          buildUiRequest, modes::kUiFolderDialog),
      row(u"search", u"<query> [path...]", u"Search files and folders", kP, kHeadless, kSearch, kOut | kTime,
          1, kUnbounded, buildSearchRequest, 0, help::kSearch),
      row(u"export", u"<source...>", u"Export a range or matching lines to a file", kP, kHeadless, kExport,
          kNoGroups, 1, kUnbounded, buildExportRequest, 0, help::kExport),
      row(u"monitor list", {}, u"List monitored files", kA, kHeadless, none, kOut, 0, 0, buildMonitorRequest,
          modes::kMonitorList),
      row(u"monitor add", u"<file...>", u"Monitor files persistently (also without a tab)", kA, kEither,
          kMonitorAdd, kTime, 1, 4096, buildMonitorRequest, modes::kMonitorAdd, help::kMonitorAdd),
      row(u"monitor remove", u"<file...>", u"Stop monitoring files", kA, kEither, none, kTime, 1, 4096,
          buildMonitorRequest, modes::kMonitorRemove),
      row(u"monitor enable", u"<file>", u"Resume monitoring a file", kP, kEither, none, kTime, 1, 1,
          buildMonitorRequest, modes::kMonitorEnable),
      row(u"monitor disable", u"<file>", u"Suspend monitoring a file (keeps it in the list)", kP, kEither,
          none, kTime, 1, 1, buildMonitorRequest, modes::kMonitorDisable),
      row(u"monitor pause", {}, u"Pause all monitoring in the running instance", kP, kRun, none, kTime, 0, 0,
          buildMonitorRequest, modes::kMonitorPause),
      row(u"monitor resume", {}, u"Resume all monitoring in the running instance", kP, kRun, none, kTime, 0,
          0, buildMonitorRequest, modes::kMonitorResume),
      row(u"alerts list", {}, u"List alerts", kA, kHeadless, none, kOut, 0, 0, buildAlertsRequest,
          modes::kAlertsList),
      row(u"alerts add", {}, u"Add an alert rule", kP, kEither, kAlertsAdd, kTime, 0, 0, buildAlertsRequest,
          modes::kAlertsAdd, help::kAlertsAdd),
      row(u"alerts remove", u"<id|name>", u"Remove an alert rule", kP, kEither, none, kTime, 1, 1,
          buildAlertsRequest, modes::kAlertsRemove),
      row(u"alerts enable", u"<id|name>", u"Enable an alert rule", kP, kEither, none, kTime, 1, 1,
          buildAlertsRequest, modes::kAlertsEnable),
      row(u"alerts disable", u"<id|name>", u"Disable an alert rule", kP, kEither, none, kTime, 1, 1,
          buildAlertsRequest, modes::kAlertsDisable),
      row(u"alerts history", {}, u"Show the persistent alert history", kP, kHeadless, kAlertsHistory, kOut, 0,
          0, buildAlertsRequest, modes::kAlertsHistory, help::kAlertsHistory),
      row(u"alerts clear-history", {}, u"Delete the persistent alert history", kP, kEither, none,
          kYesOption | kTime, 0, 0, buildAlertsRequest, modes::kAlertsClearHistory),
      row(u"alerts open", u"<event-id>", u"Show an alert's source location in Varnek", kP, kGui, none, kStart,
          1, 1, buildAlertsRequest, modes::kAlertsOpen),
      row(u"recent files", {}, u"List recently opened files", kA, kHeadless, none, kOut, 0, 0,
          buildRecentRequest, modes::kRecentFiles),
      row(u"recent folders", {}, u"List recently used folders", kA, kHeadless, none, kOut, 0, 0,
          buildRecentRequest, modes::kRecentFolders),
      row(u"recent clear-files", {}, u"Clear the recent files list", kP, kEither, none, kTime, 0, 0,
          buildRecentRequest, modes::kRecentClearFiles),
      row(u"recent clear-folders", {}, u"Clear the recent folders list", kP, kEither, none, kTime, 0, 0,
          buildRecentRequest, modes::kRecentClearFolders),
      row(u"recent open", u"<n>", u"Open entry n of \"varnek recent files\" (positions change)", kP, kGui,
          none, kStart, 1, 1, buildRecentRequest, modes::kRecentOpen),
      row(u"favorites list", {}, u"List favorite folders", kA, kHeadless, none, kOut, 0, 0,
          buildFavoritesRequest, modes::kFavoritesList),
      row(u"favorites add", u"<folder...>", u"Add folders to Favorites", kA, kEither, none, kTime, 1, 4096,
          buildFavoritesRequest, modes::kFavoritesAdd),
      row(u"favorites remove", u"<folder...>", u"Remove folders from Favorites", kA, kEither, none, kTime, 1,
          4096, buildFavoritesRequest, modes::kFavoritesRemove),
      row(u"favorites open", u"<folder|n>", u"Show a favorite folder in the Explorer", kP, kGui, none, kStart,
          1, 1, buildFavoritesRequest, modes::kFavoritesOpen),
      row(u"settings", {}, u"Open the Settings window", kA, kGui, none, kStart, 0, 0, buildSettingsRequest,
          modes::kSettingsWindow),
      row(u"settings list", {}, u"List public settings and their values", kA, kHeadless, none, kOut, 0, 0,
          buildSettingsRequest, modes::kSettingsList),
      row(u"settings get", u"<key>", u"Print one setting", kA, kHeadless, none, kOut, 1, 1,
          buildSettingsRequest, modes::kSettingsGet, help::kSettingsGet),
      row(u"settings set", u"<key> <value>", u"Change one setting", kP, kEither, none, kTime, 2, 2,
          buildSettingsRequest, modes::kSettingsSet),
      row(u"settings reset", u"<key>", u"Reset one setting to its default", kP, kEither, none, kTime, 1, 1,
          buildSettingsRequest, modes::kSettingsReset),
      row(u"settings reset-all", {}, u"Reset all settings to defaults", kP, kEither, none, kYesOption | kTime,
          0, 0, buildSettingsRequest, modes::kSettingsResetAll),
      row(u"startup status", {}, u"Show whether and how Varnek starts when you log in", kA, kHeadless, none,
          kOut, 0, 0, buildStartupRequest, modes::kStartupStatus),
      row(u"startup enable", {}, u"Start Varnek when you log in (per user, no admin)", kA, kHeadless,
          kStartupEnable, kDryRunOption, 0, 0, buildStartupRequest, modes::kStartupEnable,
          help::kStartupEnable),
      row(u"startup disable", {}, u"Do not start Varnek when you log in", kA, kHeadless, none, kDryRunOption,
          0, 0, buildStartupRequest, modes::kStartupDisable),
      row(u"integration status", {}, u"Show the state of every desktop integration", kA, kHeadless, none,
          kOut, 0, 0, buildIntegrationAllRequest, modes::kIntegrationStatus),
      row(u"integration remove-all", {}, u"Remove every Varnek desktop integration", kA, kHeadless, none,
          kYesOption | kDryRunOption, 0, 0, buildIntegrationAllRequest, modes::kIntegrationRemove),
      row(u"integration", u"<component> <action>", u"Manage one desktop integration", kA, kHeadless, none,
          kOut | kDryRunOption, 2, 2, buildIntegrationRequest, 0, help::kIntegration),
      row(u"eventlog list", {}, u"List the event-log channels of this computer (the systemd journal)", kA,
          kHeadless, kEventlogList, kOut, 0, 0, parseEventSourceOptions, modes::kEventLogList,
          help::kEventlogList),
      row(u"eventlog open", u"<channel>", u"Open an event log in Varnek: recent events, then LIVE", kA, kGui,
          kEventlogOpen, kStart, 1, 1, parseEventSourceOptions, modes::kEventLogOpen, help::kEventlogOpen),
      row(u"eventlog query", u"<channel>", u"Print events of an event log (headless)", kA, kHeadless,
          kEventlogQuery, kOut, 1, 1, parseEventSourceOptions, modes::kEventLogQuery, help::kEventlogQuery),
      row(u"formats list", {}, u"List record formats and their status", kA, kHeadless, none, kOut, 0, 0,
          buildFormatsRequest, modes::kFormatsList),
      row(u"formats detect", u"<file>", u"Detect the encoding and record format of a file (bounded)", kA,
          kHeadless, none, kOut | kSafe, 1, 1, buildFormatsRequest, modes::kFormatsDetect,
          help::kFormatsDetect),
      row(u"formats resolve", u"<file>", u"Show the format Varnek uses for a file and why", kA, kHeadless,
          none, kOut | kSafe, 1, 1, buildFormatsRequest, modes::kFormatsResolve, help::kFormatsResolve),
      row(u"config validate", u"<folder|file>", u"Check a local format configuration (.varnek)", kA,
          kHeadless, none, kOut | kSafe, 1, 1, buildFormatsRequest, modes::kConfigValidate,
          help::kConfigValidate),
      row(u"formats custom list", {}, u"List custom format profiles and whether they can be used", kA,
          kHeadless, none, kOut, 0, 0, buildCustomFormatsRequest, modes::kCustomList),
      row(u"formats custom validate", u"<file>", u"Check a custom format definition (installs nothing)", kA,
          kHeadless, none, kOut, 1, 1, buildCustomFormatsRequest, modes::kCustomValidate,
          help::kCustomValidate),
      row(u"formats custom import", u"<file>", u"Install a custom format definition", kA, kHeadless,
          kCustomImport, kOut, 1, 1, buildCustomFormatsRequest, modes::kCustomImport, help::kCustomImport),
      row(u"formats custom export", u"<id> <file>", u"Write a custom format's definition to a file", kA,
          kHeadless, kCustomExport, kNoGroups, 2, 2, buildCustomFormatsRequest, modes::kCustomExport,
          help::kCustomExport),
      row(u"formats custom export-all", u"<folder>", u"Write every custom format definition into a folder",
          kA, kHeadless, kCustomExport, kOut, 1, 1, buildCustomFormatsRequest, modes::kCustomExportAll),
      row(u"formats custom remove", u"<id>", u"Delete a custom format profile", kA, kHeadless, none,
          kYesOption, 1, 1, buildCustomFormatsRequest, modes::kCustomRemove),
      row(u"portable status", {}, u"Show where Varnek keeps its data", kA, kHeadless, none, kOut, 0, 0,
          buildPortableRequest, 0),
      row(u"app activate", {}, u"Bring the running Varnek to the foreground", kA, kRun, none, kTime, 0, 0,
          buildAppRequest, modes::kAppActivate),
      row(u"app hide", {}, u"Hide the running Varnek window", kA, kRun, none, kTime, 0, 0, buildAppRequest,
          modes::kAppHide),
      row(u"app tray", {}, u"Send the running Varnek to the notification area", kA, kRun, none, kTime, 0, 0,
          buildAppRequest, modes::kAppTray),
      row(u"app exit", {}, u"Exit the running Varnek", kA, kRun, none, kTime, 0, 0, buildAppRequest,
          modes::kAppExit),
      row(u"app status", {}, u"Show the state of the running Varnek", kP, kRun, none, kOut | kTime, 0, 0,
          buildAppRequest, modes::kAppStatus),
      row(u"diagnostics", {}, u"Print diagnostic information (no paths unless asked)", kA, kHeadless,
          kDiagnostics, kOut, 0, 0, buildDiagnosticsRequest, modes::kDiagnosticsPrint),
      row(u"diagnostics copy", {}, u"Copy diagnostics to the clipboard", kP, kHeadless, kDiagnostics,
          kNoGroups, 0, 0, buildDiagnosticsRequest, modes::kDiagnosticsCopy),
      row(u"mcp", u"--stdio", u"Serve Varnek's read-only investigation tools to an AI client (MCP)", kA,
          kHeadless, kMcp, kRelaySafeModeOption, 0, 0, buildMcpRequest, 0, help::kMcp),
      row(u"knowledge list", {}, u"List the built-in documentation topics for AI agents", kA, kHeadless,
          kKnowledgeList, kOut, 0, 0, buildKnowledgeRequest, modes::kKnowledgeList, help::kKnowledgeList),
      row(u"knowledge get", u"<topic-id>", u"Print one documentation topic (Markdown)", kA, kHeadless, none,
          kOut, 1, 1, buildKnowledgeRequest, modes::kKnowledgeGet, help::kKnowledgeGet),
      row(u"knowledge export", u"<folder>", u"Write every topic and its index into an empty folder", kA,
          kHeadless, none, kNoGroups, 1, 1, buildKnowledgeRequest, modes::kKnowledgeExport,
          help::kKnowledgeExport),
      row(u"knowledge verify", {}, u"Check the built-in documentation against this build", kA, kHeadless,
          none, kOut, 0, 0, buildKnowledgeRequest, modes::kKnowledgeVerify, help::kKnowledgeVerify),
      row(u"version", {}, u"Print the version (-v for build details)", kA, kHeadless, none, kOut, 0, 0,
          buildVersionRequest, 0),
      row(u"help", u"[command...]", u"Show help for a command or topic (exit-codes, syntax)", kA, kHeadless,
          kHelp, kNoGroups, 0, 3, buildHelpRequest, 0),

      reserved(u"workspace save", u"<name>", u"Save the current workspace", kRun),
      reserved(u"workspace load", u"<name>", u"Load a saved workspace", kGui),
      reserved(u"workspace list", {}, u"List saved workspaces", kHeadless),
      reserved(u"workspace close", {}, u"Close all tabs", kRun),
      reserved(u"portable enable", {}, u"Create the portable marker beside the varnek executable", kHeadless),
      reserved(u"terminal list", {}, u"List the terminal sessions of the running Varnek", kRun),
      reserved(u"terminal new", u"[--profile <name>] [--cwd <folder>]",
               u"Open a terminal in the running Varnek", kGui),
      reserved(u"terminal focus", u"<id>", u"Show a terminal session", kRun),
      reserved(u"terminal close", u"<id>", u"Close a terminal session (ends its processes)", kRun),
      reserved(u"system status", {}, u"CPU and memory of the host and of Varnek", kHeadless),
      reserved(u"services list", {}, u"List system services", kHeadless),
      reserved(u"services status", u"<name>", u"Show a service's state and configuration", kHeadless),
      reserved(u"services start", u"<name>", u"Start a service (asks for elevation only if needed)",
               kHeadless),
      reserved(u"services stop", u"<name>", u"Stop a service (asks for elevation only if needed)", kHeadless),
      reserved(u"services restart", u"<name>", u"Stop, wait, start a service", kHeadless),
      reserved(u"processes list", {}, u"List running processes", kHeadless),
      reserved(u"processes info", u"<pid>", u"Show one process", kHeadless),
      reserved(u"processes kill", u"<pid> --yes", u"Terminate a process (confirmation required)", kHeadless),
      reserved(u"activity start", u"[--folder <folder>]",
               u"Start a scoped file activity capture (elevated helper)", kRun),
      reserved(u"activity stop", {}, u"Stop the file activity capture", kRun),
      reserved(u"activity status", {}, u"State, events per second and dropped events of the capture", kRun),
      reserved(u"collect syslog", u"[options]", u"Receive syslog (UDP/TCP) into rotating files until stopped",
               kHeadless),
      reserved(u"collect tcp", u"[options]", u"Receive a framed TCP stream into rotating files until stopped",
               kHeadless),
      reserved(u"collect udp", u"[options]", u"Receive UDP datagrams into rotating files until stopped",
               kHeadless),
      reserved(u"collectors list", {}, u"List configured collectors and their state", kHeadless),
      reserved(u"collectors add", u"<type> [options]", u"Add a persistent collector", kEither),
      reserved(u"collectors remove", u"<name>", u"Remove a collector", kEither),
      reserved(u"collectors start", u"<name>", u"Start a collector", kRun),
      reserved(u"collectors stop", u"<name>", u"Stop a collector", kRun),
      reserved(u"collectors restart", u"<name>", u"Restart a collector", kRun),
      reserved(u"collectors status", u"[name]", u"Runtime state and statistics", kRun),
      reserved(u"service install", {}, u"Install the collector as a system service (elevated)", kHeadless),
      reserved(u"service uninstall", {}, u"Remove the collector system service (elevated)", kHeadless),
      reserved(u"service start", {}, u"Start the collector service", kHeadless),
      reserved(u"service stop", {}, u"Stop the collector service", kHeadless),
      reserved(u"service status", {}, u"Show the collector service state", kHeadless),
      reserved(u"install", u"[options]", u"Copy Varnek to a per-user location and integrate it", kHeadless),
      reserved(u"uninstall", u"[options]",
               u"Remove Varnek's integration (keeps settings and history by default)", kHeadless),
      reserved(u"register", u"[options]", u"Apply a documented integration profile", kHeadless),
      reserved(u"unregister", u"[options]", u"Remove a documented integration profile", kHeadless),
      reserved(u"update check", {}, u"Check for a newer version", kHeadless),
      reserved(u"update install", {}, u"Install a newer version", kHeadless),
      reserved(u"completion", u"<shell>", u"Print a shell completion script", kHeadless),
  };
  // The names, summaries and option spans of the rows point to literals and namespace-scope
  // arrays, not to locals, so they remain valid once the vector has left this function.
  return t;
}

// Compares complete strings, spaces included. "monitor  list" with two spaces has 13 characters
// against the 12 of "monitor list" and does not match, so callers have to join the words of a
// command with a single space.
bool equalsAsciiIgnoreCase(std::u16string_view a, std::u16string_view b) {
  // The sizes are compared first, so names of different length are rejected without converting
  // either of them.
  return a.size() == b.size() && toLowerAscii(a) == toLowerAscii(b);
}

}  // namespace

// The span covers a constant array of static storage and stays valid for the whole run. Its order
// is that of kTopCommands.
std::span<const TopCommand> topCommands() {
  return kTopCommands;
}

// Returns the rows in the order of buildTable, working commands first and the reserved ones after
// them. Planned and reserved rows are included, so a caller that wants only usable commands must
// filter by availability.
std::span<const CommandSpec> commandTable() {
  // Built on the first call, and the language guarantees that concurrent first calls initialise it
  // once. The vector is const and never grows afterwards, which is what keeps the pointers from
  // findCommand and the spans from commandTable valid. Making it a plain local would leave both
  // dangling.
  static const std::vector<CommandSpec> table = buildTable();
  return table;
}

// Expects the full command name and searches linearly. "SETTINGS Get" finds `settings get`, but
// "monitor" gives null, because the table has only longer names such as `monitor list`;
// findTopCommand is the one that knows the bare word. Null means that no row has this name,
// whereas a planned or reserved command is found like any other, so callers must check both the
// pointer and the availability.
const CommandSpec* findCommand(std::u16string_view name) {
  for (const CommandSpec& command : commandTable()) {
    // The loop variable has to be a reference: the address returned is that of the row in the
    // static table, not of a copy that ends with the loop.
    if (equalsAsciiIgnoreCase(command.name, name)) return &command;
  }
  return nullptr;
}

// Takes a single word; "monitor list" gives null here, although findCommand knows it. Null is also
// the answer for an empty word, as no entry has an empty name.
const TopCommand* findTopCommand(std::u16string_view word) {
  for (const TopCommand& top : kTopCommands) {
    if (equalsAsciiIgnoreCase(top.name, word)) return &top;
  }
  return nullptr;
}

// The result is a view into the same characters as `name` and must not outlive them. "formats
// custom list" has its first space at index 7 and gives "formats". Without a space, as in "open",
// find returns npos and substr then yields the whole name.
std::u16string_view firstWord(std::u16string_view name) {
  return name.substr(0, name.find(u' '));
}

// A first word is as available as its best command. `portable` counts as Available because
// `portable status` is, even though `portable enable` is Reserved; `search` has a single row and
// is Planned; `workspace` has only reserved rows and stays Reserved. The comparison relies on the
// numeric order Available 0, Planned 1, Reserved 2, so a new Availability value must be placed
// according to its rank.
Availability topCommandStatus(const TopCommand& top) {
  // Starting from the highest value lets any better row lower it. An entry without a single
  // matching row therefore ends up as Reserved.
  Availability best = Availability::Reserved;
  for (const CommandSpec& command : commandTable()) {
    // Compares whole words and not prefixes, which keeps `service` apart from `services list` and
    // `collect` apart from `collectors add`. Case is not folded, since both sides come from the
    // tables in this file, where names are lower case.
    if (firstWord(command.name) == top.name && command.availability < best) best = command.availability;
  }
  return best;
}

}  // namespace qv::cli
