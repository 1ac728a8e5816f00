// "startup status", "startup enable", "startup disable", and the start registered by
// "monitor add --startup".

#include "cli/commands/PlacesCommands.h"
#include "cli/commands/SettingsCommands.h"
#include "cli/parse/CommandModes.h"
#include "core/base/Format.h"
#include "os/integration/AutostartEntry.h"

namespace qv {
namespace {

// State 2 is the value for which autostartCommandLine adds --tray; 1 means minimized, and
// windowStateText words any other value as a shown window.
constexpr std::uint8_t kTrayState = 2;
constexpr std::u16string_view kDisabledWarning =
    u"The desktop's autostart settings have Varnek switched off (Hidden=true or "
    u"X-GNOME-Autostart-enabled=false in the entry); switch it on there as well.";

std::u16string_view windowStateText(std::uint8_t state) {
  if (state == kTrayState) return u"in the tray";
  if (state == 1) return u"minimized";
  return u"window shown";
}

int enableAutostart(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                    std::uint8_t windowState, CliOutput& out) {
  // Built before the dry-run test, so that the preview prints the same string that would be handed
  // to writeAutostartEntry.
  const std::u16string commandLine = autostartCommand(environment.executablePath, windowState);
  if (parsed.global.dryRun) {
    out.writeLine(parsed, format(u"Would register autostart ({}):\n  {}", autostartEntryPath(), commandLine));
    return cli::Success;
  }
  if (auto written = writeAutostartEntry(commandLine); !written) {
    return out.operationError(parsed, written.error(), u"cannot enable autostart", cli::IntegrationFailed);
  }
  out.writeLine(parsed, format(u"Varnek will start when you log in ({}).", windowStateText(windowState)));
  // The state is read back after the write. Being switched off by the desktop only adds a warning;
  // the exit code stays Success because the entry itself was written.
  if (autostartState(environment.executablePath) == AutostartState::DisabledByUser)
    out.warning(parsed, kDisabledWarning);
  return cli::Success;
}

int disableAutostart(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                     CliOutput& out) {
  if (parsed.global.dryRun) {
    // Any state but Absent counts as present, so an entry that points to another program or is
    // switched off is also announced for removal.
    const bool present = autostartState(environment.executablePath) != AutostartState::Absent;
    out.writeLine(parsed, present ? format(u"Would remove the autostart entry {}.", autostartEntryPath())
                                  : std::u16string(u"Nothing to do: autostart is not registered."));
    return cli::Success;
  }
  if (auto removed = removeAutostart(); !removed) {
    return out.operationError(parsed, removed.error(), u"cannot disable autostart", cli::IntegrationFailed);
  }
  out.writeLine(parsed, u"Varnek will no longer start when you log in.");
  return cli::Success;
}

}  // namespace

// The caller must pass a line whose request holds a StartupRequest, since std::get throws
// std::bad_variant_access for any other alternative. Modes other than status and enable end in
// disableAutostart, so a mode added later needs its own test before the last return.
int runAutostartCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                        CliOutput& out) {
  const auto& request = std::get<cli::StartupRequest>(parsed.request);
  if (request.mode == cli::modes::kStartupStatus) {
    const AutostartState state = autostartState(environment.executablePath);
    // Empty when no start mode can be given; the record then says "none" instead of leaving the
    // key out.
    const std::optional<std::uint8_t> mode = readAutostartMode();
    out.printObject(parsed.global.output,
                    {{"autostart", std::u16string(autostartStateName(state))},
                     {"mode", std::u16string(mode ? startModeName(*mode) : std::u16string_view(u"none"))},
                     {"description", std::u16string(autostartStateText(state))}});
    return cli::Success;
  }
  if (request.mode == cli::modes::kStartupEnable)
    return enableAutostart(parsed, environment, request.windowState, out);
  return disableAutostart(parsed, environment, out);
}

int enableAutostartForMonitoring(const cli::ParsedCommandLine& parsed,
                                 const cli::CommandEnvironment& environment, CliOutput& out) {
  // An entry that already starts this executable is left untouched and nothing is printed. Its
  // window state is therefore kept: one that opens the window is not switched to the tray. Every
  // other state goes on to the write below.
  if (autostartState(environment.executablePath) == AutostartState::Registered) return cli::Success;
  // Unlike "startup enable", which takes the window state from the request, this path has it fixed
  // to the tray.
  if (auto written = writeAutostart(environment.executablePath, kTrayState); !written) {
    return out.operationError(parsed, written.error(), u"cannot enable autostart", cli::IntegrationFailed);
  }
  out.writeLine(parsed, u"Varnek will start when you log in (in the tray) to keep monitoring.");
  if (autostartState(environment.executablePath) == AutostartState::DisabledByUser)
    out.warning(parsed, kDisabledWarning);
  return cli::Success;
}

}  // namespace qv
