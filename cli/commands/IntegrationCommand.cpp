// "integration status", "integration remove-all" and "integration <component> <action>": the desktop
// integration from a console, the same operations the settings window uses.

#include <functional>

#include "cli/commands/SettingsCommands.h"
#include "cli/parse/CommandModes.h"
#include "core/base/Format.h"
#include "os/integration/AutostartEntry.h"
#include "os/integration/DesktopEntries.h"
#include "os/integration/DesktopIntegration.h"
#include "os/integration/FileManagerEntries.h"

namespace qv {
namespace {

// The component numbers of the request.
constexpr std::uint8_t kExplorer = 1;
constexpr std::uint8_t kStartMenu = 3;
constexpr std::uint8_t kDesktop = 4;
constexpr std::uint8_t kSendTo = 5;
constexpr std::uint8_t kOpenWith = 6;
// Actions are numbered separately from components and the values overlap: 1 is explorer as a
// component but enable as an action. Action 0 has no constant and asks for the state alone.
constexpr std::uint8_t kEnable = 1;
constexpr std::uint8_t kDisable = 2;
constexpr std::uint8_t kRepair = 3;

// The file managers with entries to show: those installed and those that still hold entries.
std::u16string fileManagerNames(std::u16string_view executablePath) {
  std::u16string names;
  for (const FileManagerEntries& entries : fileManagerEntries(executablePath))
    if (entries.found) names += (names.empty() ? u"" : u", ") + std::u16string(entries.name);
  // The names end up in parentheses in the explorer plan, so an empty list is spelled out.
  return names.empty() ? std::u16string(u"none found") : names;
}

// One integration item as a set of callbacks, so that runIntegrationCommand handles every
// component with the same steps. state reads the present condition and can be called again after a
// change; enable and disable do the work and return a Status; plan only words what either would
// do, for a dry run.
struct Component {
  std::u16string_view name;
  std::function<std::uint8_t()> state;
  std::function<Status()> enable;
  std::function<Status()> disable;
  std::function<std::u16string(bool enable)> plan;
};

// The callbacks that need the executable path capture it by value, so a Component does not depend
// on the caller's string staying alive. Any number without a case of its own becomes the desktop
// shortcut, so a number that must not act on it has to be refused before this call, as send-to is.
Component componentOf(std::uint8_t number, const std::u16string& exe) {
  switch (number) {
    case kOpenWith:
      return {u"open-with", [exe] { return openWithState(exe); }, [exe] { return registerOpenWithVerb(exe); },
              [exe] { return removeOpenWithVerb(exe); },
              [exe](bool enable) {
                // "%F" is printed as it stands; only the two {} are filled, first with the
                // executable and then with the entry's path.
                return enable ? format(u"register \"Open with Varnek\" on files: \"{}\" open %F ({})", exe,
                                       applicationEntryPath())
                              : format(u"remove \"Open with Varnek\" from the Open With lists of files ({})",
                                       applicationEntryPath());
              }};
    case kExplorer:
      return {u"explorer", [exe] { return explorerSubmenuState(exe); },
              [exe] { return registerExplorerSubmenu(exe); }, [] { return removeExplorerSubmenu(); },
              [exe](bool enable) {
                // The file managers are looked up when the plan is asked for, and only for
                // enabling; the removal text names none.
                return enable
                           ? format(
                                 u"register the Varnek menu of the file managers for files and folders ({})",
                                 fileManagerNames(exe))
                           : std::u16string(u"remove the Varnek entries from the file managers' menus");
              }};
    case kStartMenu:
      return {u"start-menu", [exe] { return menuEntryState(exe); }, [exe] { return createMenuEntry(exe); },
              [exe] { return removeMenuEntry(exe); },
              [](bool enable) {
                // This is the same applicationEntryPath() that the open-with plan names, so both
                // components refer to one file.
                return format(u"{} shortcut {}", enable ? u"create/update the" : u"remove the",
                              applicationEntryPath());
              }};
    case kDesktop:
    default:  // jump-list is refused as it is parsed
      return {u"desktop", [exe] { return desktopShortcutState(exe); },
              [exe] { return createDesktopShortcut(exe); }, [] { return removeDesktopShortcut(); },
              [](bool enable) {
                return format(u"{} shortcut {}", enable ? u"create/update the" : u"remove the",
                              desktopShortcutPath());
              }};
  }
}

// Lists autostart as well, although componentOf has no entry for it: it can be seen here but not
// switched through a component number. The "explorer" row gives the state of the submenu as a
// whole, and the "explorer/..." rows after it split that up by file manager.
int printStatusOfAll(const cli::ParsedCommandLine& parsed, const std::u16string& exe, CliOutput& out) {
  const IntegrationState state = integrationStatus(exe);
  std::vector<CliRecord> records{
      {{"component", std::u16string(u"autostart")},
       {"state", std::u16string(integrationStateName(state.autostart))}},
      {{"component", std::u16string(u"open-with")},
       {"state", std::u16string(integrationStateName(state.openWith))}},
      {{"component", std::u16string(u"explorer")},
       {"state", std::u16string(integrationStateName(state.submenu))}},
  };
  // Each file manager the submenu is written for, by its own name.
  for (const FileManagerEntries& entries : fileManagerEntries(exe)) {
    // A file manager that was not found but still has a state other than 0 keeps its row, so
    // leftover entries stay visible. Only one that is both not found and at state 0 is left out.
    if (!entries.found && entries.state == 0) continue;
    records.push_back({{"component", u"explorer/" + std::u16string(entries.name)},
                       {"state", std::u16string(integrationStateName(entries.state))}});
  }
  records.push_back({{"component", std::u16string(u"start-menu")},
                     {"state", std::u16string(integrationStateName(state.menuEntry))}});
  records.push_back({{"component", std::u16string(u"desktop")},
                     {"state", std::u16string(integrationStateName(state.desktop))}});
  out.jsonArray(parsed, "integration", records, {"component", "state"});
  return cli::Success;
}

// The dry run is handled before the confirmation, so a preview needs no --yes; with both flags
// given, nothing is removed.
int removeAll(const cli::ParsedCommandLine& parsed, const std::u16string& exe, CliOutput& out) {
  if (parsed.global.dryRun) {
    const IntegrationState state = integrationStatus(exe);
    // The spaces after "autostart" are counted by hand to line up with the rows of the loop below:
    // 2 + 9 + 6 is 17 columns, the same as 2 + 14 + 1 there.
    std::u16string text =
        format(u"Would remove:\n  autostart      {}\n", integrationStateName(state.autostart));
    const std::pair<std::u16string_view, std::uint8_t> items[] = {{u"open-with", state.openWith},
                                                                  {u"explorer", state.submenu},
                                                                  {u"start-menu", state.menuEntry},
                                                                  {u"desktop", state.desktop}};
    for (const auto& [name, itemState] : items) {
      std::u16string padded(name);
      // Pads to 14 columns, but would also cut a longer name. The longest one here, "start-menu",
      // has 10 characters.
      padded.resize(14, u' ');
      text += u"  " + padded + u" " + std::u16string(integrationStateName(itemState)) + u"\n";
    }
    text += u"Settings, favorites and alert history are kept.";
    out.writeLine(parsed, text);
    return cli::Success;
  }
  if (!parsed.global.yes) {
    return out.error(
        parsed, cli::ConfirmationRequired,
        u"this removes the autostart entry, the file-manager entries and the shortcuts of Varnek; add "
        u"--yes to confirm or --dry-run to preview",
        u"integration remove-all", 0);
  }
  removeWindowsIntegration();
  out.writeLine(parsed,
                u"Removed Varnek's desktop integration (settings, favorites and alert history are kept).");
  return cli::Success;
}

}  // namespace

// Component 0 means that none was named, and the request then covers everything: remove-all or the
// overall status. A named component goes through fixed steps: read its state, answer at once for a
// plain query or a dry run, else act and read the state again.
int runIntegrationCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                          CliOutput& out) {
  const auto& request = std::get<cli::IntegrationRequest>(parsed.request);
  const std::u16string& exe = environment.executablePath;
  if (request.component == 0) {
    if (request.action == cli::modes::kIntegrationRemove) return removeAll(parsed, exe, out);
    return printStatusOfAll(parsed, exe, out);
  }
  // Must come before componentOf, which would otherwise treat send-to as the desktop shortcut.
  if (request.component == kSendTo) {
    return out.error(
        parsed, cli::IntegrationFailed,
        u"send-to has no counterpart on this desktop: the file managers offer \"Open with Varnek\" "
        u"(open-with) and the Varnek menu (explorer) instead",
        u"integration send-to", 0);
  }
  const Component component = componentOf(request.component, exe);
  const std::uint8_t state = component.state();
  if (request.action == 0) {
    out.printObject(parsed.global.output,
                    {{"component", std::u16string(component.name)},
                     {"state", std::u16string(integrationStateName(state))},
                     {"description", std::u16string(integrationStateDescription(state))}});
    return cli::Success;
  }
  // Repair is an enable that writes the entry anew, so it shares the enable callback and the
  // enable wording of the plan.
  const bool enable = request.action == kEnable || request.action == kRepair;
  const std::u16string action = request.action == kEnable    ? u"enable"
                                : request.action == kDisable ? u"disable"
                                                             : u"repair";
  // Only state() and plan() have been called up to this point, so a dry run leaves the desktop as
  // it was.
  if (parsed.global.dryRun) {
    out.answer(parsed,
               format(u"Would {} (current state: {}).", component.plan(enable), integrationStateName(state)),
               {{"component", std::u16string(component.name)},
                {"action", action},
                {"dryRun", true},
                {"plan", component.plan(enable)},
                {"state", std::u16string(integrationStateName(state))}});
    return cli::Success;
  }
  // Repair rewrites only what starts another executable; an item that is fine or absent stays so.
  if (request.action != kRepair || state == 2) {
    // Enable and disable get here whatever the state was; repair gets here only at state 2. A
    // repair at state 0 or 1 calls neither callback and goes straight to the closing answer, which
    // still reports success.
    Status done = enable ? component.enable() : component.disable();
    // A failure returns its own exit code here, so the closing answer is given only when the
    // operation succeeded or was not needed.
    if (!done) {
      return out.operationError(
          parsed, done.error(),
          format(u"cannot {} {}", request.action == kDisable ? u"disable" : u"enable", component.name),
          cli::IntegrationFailed);
    }
  }
  // Read afresh instead of reusing state, which dates from before the change, so the answer shows
  // what the desktop holds now.
  const std::uint8_t now = component.state();
  out.answer(parsed, format(u"{}: {}", component.name, integrationStateDescription(now)),
             {{"component", std::u16string(component.name)},
              {"action", action},
              {"state", std::u16string(integrationStateName(now))},
              {"description", std::u16string(integrationStateDescription(now))}});
  return cli::Success;
}

}  // namespace qv
