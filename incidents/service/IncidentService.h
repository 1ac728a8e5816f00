#pragma once
// Turns fired alerts into incidents: a firing joins the open incident of its alert within the alert's
// cooldown and one hour of that incident's first trigger, else starts a new incident whose capture runs
// in slices on the task executor. Also runs the history operations (clear, remove, export) in the
// background and resumes, at start, the captures a previous run left unfinished. Window thread only,
// except the captures' slices and the operations' tasks.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "alerts/activation/ActivationLease.h"
#include "alerts/activation/ActivationStatus.h"
#include "alerts/definitions/AlertDefinition.h"
#include "alerts/engine/AlertEvent.h"
#include "incidents/capture/CaptureEnvironment.h"
#include "incidents/capture/CaptureFile.h"
#include "incidents/capture/OccurrenceCapture.h"

namespace qv {

class TaskExecutor;

class IncidentService {
 public:
  static constexpr std::size_t kMaxCollectingCaptures = 8;
  static constexpr std::int64_t kJoinWindowTicks = 36'000'000'000;  // one hour

  struct Operation {
    enum class Kind : std::uint8_t { exportIncident = 0, remove = 1, clear = 2 };
    std::uint64_t number = 0;
    Kind kind = Kind::exportIncident;
    bool ok = false;
    std::u16string message;
    std::u16string path;
    std::uint64_t count = 0;
  };
  using Clock = std::function<std::int64_t()>;
  // Given when the alert takes part in conditional monitoring or names onFire targets: why it is active
  // now, each decision flagged when it is more than the alert's base activation, and what starts its
  // onFire targets for the new incident's id.
  struct ActivationDecision {
    bool flagged = false;
    ActivationReason reason;
  };
  struct ActivationHook {
    std::vector<ActivationDecision> decisions;
    bool namesOnFire = false;
    std::function<std::vector<ActivationLease>(const std::u16string& occurrenceId)> fire;
  };

  // Without an executor, operations run inline and captures wait for runDue.
  IncidentService(CaptureEnvironment environment, TaskExecutor* executor, Clock clock,
                  std::function<void()> resultCallback);
  ~IncidentService();
  IncidentService(const IncidentService&) = delete;
  IncidentService& operator=(const IncidentService&) = delete;

  // The id of the incident started or joined; empty when none is kept. `started` is set for a new one.
  std::u16string onAlert(const AlertDefinition& definition, const AlertEvent& event,
                         std::optional<CaptureFile> captureFile, std::uint64_t historyRecord, bool* started,
                         const ActivationHook* activation = nullptr);
  std::size_t resumeUnfinished(std::vector<OccurrenceSummary>* resumed);

  // Operation numbers; 0 when refused.
  std::uint64_t clear(bool keepPinned);
  std::uint64_t remove(std::vector<std::u16string> ids);
  std::uint64_t exportOccurrence(std::u16string id, std::u16string destination, std::u16string producer,
                                 std::u16string folderName);
  std::vector<Operation> takeFinished();

  // Without an executor: one step of every capture due at `now`; gives whether any still runs.
  bool runDue(std::int64_t now);
  void shutdown();

 private:
  struct Runner {
    std::shared_ptr<OccurrenceCapture> capture;
    std::atomic<bool> finished{false};
    std::int64_t due = 0;
  };
  struct OpenIncident {
    std::u16string id;
    std::uint32_t version = 0;
    std::int64_t firstTrigger = 0;
    std::int64_t lastMatch = 0;
    std::uint32_t cooldownMs = 0;
    std::shared_ptr<OccurrenceCapture> capture;
  };
  struct Operations {
    std::mutex mutex;
    std::uint64_t next = 1;
    std::vector<Operation> finished;
    std::function<void()> callback;
  };

  bool usable() const;
  // Keeps why the alert ran and starts its onFire targets for the new incident.
  static void recordActivation(AlertOccurrence& occurrence, const ActivationHook& hook, std::int64_t now);
  void startRunner(std::shared_ptr<OccurrenceCapture> capture);
  static void schedule(const std::shared_ptr<Runner>& runner, TaskExecutor* executor, const Clock& clock,
                       std::int64_t due);
  void pruneOpenIncidents(std::int64_t now);
  std::uint64_t run(Operation::Kind kind, std::function<Operation()> work);

  CaptureEnvironment environment_;
  TaskExecutor* executor_;
  Clock clock_;
  std::shared_ptr<Operations> operations_;
  bool closing_ = false;
  std::map<std::uint32_t, OpenIncident> open_;
  std::vector<std::shared_ptr<Runner>> runners_;
};

}  // namespace qv
