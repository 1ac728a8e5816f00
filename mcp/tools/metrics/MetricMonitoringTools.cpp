// varnek_start_metric_monitoring and varnek_stop_metric_monitoring: the window collects one Metric Set
// for minutes at an AI client's request, under a lease with a hard end; a process set looks the process
// up first, off the window thread.

#include "mcp/tools/metrics/MetricMonitoringTools.h"

#include <algorithm>

#include "ai/trace/TraceRecords.h"
#include "alerts/activation/MonitorsFile.h"
#include "core/base/Format.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/find/CaseText.h"
#include "core/text/utf/Utf.h"
#include "jobs/history/JobRecordJson.h"
#include "jobs/joblist/JobList.h"
#include "mcp/args/ToolArguments.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/blocks/MetricBlocks.h"
#include "mcp/tools/metrics/MetricReading.h"
#include "mcp/tools/trace/TraceFacts.h"
#include "metrics/definition/ProcessNames.h"
#include "metrics/provider/IMetricProvider.h"
#include "metrics/service/MetricService.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "metrics/sets/MetricSetStore.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// Checks the arguments of a start or a stop, has the window act through the environment's
// callbacks, and turns its reply into one JSON answer. A set that is not bound to a process starts
// within the call. A process set instead posts a ProcessLookup to the executor and returns a
// PendingMonitoringStart, whose poll starts the monitoring once the lookup is done. Worker and
// pending tool share the lookup without a lock: the request fields are set before the post, and
// the result fields are read only after `done`. Both ways end in monitoringAnswer.
constexpr std::uint32_t kMonitoringStartMs = 9'000;
// 240 KiB. It is compared with the text written so far, and only in the loop over the metrics, so
// the last metric and the members after the list come on top of it.
constexpr std::size_t kMonitoringAnswerBytes = 245'760;
constexpr std::size_t kDescriptionMax = 200;
// Ticks are 100 ns: 60 s times 10,000,000 ticks per second.
constexpr std::int64_t kTicksPerMinute = 600'000'000;
// The letter "m" and 16 hex digits.
constexpr std::size_t kMonitoringIdLength = 17;

// Sent for a missing id as well as for an unknown one, so the text has to fit both.
constexpr std::u16string_view kNoSet =
    u"Give the \"metricSetId\" of a Metric Set (varnek_list_metric_sets) - builtin:process for a process's "
    u"CPU "
    u"and memory.";
constexpr std::u16string_view kNotAProcessSet =
    u"This Metric Set is not applied to a process - leave \"process\" / \"pid\" out.";
// Used for a set with binding 0 and for a process set, whose process is named by "process" or
// "pid" instead.
constexpr std::u16string_view kNoInstance = u"This Metric Set takes no \"instance\".";

using MonitoringResult = std::variant<MetricMonitoringInfo, AiMonitoringRefusal>;

ToolOutcome badMonitoringArgument(std::u16string message) {
  return makeToolError(ToolErrorCategory::InvalidArguments, std::move(message));
}

// Whatever is neither expired nor stopped is written as "active", so a new enumerator needs its
// own case here or clients will take it for a running monitoring.
std::string_view monitoringStateName(AiMonitoringState state) {
  switch (state) {
    case AiMonitoringState::expired:
      return "expired";
    case AiMonitoringState::stopped:
      return "stopped";
    default:
      return "active";
  }
}

// Tells the client how the monitoring is tied to its process. A pid gives "pinPid"; a name gives
// "followName" with the number of processes that share it now, so three running "nginx" give 3.
// "runningNow" can be false only for a name, because poll refuses a pid that is not found before
// it gets here.
void writeProcessMember(JsonOut& out, const MetricMonitoringRequest& request, const ProcessLookup& lookup) {
  out.key("process").beginObject().member("name", request.choiceName).boolMember("runningNow", lookup.found);
  if (lookup.requestedPid != 0)
    out.numberMember("pid", lookup.requestedPid).textMember("binding", "pinPid");
  else
    out.textMember("binding", "followName")
        .numberMember("processesWithThisName", lookup.processesWithThisName);
  out.endObject();
}

using ExtraMember = std::function<void(JsonOut&)>;

// The answer of a start or a stop, or the window's refusal unchanged.
ToolOutcome monitoringAnswer(const MonitoringResult& result, Workspace* workspace, const JobList* jobs,
                             const ExtraMember& extra, std::u16string_view firstNote) {
  if (const AiMonitoringRefusal* refusal = std::get_if<AiMonitoringRefusal>(&result)) {
    ToolError failure{toUtf8(refusal->category), refusal->message, toUtf8(refusal->details)};
    return toolErrorFromError(failure);
  }
  // The variant has two alternatives and the refusal has returned above, so this get cannot throw.
  const MetricMonitoringInfo& info = std::get<MetricMonitoringInfo>(result);
  JsonOut out;
  out.beginObject()
      .member("monitoringId", info.monitor.id)
      .member("leaseId", info.leaseId)
      .member("name", info.monitor.name)
      .textMember("state", monitoringStateName(info.state));
  out.key("metricSet")
      .beginObject()
      .member("id", info.monitor.metricSet)
      .member("name", info.setName)
      .endObject();
  if (!info.target.empty()) out.member("target", info.target);
  out.numberMember("intervalMs", info.monitor.intervalMs);
  writeLocalTime(out, "startedAt", info.startedAt);
  writeLocalTime(out, "expiresAt", info.expiresAt);
  // Taken from the lease the window granted, not from the request: 6,000,000,000 ticks between
  // start and expiry give 10. The division drops a part of a minute.
  const std::int64_t minutes = (info.expiresAt - info.startedAt) / kTicksPerMinute;
  out.intMember("durationMinutes", minutes);
  // Zero stands for a monitoring that has not ended, so an active one has no "endedAt".
  if (info.endedAt != 0) writeLocalTime(out, "endedAt", info.endedAt);
  if (!info.endedBy.empty()) out.member("endedBy", info.endedBy);
  out.member("resourceClass", resourceClassName(info.resourceClass));
  // Job number 0 means there is no job, and the whole member is left out.
  if (info.jobId != 0) {
    // The number as text is the fallback uid, kept when there is no job list or the list does not
    // hold this job.
    std::u16string uid = asciiToUtf16(std::to_string(info.jobId));
    if (jobs)
      for (const Job& job : jobs->jobs())
        if (job.number == info.jobId) uid = jobUid(job);
    out.key("job").beginObject().numberMember("number", info.jobId).member("uid", uid).endObject();
  }
  // Without a workspace the service is null: the metrics then carry no "state" and the retention
  // is written as 0.
  const MetricService* service = workspace ? &workspace->metricService() : nullptr;
  out.key("metrics").beginArray();
  for (const MetricDefinition& metric : info.metrics) {
    // Checked before a metric is opened, never inside one, so stopping early still leaves
    // well-formed JSON.
    if (out.text.size() > kMonitoringAnswerBytes) break;
    out.beginObject()
        .member("metricId", metric.key)
        .member("canonicalName", canonicalMetricName(metric))
        .textMember("unitKind", metricUnitName(metric.unit));
    // The state is read from the service at this moment. A metric that has no series there yet
    // gets no "state" member.
    if (service)
      if (const std::optional<MetricSeriesInfo> series = service->series(metric.key))
        out.textMember("state", series->intervalMs > 0 ? "collecting" : "stopped");
    out.endObject();
  }
  out.endArray();
  const std::uint32_t retention = service ? service->retentionMinutes() : 0;
  out.numberMember("historyRetentionMinutes", retention);
  // Called while the root object is open and between two members, so the callback must write whole
  // members and close whatever it opens.
  if (extra) extra(out);
  out.key("notes").beginArray();
  if (!firstNote.empty()) out.string(firstNote);
  if (info.state == AiMonitoringState::active)
    out.string(
        u"Varnek collects it until expiresAt and then stops by itself; the user sees it (Jobs, Tools > "
        u"Conditional "
        u"Monitoring) and may stop it at any time - varnek_stop_metric_monitoring ends it earlier.");
  out.string(
      u"Read the samples with varnek_get_metric_summary / varnek_get_metric_history (the metricIds above) - "
      u"while it runs and after it ends.");
  // Warns when the history is shorter than the run: with a retention of 30 minutes and a lease of
  // 60, the first samples are gone before the end. Equal values give no warning.
  if (static_cast<std::int64_t>(retention) < minutes)
    out.string(
        format(u"Varnek keeps the last {} minutes of each metric (the user's Metrics retention): "
               u"summarize while it runs - older samples age out; varnek_save_evidence with "
               u"correlatedMetricSets keeps samples in a package.",
               retention));
  out.endArray().endObject();
  return setToolResult(std::move(out.text));
}

// A process set waits for the lookup, then asks the window.
class PendingMonitoringStart final : public PendingTool {
 public:
  // The environment is held by value because poll runs after startMetricMonitoring has returned
  // and its reference parameter may be gone. The base class gets the 9-second limit after which
  // poll is told that the deadline has passed.
  PendingMonitoringStart(InvestigationEnvironment environment, std::shared_ptr<ProcessLookup> lookup,
                         MetricMonitoringRequest request)
      : PendingTool(kMonitoringStartMs),
        environment_(std::move(environment)),
        lookup_(std::move(lookup)),
        request_(std::move(request)) {}

  // Returns nothing while the lookup is running, and an outcome once there is one. `done` is
  // tested before the deadline, so a lookup that finishes just in time is still used. The acquire
  // load pairs with the release store in ProcessLookup::run; without that pair the plain result
  // fields could be read half written.
  std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) override {
    if (!lookup_->done.load(std::memory_order_acquire)) {
      if (deadlinePassed) return processLookupSlow();
      return std::nullopt;
    }
    const ProcessLookup& lookup = *lookup_;
    // This must come before the test of `found`, which is also false when the list could not be
    // read; otherwise a failed listing would be reported as a missing pid.
    if (!lookup.error.empty()) return makeToolError(ToolErrorCategory::Unavailable, lookup.error);
    // A pid has to belong to a running process now. A name may be absent, since the monitoring
    // follows it and the process can start later.
    if (lookup.requestedPid != 0 && !lookup.found)
      return makeToolError(ToolErrorCategory::NotFound,
                           format(u"No running process has PID {}.", lookup.requestedPid));
    // When found, the spelling of the process list replaces the client's: a request for "NGINX"
    // goes on as "nginx" if that is how the process is listed. A pid request has no name of its
    // own and gets it here.
    request_.choiceName = lookup.found ? lookup.foundName : lookup.requestedName;
    request_.pid = lookup.requestedPid;
    // The text shown for the monitored process, such as "nginx (PID 812)" for a pid and plain
    // "nginx" for a name.
    request_.target = lookup.requestedPid != 0
                          ? format(u"{} (PID {})", request_.choiceName, lookup.requestedPid)
                          : request_.choiceName;
    // Calling an empty std::function throws, so the callback is tested before use.
    if (!environment_.startMetricMonitoring)
      return makeToolError(ToolErrorCategory::Unavailable,
                           u"Metric monitoring runs in the main Varnek window.");
    // The request must be complete here: name, pid and target were filled in just above from the
    // lookup.
    const MonitoringResult result = environment_.startMetricMonitoring(request_);
    const std::u16string_view note =
        lookup.found
            ? std::u16string_view()
            : u"No process of this name runs now: its samples have no value (missing) until one starts - "
              u"check the name (varnek_sample_process) or stop the monitoring.";
    // The lambda captures by reference, which holds because monitoringAnswer calls it before
    // returning and does not keep it.
    return monitoringAnswer(
        result, workspace, environment_.jobs,
        [&](JsonOut& out) { writeProcessMember(out, request_, lookup); }, note);
  }
  // Only raises a flag that run reads once, before it lists the processes. A listing already under
  // way goes on to its end and its result is simply not used.
  void cancel() override { lookup_->cancelled.store(true, std::memory_order_release); }

 private:
  InvestigationEnvironment environment_;
  std::shared_ptr<ProcessLookup> lookup_;
  MetricMonitoringRequest request_;
};

// With a store, only the store is asked, and an id it does not know is not looked for among the
// built-in sets. Those are searched directly only when the environment has no store.
std::optional<MetricSet> findMonitoringSet(const InvestigationEnvironment& environment,
                                           std::u16string_view id) {
  if (environment.metricSets) return environment.metricSets->find(id);
  if (const MetricSet* builtin = findMetricSet(id)) return *builtin;
  return std::nullopt;
}

}  // namespace

// Runs on the worker. Every path, cancelled or failed included, reaches the store to `done`, since
// a poll would otherwise wait until its deadline.
bool ProcessLookup::run() {
  if (!cancelled.load(std::memory_order_acquire)) {
    std::optional<Result<std::vector<ProcessEntry>>> listed;
    if (provider) listed = provider->listProcesses();
    // Two ways to have no list: the optional is empty when there is no provider, and the Result
    // inside it is false when the listing failed.
    if (!listed || !*listed) {
      error = u"The running processes cannot be read now (/proc).";
    } else {
      for (const ProcessEntry& entry : **listed) {
        const std::u16string base = processBaseName(entry.name);
        // A pid decides alone when one was given. Otherwise the names are compared without regard
        // to case and without their "#n" suffix, so "chrome" matches both "chrome" and "chrome#2".
        const bool match =
            requestedPid != 0 ? entry.pid == requestedPid : equalsIgnoreCase(base, requestedName);
        if (!match) continue;
        found = true;
        foundName = base;
      }
      // A second pass is needed because a pid request learns the name only in the first. With
      // "chrome", "chrome#1" and "chrome#2" listed and the pid of "chrome#1" asked for, foundName
      // is "chrome" and the count is 3.
      if (found)
        for (const ProcessEntry& entry : **listed)
          processesWithThisName += equalsIgnoreCase(processBaseName(entry.name), foundName);
    }
  }
  // Must be the last write to the lookup: the release store publishes the fields above to the
  // thread that sees `done`. The wake comes after it, so that a window polling at once finds the
  // lookup finished.
  done.store(true, std::memory_order_release);
  if (wake) wake();
  return false;
}

std::shared_ptr<ProcessLookup> makeProcessLookup() {
  return std::make_shared<ProcessLookup>();
}

Checked<void> readProcessChoice(ProcessLookup& lookup, const JsonNode* process, const JsonNode* pid,
                                std::u16string_view chooseOne, std::u16string_view example) {
  // The two tests are equal exactly when neither or both members are given.
  if ((process != nullptr) == (pid != nullptr)) return Refusal(std::u16string(chooseOne));
  if (process != nullptr) {
    // A value that is not text becomes an empty name, and so gets the same refusal as a name that
    // normalizes to nothing.
    lookup.requestedName = process->kind == JsonKind::String ? normalizeProcessName(process->text) : u"";
    if (lookup.requestedName.empty())
      return Refusal(format(u"\"process\" is a process's name (\"{}\") - no path, no wildcard.", example));
    return {};
  }
  const std::optional<std::int64_t> number = parseDigits(pid);
  // 1 to 4294967295. Zero is kept out because requestedPid 0 means that no pid was given, and the
  // upper bound keeps the cast to 32 bits exact.
  if (!number || *number < 1 || *number > 0xFFFF'FFFFLL)
    return Refusal(u"\"pid\" is a process id (a positive whole number).");
  lookup.requestedPid = static_cast<std::uint32_t>(*number);
  return {};
}

std::u16string processBaseName(std::u16string_view instanceName) {
  const std::size_t sign = instanceName.find(u'#');
  // A number sign at the very end keeps the name whole, as in "c#". It needs its own test because
  // all_of is true for an empty range and would cut the sign off. "a#b#2" stays whole too: the
  // first sign is the one tried, and "b#2" is not all digits.
  if (sign == std::u16string_view::npos || sign + 1 == instanceName.size())
    return std::u16string(instanceName);
  const std::u16string_view digits = instanceName.substr(sign + 1);
  if (!std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    return std::u16string(instanceName);
  return std::u16string(instanceName.substr(0, sign));
}

ToolOutcome processLookupSlow() {
  ToolOutcome outcome =
      toolErrorFromError(toolError(ToolErrorCategory::Busy,
                                   u"Finding the process took too long (the process list answers slowly on a "
                                   u"loaded machine) - ask again in a moment.",
                                   R"({"retryable":true,"retryAfterMs":2000,"reason":"processLookupSlow"})"));
  return outcome;
}

// Arguments that can be judged alone are checked first, then the window, the set, and last the
// members whose meaning depends on the set's binding. Nothing is started before all of them have
// passed. The result is either a finished outcome or a pending tool.
ToolStart startMetricMonitoring(std::string_view text, const InvestigationEnvironment& environment,
                                Workspace* workspace) {
  const auto arguments = checkArguments(text, {"metricSetId", "process", "pid", "instance", "intervalSeconds",
                                               "durationMinutes", "description"});
  if (!arguments) return badMonitoringArgument(arguments.problem());
  const auto interval = arguments->integer("intervalSeconds", 5, 5, 30);
  if (!interval) return badMonitoringArgument(interval.problem());
  // The range check above lets every whole number from 5 to 30 through; this leaves three of them,
  // so 7 is refused here.
  if (*interval != 5 && *interval != 10 && *interval != 30)
    return badMonitoringArgument(
        u"\"intervalSeconds\" is 5, 10 or 30 - an AI client's monitoring never samples faster than every 5 "
        u"s.");
  // Tested before the value is read, because integer() takes a default for a missing member and a
  // monitoring must not get its length that way.
  if (!arguments->find("durationMinutes"))
    return badMonitoringArgument(
        u"\"durationMinutes\" (1 to 60) is required: an AI client's monitoring always ends.");
  const auto minutes = arguments->integer("durationMinutes", 0, 1, 60);
  if (!minutes) return badMonitoringArgument(minutes.problem());
  // From here on the workspace is not null; the process path below dereferences it without another
  // test.
  if (auto refused = metricsUnavailable(workspace)) return std::move(*refused);
  if (!environment.startMetricMonitoring)
    return makeToolError(
        ToolErrorCategory::Unavailable,
        u"Metric monitoring runs in the main Varnek window (not a linked window, not safe mode).");
  const JsonNode* setNode = arguments->find("metricSetId");
  const std::optional<MetricSet> set = setNode && setNode->kind == JsonKind::String
                                           ? findMonitoringSet(environment, setNode->text)
                                           : std::nullopt;
  if (!set)
    return makeToolError(setNode ? ToolErrorCategory::NotFound : ToolErrorCategory::InvalidArguments,
                         std::u16string(kNoSet));
  MetricMonitoringRequest request;
  request.setId = set->id;
  // Seconds and minutes become milliseconds: an interval of 10 gives 10,000 and a duration of 10
  // gives 600,000.
  request.intervalMs = static_cast<std::uint32_t>(*interval) * 1'000;
  request.durationMs = *minutes * 60'000;
  request.transport = environment.transport;
  if (const JsonNode* description = arguments->find("description")) {
    // The size counts UTF-16 units, so a character outside the basic plane counts as two of the
    // 200.
    if (description->kind != JsonKind::String || description->text.size() > kDescriptionMax)
      return badMonitoringArgument(u"\"description\": text, at most 200 characters.");
    request.description = description->text;
  }
  const JsonNode* process = arguments->find("process");
  const JsonNode* pid = arguments->find("pid");
  const JsonNode* instance = arguments->find("instance");
  // The binding decides which members are allowed: 1 needs "process" or "pid", 2 is applied to one
  // instance, and 0 takes none of them.
  if (set->binding != 1) {
    if (process || pid) return badMonitoringArgument(std::u16string(kNotAProcessSet));
    if (set->binding == 0 && instance) return badMonitoringArgument(std::u16string(kNoInstance));
    if (set->binding == 2) {
      // An instance that is missing or not text falls back to the set's default; the request is
      // refused only when that is empty as well.
      request.choiceName =
          instance && instance->kind == JsonKind::String ? instance->text : set->defaultInstance;
      if (request.choiceName.empty())
        return badMonitoringArgument(u"This Metric Set is applied to one " + set->bindingObject +
                                     u" instance: give \"instance\".");
      request.target = request.choiceName;
    }
    return ToolStart(
        monitoringAnswer(environment.startMetricMonitoring(request), workspace, environment.jobs, {}, {}));
  }
  if (instance) return badMonitoringArgument(std::u16string(kNoInstance));
  std::shared_ptr<ProcessLookup> lookup = makeProcessLookup();
  const Checked<void> chosen =
      readProcessChoice(*lookup, process, pid,
                        u"Name the process by \"process\" (its name, such as \"postgres\" - followed across "
                        u"restarts) or by \"pid\" (exactly that process) - one of them.",
                        u"postgres");
  if (!chosen) return badMonitoringArgument(chosen.problem());
  // Without an executor there is no worker to list the processes, and doing it here would hold up
  // the window thread.
  if (!environment.executor)
    return makeToolError(ToolErrorCategory::Unavailable, u"Varnek cannot look up processes now.");
  // The provider and the wake callback must be in place before the post, since the worker may
  // start at once and reads them without a lock.
  lookup->provider = workspace->metricProvider();
  lookup->wake = environment.wakePendingTools;
  // The task holds its own shared pointer, so the lookup outlives a pending tool that is cancelled
  // or destroyed while the worker is still listing. Capturing by copy also leaves `lookup` usable
  // for the move below.
  environment.executor->post([lookup] { return lookup->run(); }, "mcp process lookup");
  return ToolStart(
      std::make_unique<PendingMonitoringStart>(environment, std::move(lookup), std::move(request)));
}

// Checks the id's form here and leaves to the window whether it names a monitoring that may be
// stopped; the window's refusal is passed on as it is.
ToolOutcome stopMetricMonitoring(std::string_view text, const InvestigationEnvironment& environment,
                                 Workspace* workspace) {
  const auto arguments = checkArguments(text, {"monitoringId"});
  if (!arguments) return badMonitoringArgument(arguments.problem());
  if (auto refused = metricsUnavailable(workspace)) return std::move(*refused);
  const JsonNode* id = arguments->find("monitoringId");
  // The order matters: the length is tested before the first character is read.
  // "m0123456789abcdef" passes, while capital hex digits do not.
  const bool wellFormed =
      id && id->kind == JsonKind::String && id->text.size() == kMonitoringIdLength && id->text[0] == u'm' &&
      std::all_of(id->text.begin() + 1, id->text.end(),
                  [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); });
  if (!wellFormed)
    return badMonitoringArgument(
        u"\"monitoringId\" is the id varnek_start_metric_monitoring answered (\"m\" + 16 hex digits).");
  if (!environment.stopMetricMonitoring)
    return makeToolError(ToolErrorCategory::Unavailable,
                         u"Metric monitoring runs in the main Varnek window.");
  const MonitoringResult result = environment.stopMetricMonitoring(id->text);
  const MetricMonitoringInfo* info = std::get_if<MetricMonitoringInfo>(&result);
  // Stopping a monitoring whose time had run out is answered as a success with a different note.
  // The note is chosen for a refusal too, but monitoringAnswer returns before using it.
  const std::u16string_view note = info && info->state == AiMonitoringState::expired
                                       ? u"It had already ended at its time - nothing to stop."
                                       : u"Stopped: nothing more is collected for it; the samples it "
                                         u"collected stay in the metric history for "
                                         u"the retention.";
  return monitoringAnswer(result, workspace, environment.jobs, {}, note);
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

constexpr std::string_view kStopMetricMonitoringTool = "varnek_stop_metric_monitoring";

// Builds the activity line from the traced argument, and leaves the set out when the trace has no
// value for it.
std::u16string startMetricMonitoringActivity(std::u16string_view, const TraceEvent& event,
                                             const std::optional<JsonNode>&) {
  const std::u16string set = traceArgValue(event, u"metricSetId");
  return set.empty() ? u"Started bounded metric monitoring" : u"Started bounded metric monitoring of " + set;
}

// Built on the first call and kept until the program ends, so the reference stays valid. The
// handler is registered directly because it already returns a ToolStart.
const ToolRegistration& startMetricMonitoringTool() {
  static const ToolRegistration registration{
      toolRow(
          kStartMetricMonitoringTool, "metric_monitoring_start",
          "Monitor a process or Metric Set for minutes", kAreaActivation,
          "Collects a Metric Set (optionally for one process or instance) every intervalSeconds (5, 10 or "
          "30) "
          "for "
          "durationMinutes (1 to 60) in the background, shown to the user as a monitoring they can stop. "
          "Read "
          "the samples with the metric tools; stop it early with varnek_stop_metric_monitoring. Writes "
          "nothing "
          "to disk.",
          R"({"type":"object","properties":{)"
          R"("metricSetId":{"type":"string","minLength":1,"description":"The Metric Set to collect."},)"
          R"("durationMinutes":{"type":"integer","minimum":1,"maximum":60},)"
          R"("process":{"type":"string","minLength":1,"maxLength":260},)"
          R"("pid":{"type":"integer","minimum":1,"maximum":4294967295},)"
          R"("instance":{"type":"string","minLength":1,"maxLength":260},)"
          R"("intervalSeconds":{"type":"integer","enum":[5,10,30],"description":"Sampling interval (default 5)."},)"
          R"("description":{"type":"string","maxLength":200})"
          R"(},"required":["metricSetId","durationMinutes"],"additionalProperties":false,)"
          R"("examples":[{"metricSetId":"builtin:process","durationMinutes":10,"process":"nginx"}]})"),
      &startMetricMonitoring, ToolTraceFamily::MonitoringStart, &startMetricMonitoringActivity};
  return registration;
}

std::u16string stopMetricMonitoringActivity(std::u16string_view, const TraceEvent&,
                                            const std::optional<JsonNode>&) {
  return u"Stopped its metric monitoring";
}

// The stop handler returns a plain ToolOutcome, as it never has to wait, and is therefore
// registered through toolHandler.
const ToolRegistration& stopMetricMonitoringTool() {
  static const ToolRegistration registration{
      toolRow(
          kStopMetricMonitoringTool, "metric_monitoring_stop", "Stop your metric monitoring", kAreaActivation,
          "Stops a metric monitoring an AI client started (monitoringId from "
          "varnek_start_metric_monitoring); "
          "the samples collected so far stay readable. Monitorings of the user cannot be stopped here.",
          R"({"type":"object","properties":{)"
          R"("monitoringId":{"type":"string","pattern":"^m[0-9a-f]{16}$"})"
          R"(},"required":["monitoringId"],"additionalProperties":false,"examples":[{"monitoringId":"m0123456789abcdef"}]})"),
      &toolHandler<&stopMetricMonitoring>, ToolTraceFamily::MonitoringStop, &stopMetricMonitoringActivity};
  return registration;
}

}  // namespace qv::mcp::detail
