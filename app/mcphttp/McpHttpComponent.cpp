// MCP over HTTP in the main window: started from the settings, followed when they change, stopped at
// close, and the window's side of every call that arrives over it.

#include "app/mcphttp/McpHttpComponent.h"
#include "app/framehost/components/FrameServices.h"

#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/components/WindowStartRequest.h"
#include "app/framehost/events/FrameEvents.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/mcphttp/InstanceRoleName.h"
#include "core/base/Format.h"
#include "core/diagnostics/TraceProvider.h"
#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "mcp/answer/SourceRecord.h"
#include "mcp/http/HttpTokenFile.h"
#include "mcp/http/McpServerHandler.h"
#include "mcp/identity/NodeRecord.h"

namespace qv::app {
namespace {

// Some activities have no line of their own: an empty optional means nothing goes to the
// application log.
void logHttpActivity(const mcp::McpHttpActivity& activity) {
  if (std::optional<std::u16string> line = mcp::httpActivityLogLine(activity)) {
    appLog(LogCategory::Application, std::move(*line));
  }
}

void traceListenerEvent(const os::HttpListener::Event& event) {
  traceHttpConnection(event.connection, static_cast<std::uint32_t>(event.kind), event.peer, event.trace,
                      event.status, event.bytes, event.error);
}

}  // namespace

McpHttpComponent::McpHttpComponent(const FrameServices& services, WindowRole role, IMcpHttpHost& host)
    : start_(services.start), role_(role), host_(host), settings_(services.settings) {}

// Made on first use, so the status and token can be asked for before anything has listened. Code
// that must not create it tests `mcpHttp_` itself.
McpHttpRuntime& McpHttpComponent::mcpHttpRuntime() {
  if (!mcpHttp_) mcpHttp_ = std::make_unique<McpHttpRuntime>();
  return *mcpHttp_;
}

const McpHttpStatus& McpHttpComponent::mcpHttpStatus() {
  return mcpHttpRuntime().status;
}

// Safe to call repeatedly: it compares what the settings want with what runs and ends in one of
// four states, Off, NotAllowed, Failed or Listening. It needs the peers taken first, because
// describing the source and stopping both go through `peers_`.
void McpHttpComponent::applyMcpHttp() {
  McpHttpRuntime& http = mcpHttpRuntime();
  const Settings::Mcp& wanted = static_cast<const ISettingsSource&>(settings_).settings().mcp;
  // Stays empty unless something forbids listening. It is filled only when the setting is on, so a
  // switched-off listener shows as Off and not as NotAllowed.
  std::u16string reason;
  if (wanted.httpEnabled) {
    if (role_ != WindowRole::Main) {
      reason = u"The main Varnek window listens for AI clients.";
    } else if (start_.global.safeMode) {
      reason = u"Not in safe mode.";
    } else if (host_.closing()) {
      reason = u"Varnek is closing.";
    }
  }
  const bool shouldRun = wanted.httpEnabled && reason.empty();
  const bool network = wanted.httpBind == 1;
  const auto port = static_cast<std::uint16_t>(wanted.httpPort);
  // A running listener with the same port and reach is kept, so a change to another mcp. setting
  // does not cut off connected clients. Only the source is refreshed. Going from port 8080 to
  // 8081, or from local to network, falls through to a full restart.
  if (shouldRun && http.listening() && http.status.port == port && http.status.network == network) {
    describeSource(*http.bridge);
    return;
  }
  // The old listener has to let go before a new one is made, and the status is cleared after that.
  // With nothing listening the stop does nothing.
  stopMcpHttp();
  http.status = {};
  if (!shouldRun) {
    if (wanted.httpEnabled) http.status = {McpHttpStatus::NotAllowed, reason, 0, false};
    return;
  }
  // Fetched before any part is made, so a failure here leaves nothing to undo.
  const std::optional<std::string> token = mcpHttpToken();
  if (!token) {
    http.status = {McpHttpStatus::Failed, u"the token could not be read or made (the data folder)", 0, false};
    return;
  }
  // Made in order of use: the backend takes the bridge, the endpoint's factory the backend, and
  // the listener's callbacks the endpoint. Teardown runs the other way.
  http.bridge = std::make_shared<McpHttpBridge>(host_.messageTarget());
  describeSource(*http.bridge);
  http.backend = std::make_unique<McpHttpBackend>(http.bridge);
  http.endpoint = std::make_unique<mcp::McpHttpEndpoint>(
      mcp::mcpServerFactory(*http.backend, {"varnek", "Varnek", toUtf8(start_.build.version)}), port,
      !network, *token);
  http.endpoint->setActivityCallback(logHttpActivity);
  os::HttpListener::Options options;
  // Each reach is given as an IPv4 and an IPv6 address: the wildcard pair for the network, the
  // loopback pair for this computer only.
  options.addresses =
      network ? std::vector<std::string>{"0.0.0.0", "::"} : std::vector<std::string>{"127.0.0.1", "::1"};
  options.port = port;
  // Asked for a trace (VARNEK_TRACE), the connections' events go to the trace file with the requests'
  // "x-qv-trace" texts.
  if (requestedTraceLevel()) options.observer = traceListenerEvent;
  // A request without the token is answered after its head: it never waits for a serving place.
  options.headCheck = [endpoint = http.endpoint.get()](const HttpRequest& request) {
    return endpoint->checkHead(request);
  };
  http.listener = std::make_unique<os::HttpListener>();
  // Both callbacks hold a bare pointer to the endpoint, so the listener must be stopped and gone
  // before the endpoint is reset.
  const Status started = http.listener->start(
      options,
      [endpoint = http.endpoint.get()](const HttpRequest& request) { return endpoint->handle(request); });
  if (!started) {
    const std::u16string text = os::describeListenError(started.error(), port);
    // `listening()` only tests whether the listener exists, so a failed one must be dropped or the
    // next call would take it for running. The error text was built beforehand.
    http.listener.reset();
    http.endpoint.reset();
    http.backend.reset();
    http.bridge.reset();
    http.status = {McpHttpStatus::Failed, text, 0, false};
    logToOutput(LogCategory::Application, u"MCP over HTTP is not listening: " + text);
    return;
  }
  // Set in two steps because `mcpHttpAddress` reads the port and reach from this status.
  http.status = {McpHttpStatus::Listening, u"", port, network};
  http.status.text = mcpHttpAddress();
  appLog(LogCategory::Application,
         format(u"MCP over HTTP listening on {} ({})", http.status.text,
                network ? u"every network interface - plain HTTP" : u"this computer only"));
}

// This and `startupContinued` ask the same question with opposite answers, so one start-up makes
// one of them apply the settings.
void McpHttpComponent::firstFrame() {
  if (host_.servicesAwaitFirstFrame()) applyMcpHttp();
}

void McpHttpComponent::startupContinued() {
  if (!host_.servicesAwaitFirstFrame()) applyMcpHttp();
}

// Changes only the role that answers name. Whether this window may listen is decided again at the
// next `applyMcpHttp`, which reads `role_`.
void McpHttpComponent::setWindowRole(WindowRole role) {
  role_ = role;
  if (mcpHttp_ && mcpHttp_->bridge) mcpHttp_->bridge->setRoleName(instanceRoleName(role_));
}

// The order matters: the description replaces the whole source, role included, so the role is set
// after it.
void McpHttpComponent::describeSource(McpHttpBridge& bridge) {
  bridge.setSourceDescription(peers_->calls.windowSource());
  bridge.setRoleName(instanceRoleName(role_));
}

void McpHttpComponent::stopMcpHttp() {
  if (!mcpHttp_ || !mcpHttp_->listening()) return;
  McpHttpRuntime& http = *mcpHttp_;
  // Every waiting call is answered first, so the listener's stop does not wait out their time limit.
  http.bridge->stop(u"MCP over HTTP stopped.");
  // The bridge answers only calls still in its queue. Those already taken by `OnMcpHttpActivity`
  // are left to the peer, and both must be done before the listener stops.
  peers_->calls.answerHttpCalls(u"MCP over HTTP stopped.");
  http.listener->stop();
  http.listener.reset();
  http.endpoint.reset();
  http.backend.reset();
  http.bridge.reset();
  appLog(LogCategory::Application, u"MCP over HTTP stopped");
}

// The wake-up is a posted message, so it can arrive after the bridge is gone. One message takes
// every queued call, and a later one may find none.
void McpHttpComponent::OnMcpHttpActivity() {
  if (!mcpHttp_ || !mcpHttp_->bridge) return;
  for (const IpcCommand& call : mcpHttp_->bridge->takePending()) peers_->calls.answerIpcQuery(call);
}

// A forensic session makes a new token on first use instead of reading the stored one. A failure
// is not remembered, so the next call tries again.
std::optional<std::string> McpHttpComponent::mcpHttpToken() {
  McpHttpRuntime& http = mcpHttpRuntime();
  if (!http.token.empty()) return http.token;
  const std::u16string path = mcp::httpTokenPath(start_.paths.dataFolder);
  Result<std::string> token =
      forensicSession().active ? mcp::makeAndWriteHttpToken(path) : mcp::readOrMakeHttpToken(path);
  if (!token) {
    logToOutput(LogCategory::Application,
                u"MCP over HTTP: the token could not be read or made - " + errorText(token.error()));
    return std::nullopt;
  }
  http.token = std::move(*token);
  return http.token;
}

Checked<void> McpHttpComponent::regenerateMcpHttpToken() {
  McpHttpRuntime& http = mcpHttpRuntime();
  Result<std::string> token = mcp::makeAndWriteHttpToken(mcp::httpTokenPath(start_.paths.dataFolder));
  if (!token) return Refusal{u"The token could not be made: " + errorText(token.error()), token.error()};
  http.token = std::move(*token);
  // Without an endpoint the token just waits in the runtime, and the next start passes it on.
  if (http.endpoint) http.endpoint->setToken(http.token);
  appLog(LogCategory::Application,
         u"MCP over HTTP: a new token was made - clients with the old one are refused");
  return {};
}

std::u16string McpHttpComponent::mcpHttpAddress() {
  const McpHttpStatus& status = mcpHttpRuntime().status;
  std::u16string host = u"127.0.0.1";
  if (status.network) {
    host = computerName();
    if (host.empty()) host = u"this-computer";
  }
  return format(u"http://{}:{}/mcp", host, status.port);
}

void McpHttpComponent::subscribe(FrameEvents& events) {
  events.messages.subscribe(FrameMessage::McpHttpActivity, [this](std::uint64_t) { OnMcpHttpActivity(); });
  // The listener follows its settings at once (it starts, stops or moves to the new port); a linked
  // window only records why it does not listen.
  events.settingsApplied.subscribe([this](const SettingsChange& change) {
    // One matching key is enough, and however many match, the settings are applied once. The dot
    // is part of the prefix, so a key that merely begins with "mcp" does not count.
    if (std::any_of(change.keys.begin(), change.keys.end(),
                    [](const std::string& key) { return key.starts_with("mcp."); }))
      applyMcpHttp();
  });
}

void McpHttpComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.calls = peers.take<IMcpHttpCalls>()});
}

void McpHttpComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IMcpHttpAccess>(*this);
  peers.offer<IMcpHttpListener>(*this);
}

}  // namespace qv::app
