#pragma once
// A file discovery running on a worker, and the pending call that answers it: the job walks and probes
// in slices under its mutex; the poll writes the answer from what the job holds.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ai/discovery/InvestigationDiscovery.h"
#include "formats/probe/SourceProbe.h"
#include "mcp/env/InvestigationEnvironment.h"
#include "mcp/pending/PendingTool.h"

namespace qv::mcp::detail {

struct DiscoveryJob {
  static constexpr std::size_t kMaxProbed = 100;
  static constexpr std::size_t kProbesPerSlice = 8;

  struct Probe {
    std::u16string formatId;
    std::u16string formatName;
    bool binary = false;
    bool unreadable = false;
  };

  explicit DiscoveryJob(DiscoveryRequest request) : discovery(std::move(request)) {}

  // One slice on the worker; true to run again.
  bool run();

  std::mutex mutex;
  InvestigationDiscovery discovery;
  std::vector<Probe> probes;
  bool probe = true;
  bool done = false;
  std::atomic<bool> cancelRequested{false};
  ProbeOptions probeOptions;
  std::function<void()> wake;
};

class PendingDiscovery final : public PendingTool {
 public:
  static constexpr std::uint32_t kDeadlineMs = 10'000;

  PendingDiscovery(InvestigationEnvironment environment, std::shared_ptr<DiscoveryJob> job,
                   std::u16string rootId, std::u16string root);

  std::optional<ToolOutcome> poll(Workspace* workspace, bool deadlinePassed) override;
  void cancel() override { job_->cancelRequested.exchange(true); }

 private:
  std::string writeAnswer(const Workspace* workspace, bool notDone) const;

  InvestigationEnvironment environment_;
  std::shared_ptr<DiscoveryJob> job_;
  std::u16string rootId_;
  std::u16string root_;
};

}  // namespace qv::mcp::detail
