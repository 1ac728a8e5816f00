// varnek_sample_process: one running process's CPU and memory measured once a second for a few seconds
// with the built-in set Process Diagnostics, read-only. The process is looked up on a worker first.

#include <fmt/format.h>

#include <atomic>

#include "ai/trace/TraceRecords.h"
#include "alerts/activation/MonitorsFile.h"
#include "core/base/Format.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "mcp/args/ToolArguments.h"
#include "mcp/json/JsonOut.h"
#include "mcp/tools/ToolRegistration.h"
#include "mcp/tools/metrics/MetricMonitoringTools.h"
#include "mcp/tools/metrics/MetricReading.h"
#include "mcp/tools/trace/TraceFacts.h"
#include "metrics/definition/ProcessNames.h"
#include "metrics/service/MetricService.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "metrics/sets/MetricSetBinding.h"
#include "workspace/model/Workspace.h"

namespace qv::mcp::detail {

namespace {

// Turns a request to sample a process into a pending tool that is polled until it has an answer.
// sampleProcess checks the arguments and the budget, posts the process lookup to the executor and
// returns the pending object. Its poll() then passes through three stages: wait for the lookup,
// register a consumer with the metric service, and wait until the asked time has passed. The
// statistics are read from the service's series when the answer is written. The lookup object is
// shared with the posted task, and a global counter limits how many samplings exist at once.
constexpr std::uint32_t kSampleDeadlineMs = 9'000;
constexpr std::uint32_t kSampleIntervalMs = 1'000;
constexpr int kMaxSamplings = 2;
constexpr std::u16string_view kProcessSet = u"builtin:process";

// Counts PendingProcessSample objects from constructor to destructor, not registered consumers, so
// a sampling that still waits for its lookup already takes one of the places.
std::atomic<int> livingSamplings{0};

ToolOutcome badSampleArgument(std::u16string message) {
  return makeToolError(ToolErrorCategory::InvalidArguments, std::move(message));
}

// The stage is held in two members: lookup_->done tells whether the lookup has finished, and a
// non-null service_ tells that sampling has started. registered_ is separate, because the consumer
// is given back before the answer is written while service_ is still needed.
class PendingProcessSample final : public PendingTool {
 public:
  PendingProcessSample(InvestigationEnvironment environment, std::shared_ptr<ProcessLookup> lookup,
                       std::int64_t durationMs)
      : PendingTool(kSampleDeadlineMs),
        environment_(std::move(environment)),
        lookup_(std::move(lookup)),
        durationMs_(durationMs) {
    livingSamplings.fetch_add(1);
  }
  // Covers an object dropped without an answer or a cancel: the consumer must not stay registered
  // after its owner is gone. After a normal answer release() has nothing left to do.
  ~PendingProcessSample() override {
    release();
    livingSamplings.fetch_sub(1);
  }

  std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) override {
    // The lookup runs on another thread, so its results may be read only after this acquire load
    // has seen done.
    if (!lookup_->done.load(std::memory_order_acquire)) {
      if (deadlinePassed) return processLookupSlow();
      return std::nullopt;
    }
    if (!service_) {
      // A value here is a refusal and ends the call; an empty result means that sampling has
      // begun. If the deadline has passed on this same poll, control falls through and answers at
      // once with complete set to false.
      if (std::optional<ToolOutcome> refused = startSampling(workspace)) return refused;
      if (!deadlinePassed) return std::nullopt;
    }
    const std::int64_t now = service_->now();
    // The service's clock counts 10,000 ticks per millisecond: a durationMs of 5000 is finished
    // once now is at least 50,000,000 ticks past startedAt_.
    const bool finished = now - startedAt_ >= durationMs_ * 10'000;
    if (!finished && !deadlinePassed) return std::nullopt;
    release();
    return setToolResult(answer(*workspace, now, finished));
  }
  // The flag is for the lookup, which may still be running; release() is for the sampling, which
  // may have started. Either half can be without effect, so cancel() fits every stage.
  void cancel() override {
    lookup_->cancelled.store(true, std::memory_order_release);
    release();
  }

 private:
  // Runs on the first poll after the lookup is done. The checks that can refuse come before
  // addConsumer, and service_ is set only after it succeeds, so a refusal leaves nothing
  // registered.
  std::optional<ToolOutcome> startSampling(Workspace* workspace) {
    const ProcessLookup& lookup = *lookup_;
    if (!lookup.error.empty()) return makeToolError(ToolErrorCategory::Unavailable, lookup.error);
    // A requestedPid of 0 means that the process was asked for by name, which picks the message
    // here and the binding below.
    if (!lookup.found)
      return makeToolError(ToolErrorCategory::NotFound,
                           lookup.requestedPid != 0
                               ? format(u"No running process has PID {}.", lookup.requestedPid)
                               : format(u"No running process is named \"{}\".", lookup.requestedName));
    // sampleProcess asked this too, but polls come later and the workspace may have changed since
    // then.
    if (auto refused = metricsUnavailable(workspace)) return refused;
    const MetricSet* set = findMetricSet(kProcessSet);
    MetricSetBinding binding;
    binding.instance = lookup.foundName;
    // Asked by pid 4120, the binding is PinPid with pid 4120; asked by name, it is FollowName with
    // pid 0. The instance is the name the lookup found in both cases.
    binding.policy = lookup.requestedPid != 0 ? MetricPolicy::PinPid : MetricPolicy::FollowName;
    binding.pid = lookup.requestedPid;
    std::u16string reason = u"the set is missing";
    Checked<std::vector<MetricDefinition>> metrics =
        set ? checkProcessChoice(*set, binding) : Checked<std::vector<MetricDefinition>>(Refusal{reason});
    if (!metrics) reason = metrics.problem();
    if (!metrics || metrics->empty())
      return makeToolError(ToolErrorCategory::Unavailable,
                           u"Process Diagnostics cannot be applied to this process: " + reason);
    // This definition is never registered. It carries the interval into monitorResourceClass,
    // which weighs it together with the number of metrics.
    MonitorDefinition collection;
    collection.intervalMs = kSampleIntervalMs;
    resourceClass_ = monitorResourceClass(collection, metrics->size());
    if (resourceClass_ == ResourceClass::heavy)
      return toolErrorFromError(
          toolError(ToolErrorCategory::ResourceBudgetDenied,
                    u"This sampling would be a Heavy collection - only the user starts one.",
                    R"({"bound":"heavyCollection","resourceClass":"heavy"})"));
    label_ = u"AI client: " + processInstanceLabel(*set, binding);
    MetricService& service = workspace->metricService();
    Result<std::uint64_t> consumer = service.addConsumer(label_, *metrics, kSampleIntervalMs);
    if (!consumer)
      return makeToolError(ToolErrorCategory::Unavailable,
                           u"Varnek cannot collect metrics now - try again in a moment.");
    // Moved only now, because addConsumer and the size check above still needed the list.
    metrics_ = std::move(*metrics);
    service_ = &service;
    consumerId_ = *consumer;
    registered_ = true;
    startedAt_ = service.now();
    return std::nullopt;
  }

  // Called from poll(), cancel() and the destructor; the flag makes sure that the consumer is
  // unregistered at most once. service_ is left set because answer() reads the series through it
  // afterwards.
  void release() {
    if (!registered_) return;
    registered_ = false;
    service_->unregisterConsumer(consumerId_);
  }

  std::string answer(Workspace& workspace, std::int64_t now, bool complete) const {
    const ProcessLookup& lookup = *lookup_;
    JsonOut out;
    out.beginObject().member("metricSet", kProcessSet);
    out.key("process").beginObject().member("name", lookup.foundName);
    if (lookup.requestedPid != 0)
      out.numberMember("pid", lookup.requestedPid).textMember("binding", "pinPid");
    else
      out.textMember("binding", "followName")
          .numberMember("processesWithThisName", lookup.processesWithThisName);
    out.endObject();
    out.key("observation")
        .beginObject()
        .textMember("operation", "processSample")
        .boolMember("readOnly", true);
    out.endObject();
    out.key("requested").beginObject();
    if (lookup.requestedPid != 0)
      out.numberMember("pid", lookup.requestedPid);
    else
      out.member("process", lookup.requestedName);
    out.intMember("durationMs", durationMs_).endObject();
    writeLocalTime(out, "startedAt", startedAt_);
    writeLocalTime(out, "finishedAt", now);
    // This is the measured time, while requested.durationMs is the asked one. A request for 8000
    // cut after 6200 ms shows 8000 there, 6200 here and complete false.
    out.intMember("durationMs", (now - startedAt_) / 10'000)
        .numberMember("intervalMs", kSampleIntervalMs)
        .boolMember("complete", complete)
        .member("collectedFor", label_)
        .member("resourceClass", resourceClassName(resourceClass_));
    out.key("metrics").beginArray();
    // A metric for which the service has no series is left out of the array. The statistics cover
    // startedAt_ to now, not older samples of the same series.
    for (const MetricDefinition& metric : metrics_)
      if (const std::optional<MetricSeriesInfo> series = service_->series(metric.key))
        writeMetricStatistics(out, workspace, *series, MetricInterval{startedAt_, now}, environment_);
    out.endArray();
    out.key("notes")
        .beginArray()
        .string(
            u"CPU is a share of the whole machine (100 % = every logical processor busy), as top's Irix-off "
            u"mode shows it.")
        .string(
            u"A rate (CPU, I/O) needs two readings: the first sample is a warm-up without a value - never a "
            u"zero.")
        .string(
            u"The samples stay in Varnek's metric history for its retention: varnek_get_metric_history reads "
            u"them by metricId.");
    if (!complete)
      out.string(u"The sampling was cut short to answer in time: durationMs says how long it ran.");
    out.endArray().endObject();
    return std::move(out.text);
  }

  // Held by value, since the caller's reference may be gone by the time a later poll writes the
  // answer.
  InvestigationEnvironment environment_;
  std::shared_ptr<ProcessLookup> lookup_;
  std::int64_t durationMs_;
  std::vector<MetricDefinition> metrics_;
  ResourceClass resourceClass_ = ResourceClass::light;
  std::u16string label_;
  // Not owned: it points at the workspace's service and stays null until startSampling succeeds.
  MetricService* service_ = nullptr;
  std::uint64_t consumerId_ = 0;
  bool registered_ = false;
  std::int64_t startedAt_ = 0;
};

}  // namespace

// Does no waiting itself. Bad arguments, an unavailable service, a full budget and a missing
// executor are answered at once, before anything is posted.
ToolStart sampleProcess(std::string_view text, const InvestigationEnvironment& environment,
                        Workspace* workspace) {
  const auto arguments = checkArguments(text, {"process", "pid", "durationMs"});
  if (!arguments) return badSampleArgument(arguments.problem());
  // Default 5000, lowest 2000, highest 8000. The highest value stays a second below
  // kSampleDeadlineMs, which leaves time for the lookup; raising it needs a later deadline.
  const auto duration = arguments->integer("durationMs", 5'000, 2'000, 8'000);
  if (!duration) return badSampleArgument(duration.problem());
  if (auto refused = metricsUnavailable(workspace)) return std::move(*refused);
  const JsonNode* process = arguments->find("process");
  const JsonNode* pid = arguments->find("pid");
  std::shared_ptr<ProcessLookup> lookup = makeProcessLookup();
  const Checked<void> chosen =
      readProcessChoice(*lookup, process, pid,
                        u"Name the process by \"process\" (its name, such as \"nginx\") or by \"pid\" - "
                        u"one of them.",
                        u"nginx");
  if (!chosen) return badSampleArgument(chosen.problem());
  if (livingSamplings.load() >= kMaxSamplings)
    return toolErrorFromError(toolError(
        ToolErrorCategory::ResourceBudgetDenied,
        format(u"{} process samplings are running - at most {} at once; ask again when one has answered.",
               kMaxSamplings, kMaxSamplings),
        fmt::format(R"({{"bound":"concurrentProcessSamplings","limit":{}}})", kMaxSamplings)));
  if (!environment.executor)
    return makeToolError(ToolErrorCategory::Unavailable, u"Varnek cannot look up processes now.");
  // provider and wake must be set before post(), because the task may start on another thread
  // immediately.
  lookup->provider = workspace->metricProvider();
  lookup->wake = environment.wakePendingTools;
  // The task captures its own shared pointer, so the lookup outlives a pending tool that is
  // destroyed early. The move in the next statement gives away just this function's reference.
  environment.executor->post([lookup] { return lookup->run(); }, "mcp process lookup");
  return ToolStart(std::make_unique<PendingProcessSample>(environment, std::move(lookup), *duration));
}

}  // namespace qv::mcp::detail

namespace qv::mcp::detail {

std::u16string sampleProcessActivity(std::u16string_view, const TraceEvent&, const std::optional<JsonNode>&) {
  return u"Measured a process (Process Diagnostics)";
}

// Built once, on the first call, and the same object is returned from then on. The schema repeats
// the limits that sampleProcess checks (2000 to 8000, default 5000), so a change to one needs the
// other.
const ToolRegistration& sampleProcessTool() {
  static const ToolRegistration registration{
      toolRow(
          kSampleProcessTool, "sample_process", "Sample a process's CPU and memory", kAreaProcessSample,
          "Samples one process (by name or pid) for durationMs (default 5000, 2000 to 8000): its CPU share, "
          "memory, threads and handles at the start and end and their change. Use it before reaching for ps "
          "or "
          "top. Reads the system's process table; writes nothing.",
          R"({"type":"object","properties":{)"
          R"("process":{"type":"string","minLength":1,"maxLength":260,"description":"The process name."},)"
          R"("pid":{"type":"integer","minimum":1,"maximum":4294967295,"description":"The process id."},)"
          R"("durationMs":{"type":"integer","minimum":2000,"maximum":8000,"description":"How long to sample (default 5000)."})"
          R"(},"additionalProperties":false,"examples":[{"process":"sshd","durationMs":4000}]})"),
      &sampleProcess, ToolTraceFamily::ProcessSample, &sampleProcessActivity};
  return registration;
}

}  // namespace qv::mcp::detail
