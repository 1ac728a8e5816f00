// The main window's entry for tool calls of AI clients, whichever transport carried them, and the one
// step through which every answer leaves.

#include <fmt/format.h>

#include "ai/access/AiAccessState.h"
#include "app/aiaccess/IAiAccessPolicy.h"
#include "app/evidence/IAiEvidence.h"
#include "app/filehash/IFileHashes.h"
#include "app/formats/IDocumentFormats.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/incidents/IIncidentStores.h"
#include "app/jobsview/IJobHistory.h"
#include "app/linkedwindows/ILinkedPeers.h"
#include "app/livesources/ISourceWatches.h"
#include "app/mcpcalls/ICallInvestigations.h"
#include "app/mcpcalls/IMcpCallsHost.h"
#include "app/mcpcalls/McpCallState.h"
#include "app/mcpcalls/McpCallsComponent.h"
#include "app/searches/ISavedSearches.h"
#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "ipc/message/IpcCommand.h"
#include "jobs/joblist/JobList.h"
#include "mcp/answer/WindowAnswer.h"
#include "mcp/args/ArgumentPaths.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/run/ToolRunner.h"
#include "mcp/tools/ToolSpec.h"

namespace qv::app {

// Binds references and keeps the start facts, so the hosts and services must outlive the
// component. The peers arrive later through takePeers() and takePanePeers(); a call that gets as
// far as mcpEnvironment() reads both sets, so both must have been taken by then.
McpCallsComponent::McpCallsComponent(const FrameServices& services, Start start, WindowRole role, Hosts hosts)
    : start_(std::move(start)),
      role_(role),
      host_(hosts.window),
      access_(hosts.access),
      alerts_(hosts.alerts),
      metricSets_(hosts.metricSets),
      alertRuntime_(hosts.alertRuntime),
      series_(hosts.series),
      monitoring_(hosts.monitoring),
      settings_(services.settings),
      status_(services.status),
      executors_(services.executors) {}

// Members die in reverse order of declaration: the timer first, then lifetime_, then mcpCalls_. A
// pending tool destroyed with the call state therefore already finds lifetime_ expired, and its
// callbacks do nothing.
McpCallsComponent::~McpCallsComponent() = default;

// Makes the state on first use, so callers get a valid reference without testing for null.
// traceOriginOf() is const and reads mcpCalls_ directly, which is why it allows for null itself.
McpCallState& McpCallsComponent::mcpCalls() {
  if (!mcpCalls_) mcpCalls_ = std::make_shared<McpCallState>();
  return *mcpCalls_;
}

void McpCallsComponent::setTraceHooks(McpTraceHooks hooks) {
  mcpCalls().traceHooks = std::move(hooks);
}

// Gathers the facts, refuses or runs the tool, then answers or parks the call. Past the first
// test, each way out either goes through logMcpRequest() or leaves command.answer in a
// PendingCall; a new early return must do one of the two, or the client gets no answer.
void McpCallsComponent::answerIpcQuery(const IpcCommand& command) {
  if (!command.answer) return;
  const auto started = std::chrono::steady_clock::now();
  // The cast selects the const settings(), since this code reads the settings and does not change
  // them.
  const Settings& settings = static_cast<const ISettingsSource&>(settings_).settings();
  const mcp::ToolSpec* tool = mcp::findToolByShortId(command.queryName);
  mcp::ToolAvailability facts;
  facts.known = tool != nullptr;
  facts.windowCanAnswer = role_ == WindowRole::Main && host_.workspace() != nullptr && !host_.exiting();
  // The HTTP listener belongs to its own component; a call can only come over it while it runs.
  facts.transportOn = !command.viaHttp || settings.mcp.httpEnabled;
  facts.aiAccessOn = settings.mcp.allowWindow;
  std::shared_ptr<AiDataProtection> protection;
  // With AI access off the call will be refused anyway, so the rules are not loaded for its
  // answer. A traced call still loads them below, because its arguments must be protected before
  // they are recorded.
  if (facts.aiAccessOn) protection = aiDataProtection();

  const std::u16string toolName = tool ? utf8ToUtf16(tool->name) : command.queryName;
  const auto refusal = mcp::checkToolAvailable(facts);
  const McpCallState& state = mcpCalls();
  // The hook is tested before it is called because an empty std::function throws when invoked. An
  // unknown tool, or a window that cannot answer, is not traced at all.
  const bool traced =
      tool && facts.windowCanAnswer && state.traceHooks.recording && state.traceHooks.recording();
  McpTraceCall trace;
  if (traced) trace = makeTraceCall(command, *tool, protection ? protection : aiDataProtection());
  const McpTraceCall* traceRecord = traced ? &trace : nullptr;
  // The refusal comes before the test for missing rules: with access off, protection is null by
  // choice, and the client should hear the real reason rather than a complaint about the rules.
  if (refusal) return logMcpRequest(command.answer, *refusal, toolName, started, {}, traceRecord);
  if (!protection) {
    // traceRecord points at trace, so a flag set here still reaches the recorded call.
    trace.dataProtectionUnavailable = true;
    return logMcpRequest(
        command.answer,
        mcp::makeToolError(mcp::ToolErrorCategory::Unavailable,
                           u"Varnek answers AI clients only with the user's AI Data Protection "
                           u"rules, and they cannot be used now - the user can fix them in Varnek "
                           u"(Tools > AI Data Protection...)."),
        toolName, started, {}, traceRecord);
  }

  mcp::InvestigationEnvironment environment = mcpEnvironment();
  environment.dataProtection = protection;
  environment.transport = command.viaHttp ? u"http" : u"stdio";
  // With recording off the investigation tools still reach the trace service, to say that it is off.
  if (!traced) trace.origin = traceOriginOf(command);
  peers_->investigations.prepareTraceEnvironment(environment, trace);
  // The jobs the call starts are those the list adds after its last one now.
  JobList& jobs = host_.jobList();
  // Ids above this one belong to jobs added during the call. If nextId() is 8, this is 7; when the
  // tool adds two jobs nextId() becomes 10, and the loop below looks at 8 and 9. It must be read
  // before runTool().
  const std::uint64_t lastJobBefore = jobs.nextId() - 1;
  mcp::ToolStart start = mcp::runTool(tool->name, command.queryArguments, environment, host_.workspace());
  std::vector<std::uint64_t> startedJobs;
  const std::u16string_view via = command.viaHttp ? u"mcp-http" : u"mcp-stdio";
  jobs.attributeToRequest(lastJobBefore, via, toolName);
  host_.refreshJobProgress();
  // Runs after attributeToRequest(), because it selects jobs by the origin they carry. An id
  // without an entry is skipped, and so is a job with another requester or transport.
  for (std::uint64_t id = lastJobBefore + 1; id < jobs.nextId(); ++id) {
    const Job* job = jobs.entryOf(id);
    if (job && job->origin.kind == JobRequester::AiClient && job->origin.via == via)
      startedJobs.push_back(job->number);
  }
  if (start.pending) {
    McpCallState::PendingCall call;
    call.answer = command.answer;
    call.tool = std::move(start.pending);
    call.toolName = toolName;
    call.started = started;
    call.viaHttp = command.viaHttp;
    call.startedJobs = std::move(startedJobs);
    // This empties trace, to which traceRecord still points, so the branch must return without
    // using traceRecord again. The pending call now owns all that its later answer needs.
    call.trace = std::move(trace);
    mcpCalls().pending.push_back(std::move(call));
    pendingTimer_.start(kPendingToolPollMs);
    return;
  }
  logMcpRequest(command.answer, start.outcome, toolName, started, startedJobs, traceRecord);
}

// The outcome is copied before the source is added, so the source goes into the text sent to the
// client, while the trace receives the outcome as the tool gave it. The answer is set before the
// trace and the log, so neither delays it.
void McpCallsComponent::logMcpRequest(const std::shared_ptr<IpcAnswer>& answer,
                                      const mcp::ToolOutcome& outcome, const std::u16string& tool,
                                      std::chrono::steady_clock::time_point started,
                                      const std::vector<std::uint64_t>& startedJobs,
                                      const McpTraceCall* trace) {
  mcp::ToolOutcome sent = outcome;
  mcp::setSource(sent, mcp::sourceJson(windowSource()));
  const std::string text = mcp::writeWindowAnswer(sent);
  if (answer) answer->set(text);
  if (trace) recordMcpTrace(*trace, outcome, startedJobs);

  std::u16string jobs;
  // Jobs 12 and 15 give " - started job 12, 15"; without jobs the text stays empty and the log
  // line has no such part.
  for (std::size_t i = 0; i < startedJobs.size(); ++i)
    jobs += (i == 0 ? u" - started job " : u", ") + asciiToUtf16(std::to_string(startedJobs[i]));
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  const std::string line = fmt::format("AI client (MCP): {} - {} ({} bytes, {:.1f} ms)", utf16ToUtf8(tool),
                                       outcome.isError() ? outcome.category : "answered", text.size(), ms);
  appLog(LogCategory::Application,
         utf8ToUtf16(line) + jobs + (outcome.protectionNote.empty() ? u"" : u" - " + outcome.protectionNote));
  // The outcome carries its category as text, so it is compared with the name of the enum value.
  // Only this category brings the hint in the status strip.
  if (outcome.isError() &&
      outcome.category == mcp::toolErrorCategoryName(mcp::ToolErrorCategory::OutsideInvestigationAccess))
    noteOutsideAccessRequest();
}

void McpCallsComponent::noteOutsideAccessRequest() {
  status_.setStatus(
      u"An AI client asked for a file outside its AI access - to allow it: the File Explorer's AI Access "
      u"menu, or Tools > AI Access Rules...",
      false);
}

TraceOrigin McpCallsComponent::traceOriginOf(const IpcCommand& command) const {
  TraceOrigin origin;
  origin.transport = command.viaHttp ? TraceOrigin::Http : TraceOrigin::Stdio;
  origin.relayPid = command.viaHttp ? 0 : command.clientProcessId;
  if (command.viaHttp) {
    origin.session = command.httpClient;
    origin.client = command.httpClientDetail;
  }
  // Reads the node id without loading it: the id is empty until ensureNodeId() has run.
  origin.nodeId = mcpCalls_ ? mcpCalls_->node.nodeId : std::u16string();
  origin.instanceId = host_.instanceId();
  return origin;
}

McpTraceCall McpCallsComponent::makeTraceCall(const IpcCommand& command, const mcp::ToolSpec& tool,
                                              const std::shared_ptr<AiDataProtection>& protection) {
  McpTraceCall trace;
  trace.origin = traceOriginOf(command);
  trace.tool = utf8ToUtf16(tool.name);
  trace.started = preciseNow();
  // Needs the origin filled in above, since the investigation is looked up by it. An empty result
  // makes recordMcpTrace() drop the call.
  trace.investigationId = peers_->investigations.investigationOfCall(trace.origin);
  trace.paths = mcp::argumentScopePaths(command.queryArguments);
  const AiAccessState access = access_.aiAccessStateNow();
  trace.accessPolicyIdentity = aiAccessPolicyId(access);
  trace.accessSummary = summarizeAiAccess(access);
  trace.dataProtection = protection;
  if (protection && !command.queryArguments.empty()) {
    // The arguments come from the client and may hold data the rules cover, so they pass the same
    // protection as an answer, wrapped as a tool result. If that fails, or there are no rules,
    // trace.arguments stays empty instead of keeping the raw text.
    mcp::ToolOutcome arguments = mcp::protectAnswer(mcp::setToolResult(command.queryArguments), *protection);
    if (!arguments.isError()) trace.arguments = std::move(arguments.answer);
  }
  return trace;
}

void McpCallsComponent::recordMcpTrace(const McpTraceCall& trace, const mcp::ToolOutcome& outcome,
                                       const std::vector<std::uint64_t>& startedJobs) {
  const McpCallState& state = mcpCalls();
  // Recording can have stopped, or never started, for this call: without a hook or an
  // investigation there is nowhere to put it, and the answer is unaffected.
  if (!state.traceHooks.record || trace.investigationId.empty()) return;
  state.traceHooks.record(trace, outcome, startedJobs);
}

void McpCallsComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<INodeIdentity>(*this);
  peers.offer<IAiCallProtection>(*this);
  peers.offer<ICallTraceHooks>(*this);
  peers.offer<IMcpHttpCalls>(*this);
  peers.offer<IToolCallRequests>(*this);
}

void McpCallsComponent::takePeers(const PeerDirectory& peers) {
  peers_.take({.linkedWindows = peers.take<ILinkedPeers>(),
               .formats = peers.take<IDocumentFormats>(),
               .searches = peers.take<ISavedSearches>(),
               .jobs = peers.take<IJobHistory>(),
               .investigations = peers.take<ICallInvestigations>(),
               .incidents = peers.take<IIncidentStores>(),
               .watches = peers.take<ISourceWatches>()});
}

void McpCallsComponent::takePanePeers(const PeerDirectory& peers) {
  panePeers_.take({.evidence = peers.take<IAiEvidence>(), .fileHashes = peers.take<IFileHashes>()});
}

}  // namespace qv::app
