#pragma once
// What a picker shares with the tasks that read the counter catalogue for it on an executor: the
// catalogue (one task at a time talks to it), the answers waiting for the window, and the closed flag
// after which no task tells the window anything.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "metrics/provider/IMetricCatalog.h"

namespace qv {
class IMetricProvider;
class TaskExecutor;
}  // namespace qv

namespace qv::app {

enum class CatalogNotice : std::uint8_t { Objects = 1, Items = 2, Availability = 3, Choices = 4 };

struct CatalogState {
  struct ObjectItems {
    std::u16string object;
    std::vector<CatalogEntry> counters;
    std::vector<std::u16string> instances;
  };

  explicit CatalogState(std::shared_ptr<IMetricProvider> provider);

  std::mutex resultsLock;
  std::mutex catalogLock;
  const std::shared_ptr<IMetricProvider> provider;
  std::unique_ptr<IMetricCatalog> catalog;  // under catalogLock; made by the first task that needs it

  // Everything below is written by tasks and read by the window under resultsLock.
  std::vector<CatalogEntry> objects;
  bool objectsRead = false;
  std::u16string message;
  std::uint64_t itemGeneration = 0;
  std::u16string itemObject;
  std::vector<CatalogEntry> counters;
  std::vector<std::u16string> instances;
  std::vector<ProcessEntry> processes;
  std::u16string itemMessage;
  std::uint64_t availabilityGeneration = 0;
  std::vector<ObjectItems> availabilityResults;
  std::vector<ProcessEntry> availabilityProcesses;
  bool processesKnown = false;
  std::vector<ProcessEntry> choices;  // the chooser's entries; PID 0 for instances

  // Called on a worker thread, under resultsLock and only while not closed, to tell the window that
  // an answer waits; the window must set `closed` under resultsLock before it goes.
  std::function<void(CatalogNotice, std::uint64_t generation)> notify;
  std::atomic<bool> closed{false};

  // Sets `closed` so that no later answer reaches the window.
  void close();
};

// The tasks, each run once under the task name "metric catalog". An answer to an item request that
// is no longer the latest is dropped before and after reading.
void queueObjectsRead(TaskExecutor& executor, const std::shared_ptr<CatalogState>& state);
void queueItemsRead(TaskExecutor& executor, const std::shared_ptr<CatalogState>& state, std::u16string object,
                    bool process, std::uint64_t generation);
void queueAvailabilityRead(TaskExecutor& executor, const std::shared_ptr<CatalogState>& state,
                           std::vector<std::u16string> objects, bool withProcesses, std::uint64_t generation);
// The chooser's entries: the running processes, or the instances of the object whose English name is
// `object`; "_Total" first, then by lower-cased name and PID. A failure leaves a message and no entries.
void queueChoicesRead(TaskExecutor& executor, const std::shared_ptr<CatalogState>& state, bool processes,
                      std::u16string object);

}  // namespace qv::app
