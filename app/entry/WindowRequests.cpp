/*
 * Translates a parsed command line into the list of requests for a main window. windowRequests
 * picks one branch by the kind of request held; plain starts, files, folders and event logs are
 * built here, and the remaining kinds are converted from the command line's own window commands.
 * The helpers append to a list the caller owns and leave its earlier entries alone. Options travel
 * mostly as flag bits, some of which state the negative of the option.
 */
#include "app/entry/WindowRequests.h"

#include "cli/commands/EventLogCommand.h"
#include "cli/run/CommandRunner.h"
#include "cli/run/PipeInstanceLink.h"
#include "documents/current/FormatReferenceOf.h"
#include "eventlog/history/EventHistoryText.h"
#include "sources/descriptor/EventLogSource.h"

namespace qv::app {
namespace {

IpcCommand requestOfKind(IpcKind kind, std::uint32_t flags = 0) {
  IpcCommand command;
  command.kind = kind;
  command.flags = flags;
  return command;
}

// A new window takes precedence over the tray and autostart options. Without it, either of those
// two suppresses the activation, and the list stays as it was.
void commandsOfWindowRequest(const cli::GlobalOptions& global, std::vector<IpcCommand>& out) {
  if (global.newWindow) {
    out.push_back(requestOfKind(IpcKind::Activate, IpcFlag::NewWindow));
  } else if (!global.tray && !global.autostart) {
    out.push_back(requestOfKind(IpcKind::Activate));
  }
}

// Takes no global options, so the tray and new-window choices do not reach a folder request.
void folderCommandOf(const cli::FolderRequest& folder, std::vector<IpcCommand>& out) {
  IpcCommand command =
      requestOfKind(IpcKind::ShowFolder, folder.recursive ? std::uint32_t{IpcFlag::Recursive} : 0u);
  command.paths.push_back(folder.path);
  command.filePattern = folder.searchFiles;
  command.contentText = folder.searchContent;
  out.push_back(std::move(command));
}

void eventLogCommandOf(const cli::EventLogRequest& eventLog, const cli::GlobalOptions& global,
                       std::vector<IpcCommand>& out) {
  // Any other mode adds nothing, and windowRequests then returns an empty list.
  if (eventLog.mode != 1) return;
  IpcCommand command =
      requestOfKind(IpcKind::OpenEventLog, eventLog.paused ? std::uint32_t{IpcFlag::Paused} : 0u);
  // Monitoring is the unflagged case, so only its absence is sent. A paused request without
  // monitoring that starts in the tray carries Paused, NoMonitor and Tray together.
  if (!eventLog.monitor) command.flags |= IpcFlag::NoMonitor;
  if (global.tray) command.flags |= IpcFlag::Tray;
  command.eventHistory = eventHistoryText(eventHistorySpecOf(eventLog));
  // An empty text leaves the field as the new command had it; the levels, event IDs and XPath
  // below follow the same rule, while the providers are copied even when there are none.
  if (!eventLog.filter.text.empty()) command.searchText = eventLog.filter.text;
  command.eventSource = eventLogSourceUri(eventLog.source);
  if (eventLog.filter.levels != 0) command.eventLevels = eventLog.filter.levels;
  command.eventProviders = eventLog.filter.providers;
  if (!eventLog.filter.eventIds.empty()) command.eventIds = eventLog.filter.eventIds;
  if (!eventLog.filter.xpath.empty()) command.xpath = eventLog.filter.xpath;
  out.push_back(std::move(command));
}

}  // namespace

// All files of the command go into one request, so the options below apply to them together.
void openFilesRequest(const cli::OpenRequest& open, const cli::GlobalOptions& global,
                      std::vector<IpcCommand>& out) {
  IpcCommand command = requestOfKind(IpcKind::OpenFiles);
  command.paths = open.files;
  // Three cases: true sets Follow, false sets Paused, and an option not given sets neither, which
  // leaves the choice to the receiver.
  if (open.live)
    command.flags |= *open.live ? std::uint32_t{IpcFlag::Follow} : std::uint32_t{IpcFlag::Paused};
  // Any split value other than 1 or 2 sets no split flag.
  if (open.split == 1) command.flags |= IpcFlag::SplitRight;
  if (open.split == 2) command.flags |= IpcFlag::SplitBelow;
  if (open.regex) command.flags |= IpcFlag::Regex;
  if (open.caseSensitive) command.flags |= IpcFlag::CaseSensitive;
  // Sent as the negative, so a request without this flag is one that activates.
  if (!open.activate) command.flags |= IpcFlag::NoActivate;
  if (global.tray) command.flags |= IpcFlag::Tray;
  if (global.newWindow) command.flags |= IpcFlag::NewWindow;
  command.encoding = open.encoding;
  // The format crosses as reference text instead of the parsed object; without one the key is not
  // touched.
  if (open.format) command.formatKey = formatReferenceText(*open.format);
  command.line = open.line;
  command.offset = open.offset;
  command.searchText = open.search;
  out.push_back(std::move(command));
}

std::vector<IpcCommand> windowRequests(const cli::ParsedCommandLine& parsed) {
  std::vector<IpcCommand> requests;
  const cli::Request& request = parsed.request;
  // No request at all means a plain start, where only the global options decide whether a window
  // is activated.
  if (std::holds_alternative<cli::NoRequest>(request)) {
    commandsOfWindowRequest(parsed.global, requests);
  } else if (const auto* open = std::get_if<cli::OpenRequest>(&request)) {
    openFilesRequest(*open, parsed.global, requests);
  } else if (const auto* folder = std::get_if<cli::FolderRequest>(&request)) {
    folderCommandOf(*folder, requests);
  } else if (const auto* eventLog = std::get_if<cli::EventLogRequest>(&request)) {
    eventLogCommandOf(*eventLog, parsed.global, requests);
  } else {
    // Monitoring, favourites, settings, app and dialog commands: the same requests the command line
    // hands a running window.
    for (const WindowCommand& command : cli::ipcCommandsForRequest(request))
      requests.push_back(ipcCommandOf(command));
  }
  return requests;
}

}  // namespace qv::app
