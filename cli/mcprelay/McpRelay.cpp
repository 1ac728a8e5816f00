#include "cli/mcprelay/McpRelay.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <unistd.h>
#include <cstdlib>

#include "core/files/FileHelpers.h"
#include "core/ids/Identifier.h"
#include "core/settings/SettingsFile.h"
#include "core/system/FileFacts.h"
#include "core/text/utf/Utf.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/pipe/PipeClient.h"
#include "mcp/answer/WindowAnswer.h"
#include "mcp/identity/NodeId.h"
#include "mcp/run/ToolRunner.h"
#include "mcp/stdio/StdioTransport.h"

namespace qv::app {

namespace {

constexpr std::uint32_t kWindowWaitMs = 15'000;
constexpr std::size_t kMaxQueryArgumentBytes = 65'536;
constexpr std::u16string_view kNoWindowNote =
    u"No Varnek window is running: open Varnek (and the logs to investigate) - the tools then read its open "
    u"sources and the record the user is looking at.";

class RelayBackend : public mcp::McpBackend {
 public:
  RelayBackend(const DataPaths& paths, const mcp::InvestigationEnvironment& environment,
               std::u16string_view productName, bool safeMode)
      : environment_(environment), coordinator_(productName), settingsFile_(paths.settingsFile) {
    // An id for this run; without a random source the node id's fallback stands in.
    auto id = newRandomId();
    instanceId_ = id ? *id : loadNodeId(u"", false).id;
    // A window that runs keeps node.id itself; the relay only makes it when nothing else can.
    const bool mayWrite = !safeMode && !coordinator_.primaryExists();
    const NodeIdLoad node = loadNodeId(paths.dataFolder + u"/node.id", mayWrite);
    node_.nodeId = node.id;
    node_.inDataFolder = node.inDataFolder;
    node_.computerName = computerName();
  }

  using McpBackend::callTool;

  void callTool(mcp::ToolOutcome& outcome, const mcp::ToolSpec& tool, std::string_view arguments) override {
    std::u16string note(kNoWindowNote);
    // With a window running every tool goes to it, the local ones too: an answer names the instance
    // that gave it, and a client must see one id for the window whichever tool it calls. A local tool
    // the window cannot answer is still answered here.
    if (coordinator_.primaryExists()) {
      IpcCommand query;
      query.kind = IpcKind::ToolCall;
      query.queryName = asciiToUtf16(tool.shortId);
      if (arguments != "{}") query.queryArguments = arguments;
      if (query.queryArguments.size() > kMaxQueryArgumentBytes) {
        outcome = finished(
            mcp::makeToolError(mcp::ToolErrorCategory::InvalidArguments, u"The arguments are too large."));
        return;
      }
      auto answer = sendIpcQuery(coordinator_.pipeName(), query, kWindowWaitMs);
      if (answer) {
        outcome = mcp::parseWindowAnswer(*answer);
        return;
      }
      if (tool.local) {
        note = u"A Varnek window runs, but it could not be reached.";
      } else {
        switch (answer.error().kind) {
          case ErrorKind::Cancelled:
            outcome = finished(
                mcp::makeToolError(mcp::ToolErrorCategory::Unavailable, u"The Varnek window is closing."));
            return;
          case ErrorKind::TimedOut:
            outcome = finished(mcp::makeToolError(
                mcp::ToolErrorCategory::Busy,
                u"The Varnek window did not answer in time (it is busy) - try again in a moment."));
            return;
          case ErrorKind::Unsupported:
            note = u"A Varnek window runs, but it is an older version that does not answer AI clients.";
            break;
          default:
            note = u"A Varnek window runs, but it could not be reached.";
            break;
        }
      }
    }
    mcp::InvestigationEnvironment standalone = standaloneEnvironment(std::move(note));
    // Without a window nothing polls: only an immediate answer counts.
    mcp::ToolStart start =
        mcp::runTool(tool.name, arguments == "{}" ? std::string_view() : arguments, standalone, nullptr);
    if (start.pending) {
      start.pending->cancel();
      start.outcome =
          mcp::makeToolError(mcp::ToolErrorCategory::Unavailable, std::u16string(standalone.note));
    }
    outcome = finished(std::move(start.outcome));
  }

  std::string describe() override {
    std::uint64_t stamp = 0;
    if (auto facts = sys::factsOfPath(settingsFile_, true, "relay settings")) {
      stamp = facts->size ^ static_cast<std::uint64_t>(facts->lastWriteTicks());
    }
    if (!settingsRead_ || stamp != settingsStamp_) {
      settingsRead_ = true;
      settingsStamp_ = stamp;
      auto text = readFileBytes(settingsFile_, kMaxSettingsFileBytes);
      const Settings settings = readSettings(text ? std::string_view(*text) : std::string_view(), nullptr);
      exposure_ = {settings.mcp.exposeComputerName, settings.mcp.exposeUserName,
                   settings.mcp.exposeUserDomain};
      displayName_ = settings.mcp.displayName;
    }
    if (exposure_.userName || exposure_.userDomain) ensureAccountLookedUp(node_);
    return mcp::sourceJson(
        mcp::buildSourceRecord(node_, exposure_, displayName_, instanceId_, u"standalone", 0));
  }

 private:
  mcp::ToolOutcome finished(mcp::ToolOutcome outcome) {
    mcp::setSource(outcome, describe());
    return outcome;
  }

  mcp::InvestigationEnvironment standaloneEnvironment(std::u16string note) {
    mcp::InvestigationEnvironment standalone;
    mcp::copyBuildFacts(environment_, standalone);
    standalone.instanceId = instanceId_;
    standalone.role = u"standalone";
    standalone.transport = u"stdio";
    standalone.windowAvailable = false;
    standalone.note = std::move(note);
    describe();
    standalone.source = mcp::buildSourceRecord(node_, exposure_, displayName_, instanceId_, u"standalone", 0);
    return standalone;
  }

  mcp::InvestigationEnvironment environment_;
  InstanceCoordinator coordinator_;
  std::u16string instanceId_;
  std::u16string settingsFile_;
  NodeRecord node_;
  bool settingsRead_ = false;
  std::uint64_t settingsStamp_ = 0;
  mcp::SourceExposure exposure_;
  std::u16string displayName_;
};

// AI clients start the relay with a handful of variables (HOME, PATH ...): the desktop session's runtime
// folder, where the window's socket lives, may be missing from them. The session's usual folder stands
// in then, when it is a private folder of this user.
void adoptSessionRuntimeFolder() {
  const char* given = std::getenv("XDG_RUNTIME_DIR");
  if (given && given[0] == '/') return;
  const std::string folder = "/run/user/" + std::to_string(::geteuid());
  struct stat facts {};
  if (::lstat(folder.c_str(), &facts) != 0 || !S_ISDIR(facts.st_mode) || facts.st_uid != ::geteuid() ||
      (facts.st_mode & 077) != 0)
    return;
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace

mcp::InvestigationEnvironment buildFactsEnvironment(const BuildIdentity& build) {
  mcp::InvestigationEnvironment environment;
  environment.version = build.version;
  environment.commit = build.commit;
  environment.configuration = build.build;
  environment.architecture = build.architecture;
  environment.releaseDate = build.buildDate;
  environment.toolchain = build.toolchain;
  return environment;
}

int runMcpRelay(const DataPaths& paths, const mcp::InvestigationEnvironment& environment,
                std::u16string_view productName, bool safeMode) {
  adoptSessionRuntimeFolder();
  RelayBackend backend(paths, environment, productName, safeMode);
  mcp::McpServer server(backend, mcp::McpServerInfo{"varnek", "Varnek", utf16ToUtf8(environment.version)});
  server.setClientIdentity(u"stdio:pid:" + asciiToUtf16(std::to_string(::getpid())));
  // A standard handle the client did not give is a closed descriptor here.
  const auto open = [](int fd) { return ::fcntl(fd, F_GETFD) == -1 ? -1 : fd; };
  return mcp::runMcpStdio(server,
                          mcp::StdioHandles{open(STDIN_FILENO), open(STDOUT_FILENO), open(STDERR_FILENO)});
}

}  // namespace qv::app
