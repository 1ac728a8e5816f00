/*
 * Answers the commands that describe the program itself: a diagnostics record, the version and the
 * usage text. Each entry point takes its own request type out of parsed.request with std::get, so
 * the caller must already have chosen the command by that type, or std::get throws. The
 * diagnostics record joins the build facts, the settings and lists loaded from the data folder and
 * the state of the desktop integration, and goes out as one object. Nothing here writes settings.
 */
#include "cli/commands/DiagnosticsCommand.h"

#include <sys/utsname.h>

#include <cstdlib>

#include "cli/commands/AlertsCommand.h"
#include "cli/commands/PlacesCommands.h"
#include "cli/commands/SettingsCommands.h"
#include "cli/parse/CommandModes.h"
#include "cli/run/InstanceLink.h"
#include "cli/run/PathChecks.h"
#include "core/base/Format.h"
#include "core/regex/Regex.h"
#include "core/system/FileFacts.h"
#include "core/text/paths/PathText.h"
#include "core/text/utf/Utf.h"
#include "os/integration/AutostartEntry.h"
#include "os/integration/DesktopEntries.h"
#include "os/integration/FileManagerEntries.h"

namespace qv {
namespace {

// Compiles a small pattern and reads the flag on the result, so the answer comes from a real
// compile in this process. A failed compile also counts as false.
bool regexJitWorks() {
  const auto code = compileRegex(u"a+b", true);
  return code && code->jit;
}

// Gives 0 when the facts cannot be read, so a missing file and an empty one look the same in the
// record.
std::uint64_t fileSize(std::u16string_view path) {
  const auto facts = sys::factsOfPath(path, true, "diagnostics: size");
  return facts ? facts->size : 0;
}

}  // namespace

std::u16string systemVersionText() {
  utsname names{};
  if (::uname(&names) != 0) return u"Linux (unknown version)";
  return u"Linux " + utf8ToUtf16(names.release);
}

int runDiagnosticsCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                          CliOutput& out) {
  const auto& request = std::get<cli::DiagnosticsRequest>(parsed.request);
  // Turned down before anything is loaded from the data folder.
  if (request.mode == cli::modes::kDiagnosticsCopy)
    return out.notImplemented(parsed, u"diagnostics copy", false);
  const DataPaths& paths = environment.dataFolder;
  // Kept whole, not only its settings: the settingsReadable field below needs the unreadable text
  // too, and `settings` refers into this object.
  const CliSettings loaded = loadSettingsForCli(paths);
  const Settings& settings = loaded.settings;
  const RecentLists recent = loadRecentListsForCli(paths, settings);
  // The instance pointer may be null, which is reported as not running; the null test must stay
  // first.
  const bool running = environment.instance != nullptr && environment.instance->primaryExists();
  const std::u16string& exe = environment.executablePath;

  // Carries counts, states and yes/no facts rather than the places themselves: settingsFile, for
  // one, says whether the file exists, not where it is. Paths are added further down, and only on
  // request.
  CliRecord record{
      {"product", std::u16string(u"Varnek")},
      {"version", environment.build.version},
      {"commit", environment.build.commit},
      {"build", environment.build.build},
      {"architecture", environment.build.architecture},
      {"os", systemVersionText()},
      {"regexDialect", std::u16string(u"varnek-regex-1")},
      {"regexEngine", u"PCRE2 " + regexEngineVersion() + u" (UTF + UCP)"},
      {"regexJit", regexJitWorks()},
      {"storage", std::u16string(paths.portable ? u"portable" : u"per-user")},
      {"dataWritable", paths.writable},
      {"settingsFile", pathExists(paths.settingsFile)},
      {"settingsReadable", loaded.unreadable.empty()},
      {"settingsSchema", std::uint64_t{settings.layoutVersion}},
      {"favorites", std::uint64_t{settings.favoriteFolders.size()}},
      {"monitoredSources", std::uint64_t{settings.monitoredSources.size()}},
      {"alertRules", std::uint64_t{loadAlertDefinitionsForCli(paths).size()}},
      {"recentFiles", std::uint64_t{recent.files.items().size()}},
      {"recentFolders", std::uint64_t{recent.folders.items().size()}},
      {"alertHistoryBytes", fileSize(paths.alertHistoryFile)},
      {"instanceRunning", running},
      {"autostart", std::u16string(autostartStateName(autostartState(exe)))},
      {"fileManagerMenu", std::u16string(integrationStateName(explorerSubmenuState(exe)))},
      {"menuEntry", std::u16string(integrationStateName(menuEntryState(exe)))},
      {"desktopShortcut", std::u16string(integrationStateName(desktopShortcutState(exe)))},
  };
  // Appended at the end, so the fields before them keep their order with or without paths.
  if (request.includePaths) {
    record.push_back({"executable", exe});
    record.push_back({"dataFolder", paths.dataFolder});
  }
  out.printObject(parsed.global.output, record);
  return cli::Success;
}

int printVersion(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                 CliOutput& out) {
  const auto& request = std::get<cli::VersionRequest>(parsed.request);
  // The structured forms carry the same five fields whatever `verbose` says; only the text form
  // takes it into account.
  if (parsed.global.output != cli::OutputFormat::Text) {
    out.printObject(parsed.global.output, {{"product", std::u16string(u"Varnek")},
                                           {"version", environment.build.version},
                                           {"commit", environment.build.commit},
                                           {"build", environment.build.build},
                                           {"architecture", environment.build.architecture}});
    return cli::Success;
  }
  out.writeOut(versionText(environment.build, request.verbose));
  return cli::Success;
}

int runHelpCommand(const cli::ParsedCommandLine& parsed, const cli::CommandEnvironment& environment,
                   CliOutput& out) {
  const auto& request = std::get<cli::HelpRequest>(parsed.request);
  // No text means that no help matches the topic, which becomes an invalid-arguments error below.
  if (auto text = usageText(request.topic, request.all, environment.build.version)) {
    out.writeOut(*text);
    return cli::Success;
  }
  std::u16string words;
  for (const auto& word : request.topic) {
    // The space goes in only once there is text before it, so the words "formats" and "xyz" are
    // quoted as 'formats xyz' with no stray space.
    if (!words.empty()) words += u' ';
    words += word;
  }
  return out.error(parsed, cli::InvalidArguments,
                   format(u"no help for '{}'; run \"varnek help\" for the list of commands", words), {}, 0);
}

}  // namespace qv
