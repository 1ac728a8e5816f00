/*
 * Holds the options that belong to single commands as constant arrays, which the rows of the
 * command table refer to by span. An entry gives, in order, the long name, short letter, value
 * name, help, availability and repeatability; the last two may be left out and then mean available
 * and not repeatable. An empty value name makes the option a flag, so adding or removing one
 * changes whether takesValue() expects a value. Options shared through a row's group bits are not
 * repeated here. The arrays must keep static storage, because a span does not copy them.
 */
#pragma once
// The commands' own option tables, in the order of their help texts.

#include "cli/table/CommandSpec.h"

namespace qv::cli::options {

// Short forms for the fifth field of an entry. Repeatability is the sixth field, so a repeatable
// option has to spell out A even though that is the default: {u"file", 0, u"path", u"...", A,
// true}.
constexpr Availability P = Availability::Planned;
constexpr Availability R = Availability::Reserved;
constexpr Availability A = Availability::Available;

// --regex and --case-sensitive qualify --search, but an entry has no way to name an option it
// depends on; the help text is the only place in this table that says so. --new-tab is listed as
// planned and --wait as reserved, so a reader of the table must look at each option's availability
// and not just the command's.
inline constexpr OptionSpec kOpen[] = {
    {u"follow", 0, {}, u"Follow the end of the file (LIVE)"},
    {u"paused", 0, {}, u"Open paused instead of live"},
    {u"encoding", 0, u"name", u"auto, utf-8, utf-16le, utf-16be, ansi, oem, windows-1250, windows-1252"},
    {u"format", 0, u"key", u"Record format, e.g. jsonl, csv, fix (see \"varnek formats list\")"},
    {u"line", 0, u"n", u"Go to line n (1-based)"},
    {u"offset", 0, u"size", u"Go to a byte offset (1048576, 64KB, 8GB)"},
    {u"search", 0, u"text", u"Find text after opening"},
    {u"regex", 0, {}, u"--search is a regular expression"},
    {u"case-sensitive", 0, {}, u"--search matches case"},
    {u"split-right", 0, {}, u"Open in a new split to the right"},
    {u"split-below", 0, {}, u"Open in a new split below"},
    {u"new-tab", 0, {}, u"Open another tab even if the file is already open", P},
    {u"activate", 0, {}, u"Bring Varnek to the foreground (default)"},
    {u"no-activate", 0, {}, u"Open without bringing Varnek to the foreground"},
    {u"wait", 0, {}, u"Wait until the file is closed", R},
};

// Both search options take a value, so an empty string must still be passed as an argument of its
// own; it asks for the search box and is not the same as leaving the option out.
inline constexpr OptionSpec kFolder[] = {
    {u"search-files", 0, u"pattern", u"Start a file-name search (\"\" = focus the search box)"},
    {u"search-content", 0, u"text", u"Start a content search (\"\" = focus the search box)"},
    {u"recursive", 0, {}, u"Searches include subfolders"},
};

// --file, --folder, --file-pattern and --exclude are repeatable, so one search can combine several
// places and patterns. The remaining options are single. --ui and --no-ui are two separate flags;
// the table does not mark them as opposites.
inline constexpr OptionSpec kSearch[] = {
    {u"file", 0, u"path", u"Search this file", A, true},
    {u"folder", 0, u"path", u"Search the files in this folder", A, true},
    {u"open-files", 0, {}, u"Search all files open in Varnek (implies --ui)"},
    {u"current", 0, {}, u"Search the active tab (implies --ui)"},
    {u"recursive", 0, {}, u"Include subfolders"},
    {u"regex", 0, {}, u"The query is a regular expression"},
    {u"case-sensitive", 0, {}, u"Match case"},
    {u"whole-word", 0, {}, u"Match whole words only"},
    {u"structured", 0, {}, u"The query is a field condition, e.g. \"level = ERROR\""},
    {u"encoding", 0, u"name", u"Encoding of the searched files (default: detect)"},
    {u"file-pattern", 0, u"pattern", u"Only files matching the wildcard pattern (e.g. *.log)", A, true},
    {u"exclude", 0, u"pattern", u"Skip files matching the wildcard pattern", A, true},
    {u"max-results", 0, u"n", u"Stop after n matches"},
    {u"context-before", 0, u"n", u"Lines of context before each match (0-1000)"},
    {u"context-after", 0, u"n", u"Lines of context after each match (0-1000)"},
    {u"ui", 0, {}, u"Show the results in Varnek"},
    {u"no-ui", 0, {}, u"Print results to stdout (default)"},
};

inline constexpr OptionSpec kExport[] = {
    {u"output", 0, u"path", u"Destination file (written to <path>.tmp, then renamed)"},
    {u"from-offset", 0, u"size", u"Start at a byte offset"},
    {u"to-offset", 0, u"size", u"End at a byte offset (exclusive)"},
    {u"from-line", 0, u"n", u"Start at line n"},
    {u"to-line", 0, u"n", u"End at line n (inclusive)"},
    {u"search", 0, u"text", u"Export only lines containing the text"},
    {u"regex", 0, {}, u"--search is a regular expression"},
    {u"case-sensitive", 0, {}, u"--search matches case"},
    {u"filter", 0, u"expression", u"Export only records matching a field condition"},
    {u"alert-rule", 0, u"id|name", u"Export the lines an alert rule matches"},
    {u"format", 0, u"name", u"raw (default), text, csv, tsv, jsonl"},
    {u"encoding", 0, u"name", u"utf-8 (default), utf-8-bom, utf-16le (not for raw)"},
    {u"line-endings", 0, u"mode", u"preserve (default), crlf, lf"},
    {u"line-numbers", 0, {}, u"Add line numbers"},
    {u"observation-time", 0, {}, u"Add observation timestamps (when known)"},
    {u"source-path", 0, {}, u"Add the source file path"},
    {u"offsets", 0, {}, u"Add byte offsets"},
    {u"context-before", 0, u"n", u"Context lines before each match"},
    {u"context-after", 0, u"n", u"Context lines after each match"},
    {u"input-encoding", 0, u"name", u"Encoding of the source (default: detect)"},
    {u"input-format", 0, u"key", u"Record format of the source (default: detect)"},
    {u"force", 0, {}, u"Overwrite an existing destination file"},
};

// --no-startup names the default, so giving neither startup flag has the same documented meaning
// as giving it.
inline constexpr OptionSpec kMonitorAdd[] = {
    {u"format", 0, u"key", u"Record format (default: detect)"},
    {u"encoding", 0, u"name", u"Encoding (default: detect)"},
    {u"rotation", 0, u"policy", u"follow-name (default) or follow-original"},
    {u"startup", 0, {}, u"Also start Varnek when you log in (in the tray)"},
    {u"no-startup", 0, {}, u"Do not change autostart (default)"},
};

// OptionSpec has no field for a required option, so "(required)" at --file is help text and the
// table alone does not enforce it. Here --regex refers to --text, whereas in the tables for open
// and export it refers to --search.
inline constexpr OptionSpec kAlertsAdd[] = {
    {u"file", 0, u"path", u"Monitored file the rule applies to (required)"},
    {u"name", 0, u"text", u"Rule name"},
    {u"text", 0, u"pattern", u"Text to match"},
    {u"regex", 0, {}, u"--text is a regular expression"},
    {u"case-sensitive", 0, {}, u"Match case"},
    {u"field", 0, u"name", u"Structured field (JSON path, FIX tag/name, column)"},
    {u"operator", 0, u"op", u"eq, ne, contains, starts-with, ends-with, gt, ge, lt, le, exists"},
    {u"value", 0, u"value", u"Value to compare with"},
    {u"notify", 0, {}, u"Show a desktop notification"},
    {u"sound", 0, {}, u"Play the notification sound"},
    {u"tray", 0, {}, u"Mark the tray icon"},
    {u"focus", 0, {}, u"Bring Varnek to the foreground (use sparingly)"},
    {u"throttle", 0, u"duration", u"Aggregate matches into one notification per interval (e.g. 30s)"},
};

inline constexpr OptionSpec kAlertsHistory[] = {
    {u"file", 0, u"path", u"Only alerts for this file"},
    {u"rule", 0, u"id|name", u"Only alerts of this rule"},
    {u"since", 0, u"time", u"Only alerts after a time or within a duration (24h)"},
    {u"until", 0, u"time", u"Only alerts before a time"},
    {u"unread", 0, {}, u"Only unread alerts"},
    {u"limit", 0, u"n", u"At most n alerts (newest first)"},
};

// Three flags for one choice, with --tray as the documented default when none is given. The table
// does not express that they exclude each other.
inline constexpr OptionSpec kStartupEnable[] = {
    {u"tray", 0, {}, u"Start hidden in the notification area (default)"},
    {u"minimized", 0, {}, u"Start minimized"},
    {u"normal", 0, {}, u"Start with the window shown"},
};

inline constexpr OptionSpec kEventlogList[] = {
    {u"all", 0, {}, u"Also the Analytic and Debug channels (listed only; Varnek never enables a log)"},
};

// The help texts from here to kXpathHelp are used by both kEventlogOpen and kEventlogQuery; an
// edit changes the help of both commands.
inline constexpr std::u16string_view kSinceHelp =
    u"Events since a time (2026-10-05T10:00:00Z, 2026-10-05) or within a duration (2h)";
inline constexpr std::u16string_view kLevelHelp =
    u"Only these levels: critical,error,warning,information,verbose";
// By this syntax 7031,7034-7036 stands for four IDs: 7031, 7034, 7035 and 7036. The list is one
// value, so --id is not marked repeatable.
inline constexpr std::u16string_view kIdHelp = u"Only these event IDs: 7031,7034-7036 (-1000 excludes)";
inline constexpr std::u16string_view kTextHelp =
    u"Only events whose message, provider or ID contains the text";
inline constexpr std::u16string_view kXpathHelp =
    u"One Event Log XPath expression (not a <QueryList>) instead of --level / --provider / --id";

// --provider takes one name per use and is therefore repeatable, while --level and --id take a
// comma-separated list in a single value.
inline constexpr OptionSpec kEventlogOpen[] = {
    {u"live", 0, {}, u"No history: only events from now on"},
    {u"last", 0, u"n", u"The newest n events, then LIVE (default 1000)"},
    {u"since", 0, u"time", kSinceHelp},
    {u"all-history", 0, {}, u"Everything the log holds (as far as the tab keeps: 100,000 events)"},
    {u"level", 0, u"list", kLevelHelp},
    {u"provider", 0, u"name", u"Only this provider (repeatable)", A, true},
    {u"id", 0, u"list", kIdHelp},
    {u"text", 0, u"text", kTextHelp},
    {u"xpath", 0, u"query", kXpathHelp},
    {u"paused", 0, {}, u"Open PAUSED (new events still arrive)"},
    {u"no-monitor", 0, {}, u"The history only: no LIVE subscription"},
};

// The filters match those of kEventlogOpen, but the documented default of --last is 100 here and
// 1000 there. The flags about live events have no counterpart, as this command prints and ends.
inline constexpr OptionSpec kEventlogQuery[] = {
    {u"last", 0, u"n", u"The newest n events (default 100)"},
    {u"since", 0, u"time", kSinceHelp},
    {u"all-history", 0, {}, u"Every event the log holds (at most 1,000,000)"},
    {u"level", 0, u"list", kLevelHelp},
    {u"provider", 0, u"name", u"Only this provider (repeatable)", A, true},
    {u"id", 0, u"list", kIdHelp},
    {u"text", 0, u"text", kTextHelp},
    {u"xpath", 0, u"query", kXpathHelp},
    {u"xml", 0, {}, u"Print each event's XML (text output)"},
};

// Two different answers to an id that is already installed: with --copy, an import of "app" would
// be installed as "app-copy".
inline constexpr OptionSpec kCustomImport[] = {
    {u"replace", 0, {}, u"Replace an installed format with the same id"},
    {u"copy", 0, {}, u"Install under a new id (<id>-copy) when the id is taken"},
};

// Shared by `formats custom export` and `formats custom export-all`, so an option added here
// appears on both commands.
inline constexpr OptionSpec kCustomExport[] = {
    {u"force", 0, {}, u"Overwrite an existing destination file"},
};

// Shared by `diagnostics` and the planned `diagnostics copy`.
inline constexpr OptionSpec kDiagnostics[] = {
    {u"include-paths", 0, {}, u"Include file and folder paths (off by default)"},
};

// The help calls --stdio required, yet it is an ordinary flag here and not a positional; the row
// for `mcp` therefore has a positional count of 0.
inline constexpr OptionSpec kMcp[] = {
    {u"stdio", 0, {}, u"Serve on standard input / output (required - the only transport)"},
};

inline constexpr OptionSpec kKnowledgeList[] = {
    {u"query", 0, u"words", u"Topics about these words (ids, titles, keywords, tools, capabilities)"},
    {u"capability", 0, u"id", u"Topics about a capability (archive-scope, investigation-scope ...)"},
    {u"tool", 0, u"name", u"Topics about an MCP tool (varnek_search ...)"},
    {u"all", 0, {}, u"Every topic, not only the featured ones"},
};

inline constexpr OptionSpec kHelp[] = {
    {u"all", 0, {}, u"Include planned and reserved commands"},
};

}  // namespace qv::cli::options
