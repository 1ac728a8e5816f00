/*
 * Reads the counter catalogue in executor tasks and leaves the answers in a state shared with the
 * window. Each queue function posts a lambda that owns a share of that state, so it outlives a
 * picker that closes while a task waits. A read does its catalogue calls under catalogLock, lets
 * go of it, then stores the answer and sends the notice under resultsLock. The two locks are never
 * held together, so a slow catalogue call does not hold up a window that wants the results.
 */
#include "app/metricspicker/CatalogState.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/tasks/TaskExecutor.h"
#include "core/text/find/CaseText.h"
#include "metrics/provider/IMetricProvider.h"

namespace qv::app {
namespace {

constexpr char kCatalogTaskName[] = "metric catalog";
constexpr char16_t kUnreadable[] = u"The counters of this computer could not be read.";

// The catalogue, made on first use; the caller holds catalogLock.
IMetricCatalog* catalogOf(CatalogState& state) {
  // Without a provider the catalogue stays null, and the readers treat that as a failed read.
  if (!state.catalog && state.provider) state.catalog = state.provider->createCatalog();
  return state.catalog.get();
}

// The caller holds resultsLock.
void tellWindow(CatalogState& state, CatalogNotice notice, std::uint64_t generation) {
  // Checking the flag and calling notify happen under the lock that close() takes, so the window
  // can't go between the two. The callback must not lock resultsLock itself, as a std::mutex can't
  // be locked twice by one thread.
  if (!state.closed.load() && state.notify) state.notify(notice, generation);
}

void readObjects(CatalogState& state) {
  // Starts out as an error, so a missing catalogue takes the same path as a failed read.
  Result<std::vector<CatalogEntry>> objects = makeError(ErrorKind::Unsupported, "metric catalogue");
  {
    std::lock_guard catalogLock(state.catalogLock);
    if (IMetricCatalog* catalog = catalogOf(state)) objects = catalog->objects();
  }
  std::lock_guard lock(state.resultsLock);
  state.objectsRead = objects.hasValue();
  state.message = objects ? std::u16string() : std::u16string(kUnreadable);
  // After a failure the objects of an earlier read stay in place; objectsRead and the message tell
  // that the latest read failed.
  if (objects) state.objects = std::move(*objects);
  tellWindow(state, CatalogNotice::Objects, 0);
}

void readItems(CatalogState& state, const std::u16string& object, bool process, std::uint64_t generation) {
  {
    std::lock_guard lock(state.resultsLock);
    // Spares the catalogue calls when a newer request has come in: a task with generation 4 stops
    // here once itemGeneration is 5.
    if (generation != state.itemGeneration) return;
  }
  std::vector<CatalogEntry> counters;
  std::vector<std::u16string> instances;
  std::vector<ProcessEntry> processes;
  bool read = false;
  {
    std::lock_guard catalogLock(state.catalogLock);
    if (IMetricCatalog* catalog = catalogOf(state)) {
      read = catalog->items(object, counters, instances).hasValue();
      // The process list is asked for only after the items were read. If it fails, the counters
      // and instances already read are still stored, together with the message.
      if (read && process) {
        auto listed = catalog->listProcesses();
        read = listed.hasValue();
        if (listed) processes = std::move(*listed);
      }
    }
  }
  std::lock_guard lock(state.resultsLock);
  // Checked again because the request may have become outdated during the read, when resultsLock
  // was free. The check and the stores share one lock, so an old answer can't overwrite a newer
  // one.
  if (generation != state.itemGeneration) return;
  state.itemObject = object;
  state.counters = std::move(counters);
  state.instances = std::move(instances);
  state.processes = std::move(processes);
  state.itemMessage = read ? std::u16string() : u"The counters of " + object + u" could not be read.";
  tellWindow(state, CatalogNotice::Items, generation);
}

// Reads all the objects under one hold of catalogLock, so other catalogue tasks wait until the
// whole list is done. The generation is not compared here, only passed on with the notice.
void readAvailability(CatalogState& state, const std::vector<std::u16string>& objects, bool withProcesses,
                      std::uint64_t generation) {
  std::vector<CatalogState::ObjectItems> answers;
  std::optional<std::vector<ProcessEntry>> processes;
  {
    std::lock_guard catalogLock(state.catalogLock);
    if (IMetricCatalog* catalog = catalogOf(state)) {
      for (const std::u16string& object : objects) {
        CatalogState::ObjectItems answer{object, {}, {}};
        // An object that cannot be read gives no answer: its metrics stay "checking".
        if (catalog->items(object, answer.counters, answer.instances)) answers.push_back(std::move(answer));
      }
      if (withProcesses)
        if (auto listed = catalog->listProcesses()) processes = std::move(*listed);
    }
  }
  std::lock_guard lock(state.resultsLock);
  // Appended, not replaced, so answers from several tasks can wait here together.
  for (CatalogState::ObjectItems& answer : answers) state.availabilityResults.push_back(std::move(answer));
  // A failed process list leaves the earlier list and processesKnown untouched, so "not known" is
  // not mistaken for "no processes".
  if (processes) {
    state.availabilityProcesses = std::move(*processes);
    state.processesKnown = true;
  }
  tellWindow(state, CatalogNotice::Availability, generation);
}

// The caller holds catalogLock. The entries, or the message that says why there are none.
std::u16string readChoiceEntries(IMetricCatalog* catalog, bool processes, const std::u16string& object,
                                 std::vector<ProcessEntry>& entries) {
  if (catalog == nullptr) return kUnreadable;
  if (processes) {
    auto listed = catalog->listProcesses();
    if (!listed) return u"The running processes could not be read.";
    entries = std::move(*listed);
    return {};
  }
  auto objects = catalog->objects();
  if (!objects) return kUnreadable;
  // The object is searched by its English name, but items() is then called with the name this
  // system uses, so the lookup works in any display language.
  const auto found = std::find_if(objects->begin(), objects->end(),
                                  [&](const CatalogEntry& entry) { return entry.englishName == object; });
  if (found == objects->end()) return u"This computer has no " + object + u" counters.";
  std::vector<CatalogEntry> counters;
  std::vector<std::u16string> instances;
  if (!catalog->items(found->name, counters, instances))
    return u"The instances of " + found->name + u" could not be read.";
  // Instances have no process of their own here, so they get PID 0. An empty list with an empty
  // message is a successful read that found nothing.
  for (std::u16string& instance : instances) entries.push_back(ProcessEntry{std::move(instance), 0});
  return {};
}

void readChoices(CatalogState& state, bool processes, const std::u16string& object) {
  std::vector<ProcessEntry> entries;
  std::u16string message;
  {
    std::lock_guard catalogLock(state.catalogLock);
    message = readChoiceEntries(catalogOf(state), processes, object, entries);
  }
  // Sorted outside both locks: the window waits for neither.
  std::vector<std::pair<std::u16string, std::size_t>> order;
  order.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) order.emplace_back(toLowerCopy(entries[i].name), i);
  std::sort(order.begin(), order.end(), [&](const auto& a, const auto& b) {
    const bool aTotal = entries[a.second].name == u"_Total";
    const bool bTotal = entries[b.second].name == u"_Total";
    // Needs its own rule: by character order a name that starts with a digit would come before
    // "_Total". After that, "app" with PID 4 precedes "App" with PID 9, as their lower-cased names
    // are equal.
    if (aTotal != bTotal) return aTotal;
    if (a.first != b.first) return a.first < b.first;
    return entries[a.second].pid < entries[b.second].pid;
  });
  std::vector<ProcessEntry> sorted;
  sorted.reserve(entries.size());
  for (const auto& [lower, index] : order) sorted.push_back(std::move(entries[index]));
  std::lock_guard lock(state.resultsLock);
  // Replaces the old choices even after a failure, which leaves them empty. The message field is
  // shared with readObjects(), so the later of the two reads decides its text.
  state.choices = std::move(sorted);
  state.message = std::move(message);
  tellWindow(state, CatalogNotice::Choices, 0);
}

}  // namespace

CatalogState::CatalogState(std::shared_ptr<IMetricProvider> metricProvider)
    : provider(std::move(metricProvider)) {}

// Waits for a notice in progress to finish; once it returns, no further one is sent. Tasks already
// queued still run and store their answers. It must not be called from within notify, which runs
// under the same lock.
void CatalogState::close() {
  std::lock_guard lock(resultsLock);
  closed.store(true);
}

void queueObjectsRead(TaskExecutor& executor, const std::shared_ptr<CatalogState>& state) {
  executor.post(
      [state] {
        readObjects(*state);
        return false;
      },
      kCatalogTaskName);
}

void queueItemsRead(TaskExecutor& executor, const std::shared_ptr<CatalogState>& state, std::u16string object,
                    bool process, std::uint64_t generation) {
  // The object name is moved into the lambda, since the task may run long after this call has
  // returned.
  executor.post(
      [state, object = std::move(object), process, generation] {
        readItems(*state, object, process, generation);
        return false;
      },
      kCatalogTaskName);
}

void queueAvailabilityRead(TaskExecutor& executor, const std::shared_ptr<CatalogState>& state,
                           std::vector<std::u16string> objects, bool withProcesses,
                           std::uint64_t generation) {
  executor.post(
      [state, objects = std::move(objects), withProcesses, generation] {
        readAvailability(*state, objects, withProcesses, generation);
        return false;
      },
      kCatalogTaskName);
}

void queueChoicesRead(TaskExecutor& executor, const std::shared_ptr<CatalogState>& state, bool processes,
                      std::u16string object) {
  executor.post(
      [state, processes, object = std::move(object)] {
        readChoices(*state, processes, object);
        return false;
      },
      kCatalogTaskName);
}

}  // namespace qv::app
