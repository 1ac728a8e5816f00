/*
 * Decides where a parsed command runs and carries it out there. chooseRole maps the request and
 * its command row to a role, runHeadless picks a command function by the type of the request, and
 * sendToRunningInstance turns the request into window commands and sends them over the instance
 * link. When there is no window to reach or nothing to send, the last one falls back to
 * runHeadless, unless the row can run only in the window. The order of the tests matters, since
 * early ones settle cases that later ones assume are gone.
 */
#include "cli/run/CommandRunner.h"

#include <optional>
#include <utility>

#include "cli/commands/AlertsCommand.h"
#include "cli/commands/DiagnosticsCommand.h"
#include "cli/commands/EventLogCommand.h"
#include "cli/commands/FormatsCommands.h"
#include "cli/commands/PlacesCommands.h"
#include "cli/commands/SettingsCommands.h"
#include "cli/parse/CommandModes.h"
#include "cli/run/PathChecks.h"
#include "core/base/Format.h"
#include "documents/current/FormatReferenceOf.h"
#include "ipc/dispatch/PlacePathCheck.h"
#include "ipc/pipe/PipeClient.h"

namespace qv::cli {
namespace {

// Inter-process message kinds of the requests that reach the running window.
enum WindowKind : std::uint8_t {
  // The numbers are part of the message: they become the kind of a WindowCommand and are cast to
  // IpcKind for the path check, so they must agree with the values used there.
  kActivate = 1,
  kShowSettings = 4,
  kOpenFileDialog = 5,
  kFolderDialog = 6,
  kAddFavorites = 9,
  kMonitorFiles = 10,
  kRemoveFavorites = 11,
  kUnmonitorFiles = 12,
  kHide = 13,
  kSendToTray = 14,
  kExit = 15,
};

// The answer for a request that no branch of runHeadless takes.
int notAvailableHere(const ParsedCommandLine& parsed, CliOutput& out) {
  return out.error(parsed, OperationFailed, u"this command runs in the Varnek window, not headless", {}, 0);
}

// Add and remove carry every folder of the request; listing and opening send nothing.
std::optional<WindowCommand> favoritesIpcCommand(const FavoritesRequest& favorites) {
  // No command is a normal result, not a failure: it lets sendToRunningInstance answer the request
  // headlessly.
  if (favorites.mode != modes::kFavoritesAdd && favorites.mode != modes::kFavoritesRemove)
    return std::nullopt;
  const std::uint8_t kind = favorites.mode == modes::kFavoritesAdd ? kAddFavorites : kRemoveFavorites;
  return WindowCommand{kind, favorites.folders, {}, {}, {}};
}

// Add carries the files with the encoding, rotation and format given; remove only the files.
std::optional<WindowCommand> monitorIpcCommand(const MonitorRequest& monitor) {
  // The format travels as text, and an empty text stands for no format given; encoding and
  // rotation keep their unset state.
  if (monitor.mode == modes::kMonitorAdd)
    return WindowCommand{kMonitorFiles, monitor.files, monitor.encoding, monitor.rotation,
                         monitor.format ? formatReferenceText(*monitor.format) : std::u16string()};
  if (monitor.mode == modes::kMonitorRemove) return WindowCommand{kUnmonitorFiles, monitor.files, {}, {}, {}};
  return std::nullopt;
}

}  // namespace

// Looks at the type of the request first, then at the availability of its row, and only then at
// where the row says it runs. Help, version and the elevated helper are therefore settled without
// needing a row.
Role chooseRole(const ParsedCommandLine& parsed) {
  const Request& request = parsed.request;
  if (std::holds_alternative<NoRequest>(request)) return Role::Window;
  if (std::holds_alternative<HelpRequest>(request) || std::holds_alternative<VersionRequest>(request) ||
      std::holds_alternative<NotImplementedRequest>(request)) {
    return Role::Headless;
  }
  if (std::holds_alternative<ElevatedHelperRequest>(request)) return Role::Helper;
  // A search for the window starts it once the row is available; until then it is answered here.
  if (const auto* search = std::get_if<SearchRequest>(&request);
      search && search->inWindow && parsed.command && parsed.command->availability == Availability::Available)
    return Role::Window;
  // The lines below read through the pointer, so a request without a row has to leave here.
  if (!parsed.command) return Role::Headless;
  // A planned or reserved row does nothing but say so, whatever road it would take when built.
  if (parsed.command->availability != Availability::Available) return Role::Headless;
  // Headless and internal rows share the final return, so an internal row gets the headless role.
  switch (parsed.command->runs) {
    case RunsIn::Gui:
      return Role::Window;
    case RunsIn::RunningInstance:
      return Role::RunningInstance;
    case RunsIn::InstanceOrHeadless:
      return Role::InstanceOrHeadless;
    case RunsIn::Headless:
    case RunsIn::Internal:
      break;
  }
  return Role::Headless;
}

int runHeadless(const ParsedCommandLine& parsed, const CommandEnvironment& environment, CliOutput& out) {
  // Availability is tested before the request, so a row that is planned or reserved is never run,
  // even when its handler built a complete request. Help and version requests attached to such a
  // row get the same answer.
  if (parsed.command && parsed.command->availability != Availability::Available) {
    return out.notImplemented(parsed, parsed.command->name,
                              parsed.command->availability == Availability::Reserved);
  }
  const Request& request = parsed.request;
  if (std::holds_alternative<HelpRequest>(request)) return runHelpCommand(parsed, environment, out);
  if (std::holds_alternative<VersionRequest>(request)) return printVersion(parsed, environment, out);
  if (std::holds_alternative<MonitorRequest>(request))
    return runMonitoredFilesCommand(parsed, environment, out);
  if (std::holds_alternative<RecentRequest>(request)) return runRecentCommand(parsed, environment, out);
  if (std::holds_alternative<FavoritesRequest>(request)) return runFavoritesCommand(parsed, environment, out);
  if (std::holds_alternative<StartupRequest>(request)) return runAutostartCommand(parsed, environment, out);
  if (std::holds_alternative<DiagnosticsRequest>(request))
    return runDiagnosticsCommand(parsed, environment, out);
  if (std::holds_alternative<PortableRequest>(request)) return runStorageCommand(parsed, environment, out);
  if (std::holds_alternative<FormatsRequest>(request))
    return runDetectFormatCommand(parsed, environment, out);
  if (const auto* settings = std::get_if<SettingsRequest>(&request)) {
    // Only listing and reading are done here; the other settings actions are answered as not
    // implemented.
    if (settings->mode == modes::kSettingsList || settings->mode == modes::kSettingsGet) {
      return runSettingsCommand(parsed, environment, out);
    }
    return out.notImplemented(parsed, u"settings (this action)", false);
  }
  if (const auto* alerts = std::get_if<AlertsRequest>(&request)) {
    if (alerts->mode == modes::kAlertsList) return runAlertsListCommand(parsed, environment, out);
    return out.notImplemented(parsed, u"alerts (this action)", false);
  }
  if (std::holds_alternative<IntegrationRequest>(request))
    return runIntegrationCommand(parsed, environment, out);
  if (const auto* eventLog = std::get_if<EventLogRequest>(&request)) {
    // runEventLogsCommand gets no environment, unlike its neighbours. The remaining mode, open, is
    // not carried out headlessly.
    if (eventLog->mode == modes::kEventLogList || eventLog->mode == modes::kEventLogQuery)
      return runEventLogsCommand(parsed, out);
    return out.notImplemented(parsed, u"eventlog", false);
  }
  if (const auto* missing = std::get_if<NotImplementedRequest>(&request)) {
    return out.notImplemented(parsed, missing->name, missing->reserved);
  }
  // Reached by requests without a branch above, for example AppRequest and UiRequest.
  return notAvailableHere(parsed, out);
}

// Translates a request into at most one command for the window. An empty list means there is
// nothing to hand over, which the caller treats as a case of its own and not as success.
std::vector<WindowCommand> ipcCommandsForRequest(const Request& request) {
  std::vector<WindowCommand> commands;
  if (const auto* app = std::get_if<AppRequest>(&request)) {
    // Indexed by the mode, so the order has to follow activate, hide, tray, exit: mode 2 gives
    // kSendToTray. The assertion ties the table's length to the exit mode, and status, which lies
    // past the end, adds no command.
    constexpr std::uint8_t kAppKinds[] = {kActivate, kHide, kSendToTray, kExit};
    static_assert(modes::kAppExit + 1 == std::size(kAppKinds));
    if (app->mode < std::size(kAppKinds)) appendBareCommand(commands, kAppKinds[app->mode]);
  } else if (const auto* favorites = std::get_if<FavoritesRequest>(&request)) {
    if (std::optional<WindowCommand> command = favoritesIpcCommand(*favorites))
      commands.push_back(std::move(*command));
  } else if (const auto* monitor = std::get_if<MonitorRequest>(&request)) {
    if (std::optional<WindowCommand> command = monitorIpcCommand(*monitor))
      commands.push_back(std::move(*command));
  } else if (const auto* settings = std::get_if<SettingsRequest>(&request)) {
    if (settings->mode == modes::kSettingsWindow) appendBareCommand(commands, kShowSettings);
  } else if (const auto* ui = std::get_if<UiRequest>(&request)) {
    // Any dialog value other than kUiOpenDialog asks for the folder dialog.
    appendBareCommand(commands, ui->dialog == modes::kUiOpenDialog ? kOpenFileDialog : kFolderDialog);
  }
  return commands;
}

}  // namespace qv::cli

namespace qv {

// Works in stages: find the window, build the commands, check all their paths, send them, then
// turn on autostart if asked. Since the checks finish before the first send, a refused path leaves
// the running window unchanged.
int sendToRunningInstance(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                          CliOutput& out) {
  // Past this point the row is present and available, which the later uses of its name rely on.
  if (!parsed.command || parsed.command->availability != cli::Availability::Available) {
    return cli::runHeadless(parsed, environment, out);
  }
  // Tells whether falling back is allowed: a row for the running instance only must report an
  // error where an instance-or-headless row is simply run here.
  const bool windowOnly = cli::chooseRole(parsed) == cli::Role::RunningInstance;
  IInstanceLink* link = environment.instance;
  if (!link) {
    // Without the single-instance link no window of this build can run, so the headless path loses
    // nothing; a command only the window can carry out is refused.
    if (!windowOnly) return cli::runHeadless(parsed, environment, out);
    return out.error(parsed, cli::NotImplemented,
                     format(u"'{}' needs the running Varnek window, which this build cannot reach yet",
                            parsed.command->name),
                     {}, 0);
  }
  if (!link->primaryExists()) {
    // A link without a window behind it is an ordinary state, so commands that can do without the
    // window still run.
    if (!windowOnly) return cli::runHeadless(parsed, environment, out);
    return out.error(parsed, cli::NotRunning, u"Varnek is not running", {}, 0);
  }
  const std::vector<WindowCommand> commands = cli::ipcCommandsForRequest(parsed.request);
  if (commands.empty()) {
    // The usual road for listing: monitor list yields no window command and is answered headlessly
    // even while the window runs.
    if (!windowOnly) return cli::runHeadless(parsed, environment, out);
    // Nothing was handed over, so nothing may be reported as done.
    return out.error(parsed, cli::OperationFailed,
                     format(u"'{}' gives the running Varnek nothing to do", parsed.command->name), {}, 0);
  }
  // The window refuses what the headless command refuses; checked here too, to say why.
  for (const WindowCommand& command : commands) {
    // The first refused path ends the command. A missing folder has an exit code of its own; other
    // problems count as invalid arguments.
    if (const auto refusal = checkPlacePaths(static_cast<IpcKind>(command.kind), command.paths)) {
      const int code =
          refusal->problem == PlacePathProblem::MissingFolder ? cli::FileNotFound : cli::InvalidArguments;
      return out.error(parsed, code, refusal->text, {}, 0);
    }
    if (command.kind == cli::kMonitorFiles)
      for (const std::u16string& path : command.paths)
        if (!pathExists(path))
          out.warning(parsed, format(u"{} does not exist yet; Varnek will wait for it", path));
  }
  // In milliseconds, 3000 when the command line sets none; the limit is passed to each send and is
  // not a total.
  const std::uint64_t timeoutMs = parsed.global.timeoutMs.value_or(3000);
  for (const WindowCommand& command : commands) {
    // The first failed send ends the loop with an error, so the lines after it run only when every
    // command was accepted.
    if (auto sent = link->send(command, timeoutMs); !sent) {
      const Error& failure = sent.error();
      // Only a timeout is told apart in the exit code; other failures share OperationFailed.
      const int code = failure.kind == ErrorKind::TimedOut ? cli::Timeout : cli::OperationFailed;
      // The window takes a send to the notification area but refuses it where it has no icon there.
      if (command.kind == cli::kSendToTray && failure.kind == ErrorKind::InvalidData)
        return out.error(
            parsed, cli::OperationFailed,
            u"the running Varnek could not hide in the notification area (this desktop has none, "
            u"or the window keeps no icon there): it was minimized instead",
            {}, 0);
      // The null test has to come first, because a string_view cannot be built from a null
      // pointer. This case stands before the general message since the change did take effect and
      // only saving it failed.
      if (failure.context != nullptr && std::string_view(failure.context) == kIpcNotSavedContext)
        return out.error(parsed, cli::OperationFailed,
                         u"the running Varnek made the change but could not save it: " + errorText(failure),
                         {}, failure.code);
      return out.error(parsed, code, u"the running Varnek did not accept the command: " + errorText(failure),
                       {}, failure.code);
    }
  }
  // Runs only after the window accepted the files, so a failed send does not leave autostart
  // turned on. If autostart fails, its code is returned and "Done" is not written, although the
  // files are already with the window.
  const auto* monitor = std::get_if<cli::MonitorRequest>(&parsed.request);
  if (monitor && monitor->mode == cli::modes::kMonitorAdd && monitor->startup) {
    if (const int code = enableAutostartForMonitoring(parsed, environment, out); code != cli::Success)
      return code;
  }
  out.writeLine(parsed, u"Done (applied by the running Varnek).");
  return cli::Success;
}

}  // namespace qv
