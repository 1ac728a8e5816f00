#pragma once
// What a command line asks for: one request of one kind, built by the parser (help, version,
// not-implemented, elevated helper) or by the handler of a command row.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/text/ValueSyntax.h"
#include "eventlog/filter/EventFilter.h"
#include "formats/catalogue/FormatReference.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv::cli {

struct NoRequest {};  // start the window, nothing else

struct HelpRequest {
  std::vector<std::u16string> topic;
  bool all = false;
};

struct VersionRequest {
  bool verbose = false;
};

struct OpenRequest {
  std::vector<std::u16string> files;
  std::optional<bool> live;
  std::optional<std::uint8_t> encoding;
  std::optional<FormatReference> format;
  std::optional<std::uint64_t> line;
  std::optional<std::uint64_t> offset;
  std::optional<std::u16string> search;
  bool regex = false;
  bool caseSensitive = false;
  std::uint8_t split = 0;  // none, right, below
  bool activate = true;
};

struct FolderRequest {
  std::u16string path;
  std::optional<std::u16string> searchFiles;
  std::optional<std::u16string> searchContent;
  bool recursive = false;
};

struct ExportRequest {
  std::vector<std::u16string> sources;
  std::u16string destination;
  std::optional<std::uint64_t> fromOffset;
  std::optional<std::uint64_t> toOffset;
  std::optional<std::uint64_t> fromLine;
  std::optional<std::uint64_t> toLine;
  std::optional<std::u16string> search;
  bool regex = false;
  bool caseSensitive = false;
  std::optional<std::u16string> filter;
  std::optional<std::u16string> alertRule;
  std::uint8_t format = 0;       // raw, text, csv, tsv, jsonl
  std::uint8_t encoding = 0;     // utf-8, utf-8-bom, utf-16le
  std::uint8_t lineEndings = 0;  // preserve, crlf, lf
  bool lineNumbers = false;
  bool observationTime = false;
  bool sourcePath = false;
  bool offsets = false;
  std::optional<std::uint64_t> contextBefore;
  std::optional<std::uint64_t> contextAfter;
  std::optional<std::uint8_t> inputEncoding;
  std::optional<FormatReference> inputFormat;
  bool force = false;
};

// Requests of rows whose options this build does not interpret yet (alerts): the row's mode and what
// was given, so the runner can name the row.
struct RowRequest {
  std::uint8_t mode = 0;
  std::vector<std::u16string> positionals;
};
// A search of files and folders for a text, as the command line asked for it.
struct SearchRequest : RowRequest {
  std::u16string query;                 // the first positional, not empty
  std::vector<std::u16string> paths;    // the other positionals, in order
  std::vector<std::u16string> files;    // --file
  std::vector<std::u16string> folders;  // --folder
  bool openFiles = false;               // every file open in the window
  bool current = false;                 // the active tab
  bool recursive = false;
  bool regex = false;
  bool caseSensitive = false;
  bool wholeWord = false;
  bool structured = false;               // the query is a field condition
  std::optional<std::uint8_t> encoding;  // absent: detect
  std::vector<std::u16string> filePatterns;
  std::vector<std::u16string> excludes;
  std::optional<std::uint64_t> maxResults;
  std::uint32_t contextBefore = 0;
  std::uint32_t contextAfter = 0;
  std::optional<bool> ui;  // --ui true, --no-ui false
  bool inWindow = false;   // --ui, or --open-files / --current
};
// An alerts command: the mode and positionals as RowRequest has them, then the target and the options
// of add (a rule on one monitored file: a text pattern or one field condition) and of history.
struct AlertsRequest : RowRequest {
  std::u16string target;  // the rule's id or name (remove, enable, disable), the event id (open)
  std::u16string file;    // the monitored file of add
  std::u16string name;
  std::u16string text;
  bool regex = false;
  bool caseSensitive = false;
  std::optional<std::u16string> field;
  std::optional<std::uint8_t>
      op;  // exists 0, eq 1, ne 2, contains 3, starts-with 4, ends-with 5, gt 6 .. le 9
  std::optional<std::u16string> value;
  std::uint8_t notifications = 0;  // notify 1, tray 2, sound 4, focus 8
  std::optional<std::uint64_t> throttleMs;
  std::optional<std::u16string> historyFile;
  std::optional<std::u16string> historyRule;
  std::optional<ParsedTimeValue> since;
  std::optional<ParsedTimeValue> until;
  bool unread = false;
  std::optional<std::uint64_t> limit;
};

// Which events of a log to read: only new ones, the newest `count`, those since a time, or all.
enum class EventHistoryKind : std::uint8_t { LiveOnly = 0, Newest = 1, Since = 2, All = 3 };

// The mode and positionals stay as RowRequest has them; mode 0 list, 1 open, 2 query.
struct EventLogRequest : RowRequest {
  EventLogSource source;
  EventHistoryKind history = EventHistoryKind::Newest;
  std::uint32_t count = 0;
  std::optional<ParsedTimeValue> since;  // history Since only
  EventFilter filter;
  bool all = false;      // --all of eventlog list
  bool monitor = false;  // keep receiving new events after the history
  bool paused = false;
  bool xml = false;
};

struct MonitorRequest {
  std::uint8_t mode = 0;  // list, add, remove, enable, disable, pause, resume
  std::vector<std::u16string> files;
  std::optional<FormatReference> format;
  std::optional<std::uint8_t> encoding;
  std::optional<std::uint8_t> rotation;  // follow-name, follow-original
  bool startup = false;
};

struct RecentRequest {
  std::uint8_t mode = 0;  // files, folders, clear-files, clear-folders, open
  std::uint64_t position = 0;
};

struct FavoritesRequest {
  std::uint8_t mode = 0;  // list, add, remove, open
  std::vector<std::u16string> folders;
};

struct FormatsRequest {
  std::uint8_t mode = 0;  // list, detect, resolve, config validate, custom list .. custom remove
  std::u16string file;
  std::u16string id;
  std::u16string folder;
  std::uint8_t onConflict = 0;  // none, replace, copy
  bool force = false;
};

struct SettingsRequest {
  std::uint8_t mode = 0;  // window, list, get, set, reset, reset-all
  std::u16string key;
  std::u16string value;
};

struct StartupRequest {
  std::uint8_t mode = 0;         // status, enable, disable
  std::uint8_t windowState = 2;  // normal, minimized, tray
};

struct IntegrationRequest {
  std::uint8_t component = 0;  // all, explorer, jump-list, start-menu, desktop, send-to, open-with
  std::uint8_t action = 0;     // status, enable, disable, repair, remove
};

struct AppRequest {
  std::uint8_t mode = 0;  // activate, hide, tray, exit, status
};

struct UiRequest {
  std::uint8_t dialog = 0;  // open file, folder picker
};

struct DiagnosticsRequest {
  std::uint8_t mode = 0;  // print, copy
  bool includePaths = false;
};

struct PortableRequest {
  std::uint8_t mode = 0;
};

struct NotImplementedRequest {
  std::u16string name;
  bool reserved = false;
};

struct ElevatedHelperRequest {
  std::u16string first;
  std::u16string second;
};

struct McpRequest {};

struct KnowledgeRequest {
  std::uint8_t mode = 0;  // list, get, export, verify
  std::u16string topicId;
  std::u16string folder;
  std::u16string query;
  std::u16string capability;
  std::u16string tool;
  bool all = false;
};

using Request =
    std::variant<NoRequest, HelpRequest, VersionRequest, OpenRequest, FolderRequest, SearchRequest,
                 ExportRequest, MonitorRequest, AlertsRequest, RecentRequest, FavoritesRequest,
                 FormatsRequest, SettingsRequest, StartupRequest, IntegrationRequest, AppRequest, UiRequest,
                 DiagnosticsRequest, PortableRequest, NotImplementedRequest, ElevatedHelperRequest,
                 EventLogRequest, McpRequest, KnowledgeRequest>;

// A handler's refusal: the message the parser reports with exit code 2.
struct Refusal {
  std::u16string message;
};

using HandlerResult = std::variant<Request, Refusal>;

}  // namespace qv::cli
