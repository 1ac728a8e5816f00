#pragma once
// The job history of the data folder as the parts that report whether the jobs are kept read it.

namespace qv {
class JobHistoryStore;
}  // namespace qv

namespace qv::app {

class IJobHistory {
 public:
  virtual ~IJobHistory() = default;
  // Null where none is kept (safe or Forensic Mode, a linked window, before the start).
  virtual JobHistoryStore* jobHistory() const = 0;
};

}  // namespace qv::app
