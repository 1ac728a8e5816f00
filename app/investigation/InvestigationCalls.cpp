// The investigation trace around the window's tool calls: a traced call belongs to its client's open
// investigation, the tools reach the trace through their environment, and each answered or refused call
// is recorded once.

#include "ai/reports/InvestigationActivityEmbed.h"
#include "ai/reports/InvestigationReportContext.h"
#include "ai/trace/InvestigationJournal.h"
#include "ai/trace/InvestigationTraceService.h"
#include "ai/trace/TraceRecords.h"
#include "ai/trace/TracedCallRecorder.h"
#include "app/aiaccess/IAiAccessPolicy.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/investigation/InvestigationComponent.h"
#include "app/mcpcalls/ICallTraceHooks.h"
#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeValue.h"
#include "jobs/joblist/JobList.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/outcome/ToolOutcome.h"
#include "mcp/tools/search/DefinitionSourcesText.h"
#include "mcp/tools/trace/FamilyTrace.h"

namespace qv::app {

// Runs last in startInvestigationTrace, once the service and the recorder exist, and needs the
// peers taken before it. Without a service the calls get no hooks at all.
void InvestigationComponent::installInvestigationHooks() {
  if (!investigationTrace_) return;
  McpTraceHooks hooks;
  // Asked again on each use, so a change of the record setting counts from the next question
  // without new hooks. It holds the service itself and not the component.
  hooks.recording = [service = investigationTrace_] { return service->isEnabled(); };
  hooks.record = [this](const McpTraceCall& trace, const mcp::ToolOutcome& outcome,
                        const std::vector<std::uint64_t>& startedJobs) {
    recordInvestigationCall(trace, outcome, startedJobs);
  };
  peers_->calls.setTraceHooks(std::move(hooks));
}

// An empty id means the call is untraced: prepareTraceEnvironment then leaves out the evidence
// part and recordInvestigationCall records nothing. Here the service gets no title, unlike the
// start a tool asks for through the environment.
std::u16string InvestigationComponent::investigationOfCall(const TraceOrigin& origin) {
  return investigationTrace_ ? investigationTrace_->findOrStartInvestigation(origin, false, {})
                             : std::u16string();
}

// Fills the environment before the tool runs. The service, the id and the start function are set
// even when the call has no investigation yet, so a tool can still start one; what evidence
// packages ask for needs an id.
void InvestigationComponent::prepareTraceEnvironment(mcp::InvestigationEnvironment& environment,
                                                     McpTraceCall& call) {
  if (!investigationTrace_) return;
  environment.traceService = investigationTrace_.get();
  environment.investigationId = call.investigationId;
  // Keeps its own copy of the origin and a share of the service, so it depends on neither the call
  // nor the component staying alive.
  environment.startInvestigation = [service = investigationTrace_,
                                    origin = call.origin](std::u16string_view title) {
    return service->findOrStartInvestigation(origin, true, title);
  };
  if (call.investigationId.empty()) return;
  // A package the call saves names its investigation; its activity goes in only while the user allows it
  // at the moment the package is asked for.
  environment.traceEvidence = [this, alive = std::weak_ptr<bool>(lifetime_), service = investigationTrace_,
                               id = call.investigationId, client = transportText(call.origin),
                               policy = call.accessPolicyIdentity](mcp::EvidenceAsk& ask) {
    // The three names are set before the check below, so a package still names its investigation,
    // client and policy when the activity is left out.
    ask.investigationId = id;
    ask.client = client;
    ask.accessPolicy = policy;
    // The order matters: the settings are read through the component, so the lifetime has to be
    // tested first. Once it has expired the second half is not evaluated.
    if (alive.expired() ||
        !static_cast<const ISettingsSource&>(settings_).settings().mcp.traceEmbedInEvidence)
      return;
    // The context is built now, while the component is known to be alive. The function itself
    // holds only the service, the id and that context, so it can be run later without the
    // component.
    ask.activity = [service, id, context = investigationReportContext()](std::string& json, std::string& text,
                                                                         std::u16string& warning) {
      // With no activity to embed it returns false and leaves all three output texts as they were.
      std::optional<InvestigationActivityTexts> texts = embeddedInvestigationActivity(*service, id, context);
      if (!texts) return false;
      json = std::move(texts->json);
      text = std::move(texts->text);
      warning = std::move(texts->note);
      return true;
    };
  };
}

// Turns one answered or refused call into a trace event and hands it to the recorder. A call with
// an empty investigation id is dropped here, before any event is built.
void InvestigationComponent::recordInvestigationCall(const McpTraceCall& trace,
                                                     const mcp::ToolOutcome& outcome,
                                                     const std::vector<std::uint64_t>& startedJobs) {
  if (!investigationTrace_ || !tracedCalls_ || trace.investigationId.empty()) return;
  TraceEvent event = mcp::buildTraceEvent(trace.tool, trace.arguments, outcome);
  // The paths the window checked come first; those the call's facts name follow, each once.
  std::vector<std::u16string> described = std::move(event.paths);
  // With A checked by the window and A and B named by the facts, the event ends up with A, B.
  event.paths = trace.paths;
  for (const std::u16string& path : described) mcp::addTracePath(event, path);
  // Each number is looked up in the job list as it is now; a job no longer listed adds no
  // reference.
  for (const std::uint64_t number : startedJobs) {
    for (const Job& job : host_.jobList().jobs()) {
      if (job.number != number) continue;
      // The instance keeps equal numbers of different sessions apart: job 12 becomes "12" without
      // an instance and "ab-12" with the instance "ab".
      const std::u16string id =
          job.instance.empty() ? format(u"{}", number) : format(u"{}-{}", job.instance, number);
      event.refs.push_back({u"job", id, format(u"Job {} ({})", number, job.title), u"started"});
      break;
    }
  }
  TracedCall call;
  call.investigationId = trace.investigationId;
  call.started = trace.started;
  call.accessPolicy = trace.accessPolicyIdentity;
  call.accessSummary = trace.accessSummary;
  call.protection = trace.dataProtection;
  call.protectionUnavailable = trace.dataProtectionUnavailable;
  // Only a refusal for access names a rule. It is looked up by the paths the window checked, not
  // by those added from the call's facts, and the id stays unset when no deny rule decides.
  if (outcome.isError() &&
      outcome.category == mcp::toolErrorCategoryName(mcp::ToolErrorCategory::OutsideInvestigationAccess)) {
    if (const std::optional<AiAccessRule> rule = access_.decidingDenyRule(trace.paths))
      call.denyRuleId = rule->id;
  }
  // The event is moved away here, so anything to be added to it has to come before this line.
  tracedCalls_->record(*investigationTrace_, call, std::move(event), preciseNow());
}

}  // namespace qv::app
