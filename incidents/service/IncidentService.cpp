/*
 * Turns alert events into incidents and drives their capture to the end. onAlert either joins an
 * event to the alert's open incident or builds a new occurrence, wraps it in an OccurrenceCapture
 * and gives that to a runner, which schedule steps on the executor or, without one, runDue steps
 * on request. resumeUnfinished feeds captures left over in the store into the same runners.
 * Clearing, removing and exporting go through run, whose results wait in the shared Operations
 * until takeFinished. Only Operations is guarded by the mutex; runners_ and open_ have no lock, so
 * the methods using them must not overlap.
 */
#include "incidents/service/IncidentService.h"

#include <algorithm>

#include "alerts/activation/ActivationJson.h"
#include "alerts/definitions/CapturePolicy.h"
#include "alerts/live/LiveAlertsForFile.h"
#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "core/tasks/TaskExecutor.h"
#include "core/text/numbers/SizeText.h"
#include "core/time/TimeValue.h"
#include "incidents/capture/MetricHistoryAccess.h"
#include "incidents/report/IncidentBundle.h"
#include "incidents/service/CaptureLabels.h"
#include "incidents/service/OccurrenceId.h"
#include "incidents/store/IncidentStore.h"
#include "incidents/trace/MetricDecisions.h"
#include "incidents/trace/TraceSkeleton.h"
#include "search/definition/ConditionIds.h"
#include "search/definitionjson/SearchDefinitionJson.h"
#include "search/describe/DefinitionDescription.h"

namespace qv {
namespace {

// Applies to the readable condition, which is cut to this length, and to the condition and capture
// JSON, which are left out whole when longer, since cut JSON could not be parsed.
constexpr std::size_t kMaxConditionText = 65'536;

std::u16string servicePlural(std::uint64_t count) {
  return count == 1 ? std::u16string() : std::u16string(u"s");
}

}  // namespace

// An empty clock is replaced by preciseNow. The executor may be null: captures then advance only
// through runDue, and history operations run inside the call that asks for them.
IncidentService::IncidentService(CaptureEnvironment environment, TaskExecutor* executor, Clock clock,
                                 std::function<void()> resultCallback)
    : environment_(std::move(environment)),
      executor_(executor),
      clock_(clock ? std::move(clock) : Clock([] { return preciseNow(); })),
      operations_(std::make_shared<Operations>()) {
  // The callback lives in the shared Operations, so queued tasks reach it without the service. It
  // must stay callable for as long as such a task can run, and it is called on whatever thread
  // runs the task.
  operations_->callback = std::move(resultCallback);
}

IncidentService::~IncidentService() {
  shutdown();
}

// May be called again, as the destructor does; later calls return at once. closing_ is set first,
// so onAlert, resumeUnfinished and the history operations refuse new work from here on.
void IncidentService::shutdown() {
  if (closing_) return;
  closing_ = true;
  if (environment_.metricHistory) environment_.metricHistory->detach();
  // A capture stopped here stays Capturing on disk and is resumed at the next start.
  for (const auto& runner : runners_) runner->capture->stopFlag()->store(true);
  // open_ can hold captures whose runner has already been dropped, so both collections are gone
  // through.
  for (auto& [number, incident] : open_) incident.capture->stopFlag()->store(true);
  // This drops only the service's references. A queued task holds its runner by shared pointer,
  // which is why the stop flags are set before the lists are emptied.
  runners_.clear();
  open_.clear();
}

bool IncidentService::usable() const {
  return !closing_ && environment_.store && environment_.store->isOpen();
}

// Forgets an incident only when its capture is finished and no new match could join it. One still
// capturing stays listed past its time, so onAlert checks the times again before joining.
void IncidentService::pruneOpenIncidents(std::int64_t now) {
  for (auto it = open_.begin(); it != open_.end();) {
    const OpenIncident& incident = it->second;
    // Uses the cooldown the incident was opened with, not that of the alert's present definition.
    // With 60,000 ms, an incident last matched 61 seconds ago has expired.
    const bool expired =
        now - incident.lastMatch > static_cast<std::int64_t>(incident.cooldownMs) * kTicksPerMillisecond ||
        now - incident.firstTrigger >= kJoinWindowTicks;
    if (incident.capture->isFinished() && expired)
      it = open_.erase(it);
    else
      ++it;
  }
}

// Adds to the occurrence why the alert was active and what its firing started. If no decision is
// flagged and namesOnFire is not set, it returns before the hook's fire is called.
void IncidentService::recordActivation(AlertOccurrence& occurrence, const ActivationHook& hook,
                                       std::int64_t now) {
  const bool flagged = std::any_of(hook.decisions.begin(), hook.decisions.end(),
                                   [](const ActivationDecision& decision) { return decision.flagged; });
  if (!flagged && !hook.namesOnFire) return;
  OccurrenceActivation& activation = occurrence.activation.emplace();
  // The reasons of all decisions are kept up to the limit, not just those of flagged ones.
  for (const ActivationDecision& decision : hook.decisions) {
    if (activation.activeBecause.size() == OccurrenceActivation::kMaxActiveBecause) break;
    activation.activeBecause.push_back(decision.reason);
  }
  if (!hook.fire) return;
  // The hook fires once, before the loop begins. The limit below shortens only what the incident
  // records of the leases, not what was started.
  for (const ActivationLease& lease : hook.fire(occurrence.id)) {
    if (activation.started.size() == OccurrenceActivation::kMaxStarted) break;
    StartedActivation started;
    started.target = lease.target;
    started.targetId = lease.targetId;
    started.name = lease.targetName;
    const std::u16string_view kind = activationTargetName(lease.target);
    // Refers into `started`, so it must not be used after the move at the end of the loop body.
    const std::u16string& shown = started.name.empty() ? started.targetId : started.name;
    if (lease.state == LeaseState::refused) {
      started.refused = lease.reason;
      occurrence.diagnostics.push_back(
          diagnosticLine(format(u"not activated {}: {} - {}", kind, shown, started.refused), now));
    } else {
      started.leaseId = lease.id;
      started.until = lease.expires;
      occurrence.diagnostics.push_back(diagnosticLine(format(u"activated {}: {}", kind, shown), now));
    }
    activation.started.push_back(std::move(started));
  }
}

// Returns the id of the incident the event went to, or an empty string when the service is not
// usable. `started` is written only when a new incident begins, so the caller must set it to false
// beforehand. When the event joins an open incident, the capture file, the history record and the
// activation hook are not used.
std::u16string IncidentService::onAlert(const AlertDefinition& definition, const AlertEvent& event,
                                        std::optional<CaptureFile> captureFile, std::uint64_t historyRecord,
                                        bool* started, const ActivationHook* activation) {
  if (!usable()) return {};
  const std::int64_t now = clock_();
  // Tasks on the executor set the finished flag but do not touch runners_; finished runners are
  // taken out here.
  std::erase_if(runners_, [](const std::shared_ptr<Runner>& runner) { return runner->finished.load(); });
  pruneOpenIncidents(now);
  // An event without a usable time is placed at the present moment, and a count of 0 is taken as
  // one match.
  const std::int64_t trigger = event.location.time >= 1 ? event.location.time : now;
  const std::uint64_t count = std::max<std::uint64_t>(event.count, 1);

  if (const auto found = open_.find(definition.number); found != open_.end()) {
    OpenIncident& incident = found->second;
    const std::int64_t cooldown = static_cast<std::int64_t>(definition.cooldownMs) * kTicksPerMillisecond;
    // An event joins only under the same alert version, with a cooldown set, within the cooldown
    // of the last match and within the join window of the first trigger. With a 60 second
    // cooldown, matches at 0, 50 and 105 seconds make one incident, as each is at most 60 after
    // the one before, provided the join window is longer than that. The window keeps a steady
    // stream of matches from extending one incident without end.
    if (incident.version == definition.version && definition.cooldownMs != 0 &&
        trigger - incident.lastMatch <= cooldown && trigger - incident.firstTrigger < kJoinWindowTicks) {
      // Events can arrive out of time order; the maximum keeps an older one from moving the last
      // match back.
      incident.lastMatch = std::max(incident.lastMatch, trigger);
      // A record the alert could not test that joins an incident is said in it, not only counted.
      const bool noted =
          event.location.untested && incident.capture->addNote(u"untested: " + event.location.text, now);
      // addMatch stands first because || skips its right side: the other way round, a match with a
      // note would not be counted.
      if (incident.capture->addMatch(count, trigger) || noted) {
        // The task gets its own shared pointer, so the capture outlives its removal from open_.
        std::shared_ptr<OccurrenceCapture> capture = incident.capture;
        if (executor_ != nullptr)
          executor_->post(
              [capture] {
                capture->writeUpdate();
                return false;
              },
              "incident update");
        else
          capture->writeUpdate();
      }
      return incident.id;
    }
  }

  AlertOccurrence occurrence;
  occurrence.id = newOccurrenceId(trigger);
  occurrence.alertId = definition.id;
  occurrence.alertNumber = definition.number;
  occurrence.alertVersion = definition.version;
  occurrence.alertName = definition.name;
  occurrence.severity = definition.severity;
  occurrence.triggered = trigger;
  occurrence.lastMatch = trigger;
  occurrence.matchCount = count;
  occurrence.historyRecord = historyRecord;
  occurrence.origin = {environment_.nodeId, environment_.instanceId};

  // Works on a copy with its own counters, so the alert's definition is left unchanged. The ids
  // must be assigned before the description, the JSON, the trace and the explanation tree are made
  // from the copy, so that all of them name a condition alike.
  SearchDefinition condition = definition.condition;
  std::uint32_t conditionSeq = definition.conditionSeq;
  std::uint32_t groupSeq = definition.groupSeq;
  assignConditionIds(condition.predicate, conditionSeq, groupSeq);
  occurrence.conditionText = cutText(describeDefinition(condition), kMaxConditionText);
  if (std::u16string json = writeSearchDefinitionJson(condition); json.size() <= kMaxConditionText)
    occurrence.condition = std::move(json);
  if (std::u16string json = writeCapturePolicyJson(definition.capture); json.size() <= kMaxConditionText)
    occurrence.capture = std::move(json);
  occurrence.trace = traceSkeleton(condition, trigger);

  OccurrenceTrigger& triggerRecord = occurrence.trigger;
  if (const AlertMetricHit* hit = event.location.hit.get()) {
    // A metric alert: its samples are the trigger and its decisions the trace; no file was read.
    triggerRecord.metric = true;
    triggerRecord.metricEntry.definition = hit->metric;
    triggerRecord.metricEntry.label = hit->metricName.empty() ? metricLabelOf(hit->metric) : hit->metricName;
    if (hit->hasValue) triggerRecord.observed = hit->value;
    // Keeps the newest samples, those nearest the trigger: with three more than the limit, the
    // first three are dropped.
    const std::size_t keep = std::min(hit->samples.size(), kMaxKeptSamples);
    triggerRecord.window.assign(hit->samples.end() - static_cast<std::ptrdiff_t>(keep), hit->samples.end());
    triggerRecord.description = cutText(hit->text.empty() ? occurrence.conditionText : hit->text, 200);
    triggerRecord.source.name = triggerRecord.metricEntry.label;
    fillTraceFromMetricDecisions(*occurrence.trace, *hit);
    // Without a file, the source mask further down stays full and the capture is created with
    // none.
    captureFile.reset();
  }
  if (!triggerRecord.metric) {
    triggerRecord.matchBegin = event.location.offset;
    triggerRecord.matchEnd = event.location.offset + event.location.length;
    // The offsets belong to the file as the alert read it. If identity or generation differs, the
    // same offsets would point into other content, so the file is dropped and only its name and
    // path are kept for display.
    if (captureFile && (captureFile->identity != event.location.fileIdentity ||
                        captureFile->generation != event.location.fileGeneration)) {
      triggerRecord.readProblem = u"the file was replaced before the record could be read";
      triggerRecord.source.name = captureFile->name;
      triggerRecord.source.path = captureFile->path;
      captureFile.reset();
    } else if (captureFile) {
      triggerRecord.source =
          SourceReference{captureFile->name,       captureFile->path,     captureFile->identity,
                          captureFile->generation, captureFile->formatId, captureFile->encodingName};
    } else {
      triggerRecord.source.name = event.file;
    }
    // A record the alert could not test says so in place of the condition, and its note is no line.
    triggerRecord.description =
        cutText(format(u"{} - {}", triggerRecord.source.name,
                       event.location.untested ? event.location.text : occurrence.conditionText),
                200);
    if (event.location.untested)
      occurrence.diagnostics.push_back(diagnosticLine(u"untested: " + event.location.text, now));
    // The line as the alert read it stands for the record until the record itself is read: a file that
    // is truncated or replaced first still leaves the incident that much. Preview settings keep less.
    if (!event.location.untested && !event.location.text.empty() && environment_.previewMode == 0) {
      triggerRecord.record.start = event.location.offset;
      triggerRecord.record.lines = 1;
      triggerRecord.record.text = event.location.text;
      triggerRecord.record.cut = true;
      triggerRecord.record.trigger = true;
      triggerRecord.record.gen = 1;
    }
  }

  // Names the alert's own file in item labels; the general wording stands in when the trigger has
  // no source name.
  const std::u16string ownFile =
      triggerRecord.source.name.empty() ? std::u16string(u"the trigger's file") : triggerRecord.source.name;
  // Items beyond the limit are left out of the occurrence. Their indexes start at 1.
  for (std::size_t i = 0; i < definition.capture.size() && i < kMaxOccurrenceItems; ++i) {
    OccurrenceItem item;
    item.index = static_cast<std::uint32_t>(i + 1);
    item.request = definition.capture[i];
    item.label = captureItemLabel(item.request, ownFile);
    if (item.request.kind == CaptureKind::metrics && environment_.metricDefinitions) {
      // The item's metrics as they are now; their problem waits in the reason for the capture.
      CaptureItemMetrics kept = environment_.metricDefinitions(item.request);
      for (MetricDefinition& metric : kept.metrics) {
        // The key must be filled in before the next line copies the metric into its entry.
        if (metric.key.empty()) metric.key = instanceIdentity(metric);
        item.metrics.push_back(MetricEntry{metric, metricLabelOf(metric), {}});
      }
      item.reason = std::move(kept.note);
    }
    occurrence.items.push_back(std::move(item));
  }
  occurrence.diagnostics.push_back(diagnosticLine(triggerRecord.metric
                                                      ? u"triggered: " + triggerRecord.description
                                                      : u"triggered in " + triggerRecord.source.name,
                                                  now));
  // Runs after the trigger line so that the diagnostics read in order, and before the occurrence
  // is moved into its capture. The hook needs the id assigned above.
  if (activation != nullptr) recordActivation(occurrence, *activation, now);

  // The sources of the alert that take in the trigger's file, as the live evaluation gave them.
  std::uint32_t sourceMask = UINT32_MAX;
  if (captureFile) {
    AlertDefinition named = definition;
    named.condition = condition;
    // Just one definition is passed in, so the first result can only be this alert.
    const auto live = liveAlertsForFile({named}, captureFile->path, nullptr);
    if (!live.empty()) sourceMask = live.front().sourceMask;
  }
  PredicateNode tree = condition.predicate;
  auto capture =
      std::make_shared<OccurrenceCapture>(std::move(occurrence), std::move(captureFile), environment_, false);
  capture->setExplanation(std::move(tree), sourceMask);
  // Counts captures that are neither finished nor told to stop. The new one is not in runners_ yet
  // and does not count itself.
  const std::size_t collecting = static_cast<std::size_t>(
      std::count_if(runners_.begin(), runners_.end(), [](const std::shared_ptr<Runner>& runner) {
        return !runner->finished.load() && !runner->capture->stopFlag()->load();
      }));
  // Over the limit the incident is still created, but without its further evidence. This must be
  // decided before startRunner, after which a step may already run on another thread.
  if (collecting >= kMaxCollectingCaptures)
    capture->setTriggerOnly(
        format(u"{} captures were running - this incident keeps its trigger only", kMaxCollectingCaptures));
  // Replaces an earlier incident of the same alert that could not be joined. Its capture goes on,
  // as its runner holds it too.
  open_[definition.number] =
      OpenIncident{capture->id(), definition.version, trigger, trigger, definition.cooldownMs, capture};
  appLog(LogCategory::Alerts,
         format(u"Incident {} started ({} evidence item{})", capture->id(), definition.capture.size(),
                servicePlural(definition.capture.size())),
         definition.name);
  // The id is copied before the capture is moved into its runner.
  std::u16string id = capture->id();
  startRunner(std::move(capture));
  if (started != nullptr) *started = true;
  return id;
}

// Returns how many captures were started again and appends just those to `resumed`. They are not
// put into open_, so a later match of the same alert begins a new incident and does not join a
// resumed one.
std::size_t IncidentService::resumeUnfinished(std::vector<OccurrenceSummary>* resumed) {
  if (!usable()) return 0;
  std::size_t count = 0;
  for (const OccurrenceSummary& summary : environment_.store->unfinished()) {
    auto occurrence = environment_.store->readOccurrenceManifest(summary.id);
    if (!occurrence) {
      // One unreadable manifest does not stop the rest: it is logged with the most specific
      // message there is, marked failed and passed over.
      const std::u16string& message = occurrence.problem();
      logToOutput(LogCategory::Alerts,
                  u"An unfinished incident cannot be read: " +
                      (message.empty() ? errorText(occurrence.error()) : message),
                  summary.id);
      (void)environment_.store->markFailed(summary.id, clock_());
      continue;
    }
    startRunner(
        std::make_shared<OccurrenceCapture>(std::move(*occurrence), std::nullopt, environment_, true));
    if (resumed != nullptr) resumed->push_back(summary);
    ++count;
  }
  if (count > 0)
    appLog(LogCategory::Alerts, format(u"{} unfinished incident{} resumed", count, servicePlural(count)));
  return count;
}

void IncidentService::startRunner(std::shared_ptr<OccurrenceCapture> capture) {
  auto runner = std::make_shared<Runner>();
  runner->capture = std::move(capture);
  runners_.push_back(runner);
  schedule(runner, executor_, clock_, clock_());
}

// Takes all it needs as arguments and does not use the service, so a task can schedule the next
// step even after the service is gone. A runner has at most one task at a time, since the next is
// posted only after a step has returned; its steps therefore do not overlap.
void IncidentService::schedule(const std::shared_ptr<Runner>& runner, TaskExecutor* executor,
                               const Clock& clock, std::int64_t due) {
  if (executor == nullptr) {
    // With no executor, only the due time is noted, and runDue makes the step.
    runner->due = due;
    return;
  }
  const std::int64_t now = clock();
  // Rounds up to whole milliseconds. A step due one tick ahead waits 1 ms; rounding down would
  // give 0 and run it too early.
  const std::int64_t delayMs = due > now ? (due - now + kTicksPerMillisecond - 1) / kTicksPerMillisecond : 0;
  Task task = [runner, executor, clock] {
    const std::int64_t stepTime = clock();
    const OccurrenceCapture::StepResult result = runner->capture->step(stepTime);
    if (result.finished) {
      runner->finished.exchange(true);
      return false;
    }
    // The next step became due while this one ran, so the same task goes on and no new one is
    // posted.
    if (result.nextDue <= clock()) return true;
    schedule(runner, executor, clock, result.nextDue);
    return false;
  };
  if (delayMs == 0)
    executor->post(std::move(task), "incident capture");
  else
    executor->postAfter(std::move(task), delayMs, "incident capture");
}

// Makes at most one step for each runner that is due. Returns true while a capture is unfinished,
// even if none was due, so the caller knows to come back.
bool IncidentService::runDue(std::int64_t now) {
  bool running = false;
  for (const auto& runner : runners_) {
    if (runner->finished.load()) continue;
    if (runner->due <= now) {
      const OccurrenceCapture::StepResult result = runner->capture->step(now);
      if (result.finished) {
        runner->finished.store(true);
        continue;
      }
      runner->due = result.nextDue;
    }
    running = true;
  }
  return running;
}

// Gives the operation a number, by which the caller can later find its result in takeFinished.
// Without an executor the work and the callback are done before this returns, so the callback then
// runs before the caller knows the number.
std::uint64_t IncidentService::run(Operation::Kind kind, std::function<Operation()> work) {
  std::uint64_t number = 0;
  {
    std::lock_guard lock(operations_->mutex);
    number = operations_->next++;
  }
  std::shared_ptr<Operations> operations = operations_;
  Task task = [operations, number, kind, work = std::move(work)] {
    // The work runs outside the lock, so a long deletion or export does not block takeFinished or
    // the numbering of other operations.
    Operation operation = work();
    operation.number = number;
    operation.kind = kind;
    std::function<void()> callback;
    {
      std::lock_guard lock(operations->mutex);
      operations->finished.push_back(std::move(operation));
      // The callback is copied under the lock but called after it is released, because it may call
      // takeFinished, which locks the same mutex.
      callback = operations->callback;
    }
    if (callback) callback();
    return false;
  };
  if (executor_ != nullptr)
    executor_->post(std::move(task), "incident history");
  else
    task();
  return number;
}

// Returns 0 when refused, in which case no result will follow. The task holds the store itself,
// not the service.
std::uint64_t IncidentService::clear(bool keepPinned) {
  if (closing_ || !environment_.store) return 0;
  std::shared_ptr<IncidentStore> store = environment_.store;
  return run(Operation::Kind::clear, [store, keepPinned] {
    Operation operation;
    const std::uint64_t deleted = store->clearFinished(keepPinned);
    // Counted after the deletion, so it is what remains: 3 deleted with 2 left reads "3 incidents
    // deleted - 2 kept (pinned or still capturing)".
    const std::uint64_t kept = store->count();
    operation.ok = true;
    operation.count = deleted;
    operation.message = format(u"{} incident{} deleted{}", deleted, servicePlural(deleted),
                               kept != 0 ? format(u" - {} kept (pinned or still capturing)", kept) : u"");
    return operation;
  });
}

// Deletes the incidents one by one, so a failure does not stop the others. Those still capturing
// are kept and reported, and ids the store does not know are passed over without a word.
std::uint64_t IncidentService::remove(std::vector<std::u16string> ids) {
  if (closing_ || !environment_.store) return 0;
  std::shared_ptr<IncidentStore> store = environment_.store;
  return run(Operation::Kind::remove, [store, ids = std::move(ids)] {
    std::uint64_t deleted = 0;
    std::uint64_t capturing = 0;
    std::uint64_t failed = 0;
    for (const std::u16string& id : ids) {
      const auto summary = store->find(id);
      if (!summary) continue;
      if (!isFinishedState(summary->state)) {
        ++capturing;
        continue;
      }
      if (store->remove(id))
        ++deleted;
      else
        ++failed;
    }
    Operation operation;
    // Only a failed deletion makes the operation fail. One finished, one capturing and one unknown
    // id give ok with "1 incident deleted - 1 still capturing was kept".
    operation.ok = failed == 0;
    operation.count = deleted;
    operation.message = format(u"{} incident{} deleted", deleted, servicePlural(deleted));
    if (capturing != 0)
      operation.message +=
          format(u" - {} still capturing {} kept", capturing, capturing == 1 ? u"was" : u"were");
    if (failed != 0) operation.message += format(u" - {} could not be deleted", failed);
    return operation;
  });
}

std::uint64_t IncidentService::exportOccurrence(std::u16string id, std::u16string destination,
                                                std::u16string producer, std::u16string folderName) {
  if (closing_ || !environment_.store) return 0;
  std::shared_ptr<IncidentStore> store = environment_.store;
  // Local copies of the clock and the store let the lambda capture by value without reaching into
  // the service, which may be gone when the export runs.
  Clock clock = clock_;
  return run(Operation::Kind::exportIncident, [=] {
    Operation operation;
    // An empty folder name is passed on as no name at all. If the export fails, the result carries
    // just the message with the problem.
    auto bundle =
        exportIncidentBundle(*store, id, destination, producer, clock(),
                             folderName.empty() ? std::nullopt : std::optional<std::u16string>(folderName));
    if (!bundle) {
      operation.message = u"The incident could not be exported: " + bundle.problem();
      return operation;
    }
    operation.ok = true;
    operation.path = bundle->folder;
    operation.count = 1;
    operation.message = format(u"Incident exported to {} ({} files, {})", bundle->folder, bundle->files,
                               formatByteSize(bundle->bytes));
    return operation;
  });
}

// Hands over the results and leaves an empty list behind, so each is delivered once.
std::vector<IncidentService::Operation> IncidentService::takeFinished() {
  std::lock_guard lock(operations_->mutex);
  return std::exchange(operations_->finished, {});
}

}  // namespace qv
