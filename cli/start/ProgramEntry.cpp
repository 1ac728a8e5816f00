#include "cli/start/ProgramEntry.h"

#include "cli/commands/OpenFormatCheck.h"
#include "cli/commands/PatternFormatWarning.h"
#include "cli/knowledge/KnowledgeCommand.h"
#include "cli/mcprelay/McpRelay.h"
#include "cli/output/CliOutput.h"
#include "cli/parse/CommandLineParser.h"
#include "cli/parse/OutputOfArguments.h"
#include "cli/parse/ResponseFiles.h"
#include "cli/run/CommandRunner.h"
#include "cli/run/PipeInstanceLink.h"
#include "cli/run/UnknownCommandWord.h"
#include "cli/start/DataFolder.h"
#include "cli/start/EngineSettingChecks.h"
#include "core/diagnostics/DiagnosticsFile.h"
#include "core/diagnostics/PerfClock.h"
#include "core/forensic/ForensicOutputRoot.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "eventlog/evtx/EvtxReaderChild.h"
#include "eventlog/evtx/EvtxReaderLimits.h"
#include "eventlog/evtx/EvtxReaderProcess.h"
#include "os/integration/IntegrationPlaces.h"
#include "sources/file/SlowIo.h"
#include "terminal/session/ConsoleProcess.h"

#include <cstdlib>

namespace qv::app {
namespace {

constexpr std::size_t kMaxScopeName = 48;

bool isScopeName(std::u16string_view name, std::size_t maxLength) {
  if (name.empty() || name.size() > maxLength) return false;
  for (const char16_t c : name) {
    const bool allowed = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                         c == u'.' || c == u'_' || c == u'-';
    if (!allowed) return false;
  }
  return true;
}

cli::CliError invalid(std::u16string_view message) {
  return cli::CliError{std::u16string(message), {}, cli::InvalidArguments};
}

int showStartupError(const cli::GlobalOptions& global, const cli::CliError& error, const WindowSide& window) {
  const int code = reportStartupError(global, error);
  window.showMessageBox(error.message);
  return code;
}

// A help text or the version: printed with no write test of the data folder and no look for a window.
bool printsOnly(const cli::ParsedCommandLine& parsed) {
  return std::holds_alternative<cli::HelpRequest>(parsed.request) ||
         std::holds_alternative<cli::VersionRequest>(parsed.request);
}

int runRole(cli::ParsedCommandLine& parsed, const BuildIdentity& build, const DataPaths& paths,
            const std::u16string& productName, const WindowSide& window) {
  const cli::Role role = cli::chooseRole(parsed);
  if (std::holds_alternative<cli::McpRequest>(parsed.request)) {
    return runMcpRelay(paths, buildFactsEnvironment(build), productName, parsed.global.safeMode);
  }
  if (std::holds_alternative<cli::KnowledgeRequest>(parsed.request)) {
    StdCliOutput out;
    return runKnowledgeCommand(parsed, build, out);
  }
  if (role == cli::Role::Helper) {
    return showStartupError(
        parsed.global,
        cli::CliError{u"the elevated read helper is not available in this version", {}, cli::NotImplemented},
        window);
  }
  if (auto refused = cli::prepareCommandPaths(parsed))
    return showStartupError(parsed.global, *refused, window);
  if (!parsed.warnings.empty()) {
    StdCliOutput out;
    for (const std::u16string& warning : parsed.warnings) out.warning(parsed, warning);
  }
  if (auto refused = cli::checkOpenFormat(parsed, paths.dataFolder))
    return showStartupError(parsed.global, *refused, window);
  if (auto warning = cli::patternFormatWarning(parsed, paths)) {
    StdCliOutput out;
    out.warning(parsed, *warning);
  }
  if (role == cli::Role::Window) {
    if (!window.runWindow) {
      return showStartupError(
          parsed.global, cli::CliError{u"this executable cannot open the window", {}, cli::OperationFailed},
          window);
    }
    return window.runWindow(parsed, paths, processStartTime(), build, productName);
  }
  cli::CommandEnvironment environment;
  environment.build = build;
  environment.executablePath = paths.executablePath;
  environment.dataFolder = paths;
  environment.productName = productName;
  StdCliOutput out;
  // A help text or the version is printed without looking for a window: the link would make the
  // runtime folder, which a start that only prints (a Forensic Mode one least of all) leaves alone.
  if (printsOnly(parsed)) return cli::runHeadless(parsed, environment, out);
  // Headless commands see the link too: diagnostics reports whether a window runs.
  PipeInstanceLink link(productName);
  environment.instance = &link;
  if (role == cli::Role::Headless) return cli::runHeadless(parsed, environment, out);
  // Carried out here when no window runs: the data folder is this process's then.
  if (role == cli::Role::InstanceOrHeadless && !parsed.global.forensic && !link.primaryExists())
    environment.dataFolder = resolveDataPaths(paths.executablePath, parsed.global.portable, true, false);
  return sendToRunningInstance(parsed, environment, out);
}

}  // namespace

int reportStartupError(const cli::GlobalOptions& global, const cli::CliError& error) {
  cli::ParsedCommandLine parsed;
  parsed.global = global;
  StdCliOutput out;
  return out.error(parsed, error.exitCode, error.message, error.command, 0);
}

std::optional<cli::CliError> applyInternalSwitches(const cli::GlobalOptions& global,
                                                   std::u16string& productName) {
  if (global.internalPerfLog)
    (void)openDiagnosticsFile(*global.internalPerfLog);  // a file that cannot be opened is ignored
  if (global.internalSlowIo) {
    const auto option = parseSlowIoOption(*global.internalSlowIo);
    if (!option) return invalid(asciiToUtf16(kSlowIoOptionMessage));
    setSlowIoSimulation(option->folder, option->delayMs);
  }
  // Tests of the terminal's start failure run without pseudo terminals.
  if (global.internalNoPseudoConsole) setPseudoTerminalsDisabled(true);
  // Every write of the desktop integration goes below the sandbox from here on.
  if (global.internalShellSandbox && !setIntegrationSandbox(*global.internalShellSandbox)) {
    return invalid(u"--internal-shell-sandbox expects 1 to 64 of A-Z a-z 0-9 . _ -");
  }
  if (global.internalInstanceScope) {
    if (!isScopeName(*global.internalInstanceScope, kMaxScopeName)) {
      return invalid(u"--internal-instance-scope expects 1 to 48 of A-Z a-z 0-9 . _ -");
    }
    productName = *global.internalInstanceScope;
  }
  return std::nullopt;
}

int runProgram(const std::vector<std::u16string>& arguments, const BuildIdentity& build,
               const WindowSide& window) {
  // The reference of every performance mark: taken first, so that "command line parsed" measures the
  // parse and "window ready" the whole start.
  (void)processStartTime();
  // The saved-log reader started by this program: no command line, no settings, no window.
  if (arguments.size() == 1 && arguments[0] == asciiToUtf16(kEvtxReaderRole)) return runEvtxReaderChild();
  installEngineSettingChecks();
  auto expanded = expandResponseFiles(arguments);
  if (auto* error = std::get_if<cli::CliError>(&expanded)) return showStartupError({}, *error, window);
  auto parsedOrError = parseCommandLine(std::get<std::vector<std::u16string>>(expanded));
  if (auto* error = std::get_if<cli::CliError>(&parsedOrError)) {
    const auto& words = std::get<std::vector<std::u16string>>(expanded);
    // A parse failure has no parsed options; a script that asked for JSON still gets the error object.
    cli::GlobalOptions global;
    global.output = cli::outputOfArguments(words);
    return showStartupError(global, cli::unknownCommandWord(words, *error).value_or(*error), window);
  }
  cli::ParsedCommandLine parsed = std::move(std::get<cli::ParsedCommandLine>(parsedOrError));
  const bool relayOrKnowledge = std::holds_alternative<cli::McpRequest>(parsed.request) ||
                                std::holds_alternative<cli::KnowledgeRequest>(parsed.request);
  // Before anything is printed or written: the window process takes the whole command line.
  if (window.handOver && !relayOrKnowledge && cli::chooseRole(parsed) == cli::Role::Window)
    return window.handOver(parsed.global);

  std::u16string productName(u"Varnek");
  if (auto refused = applyInternalSwitches(parsed.global, productName))
    return showStartupError(parsed.global, *refused, window);
  // The first mark the diagnostics file can take: it is opened by the switches just read. Its time is
  // counted from the process's start all the same.
  perfMark(u"startup: begin");
  perfMark(u"command line parsed");

  PersistenceMode mode = PersistenceMode::Normal;
  std::optional<OutputRootPair> root;
  if (parsed.global.forensic) {
    mode = PersistenceMode::MemoryOnly;
    if (parsed.global.outputRoot) {
      OutputRootValidation validation = validateOutputRoot(*parsed.global.outputRoot);
      if (!validation.root) return showStartupError(parsed.global, invalid(validation.message), window);
      root = std::move(validation.root);
      mode = PersistenceMode::RestrictedOutput;
    }
  }
  // Whether the data folder takes writes is asked by the process that keeps its data there: a headless
  // command here, a start once it knows it is the window. A command asks the system without writing a
  // test file: it may run beside a Forensic Mode window, whose data folder nothing may change. One that
  // only hands its request to a running window asks nothing.
  const std::u16string programPath = window.programPath.empty() ? ownExecutablePath() : window.programPath;
  const DataPaths paths =
      resolveDataPaths(programPath, parsed.global.portable,
                       !parsed.global.forensic && !relayOrKnowledge && !printsOnly(parsed) &&
                           cli::chooseRole(parsed) == cli::Role::Headless,
                       false);
  startForensicSession(mode, root, paths.dataFolder, paths.defaultDataFolder);
  // The live trace is a file on disk when the window closes; Forensic Mode writes none. Removed before
  // anything makes the trace buffer from the environment.
  if (parsed.global.forensic) ::unsetenv("VARNEK_LIVE_TRACE");
  setEvtxReaderExecutable(evtxReaderBeside(utf16ToUtf8(paths.executablePath)));
  return runRole(parsed, build, paths, productName, window);
}

}  // namespace qv::app
