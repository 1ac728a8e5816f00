#pragma once
// What records the changes of the job list (the job history store). Both calls run on the window thread
// and must return quickly: the store only queues what it is given.

namespace qv {

class JobList;
struct Job;

class JobJournal {
 public:
  virtual ~JobJournal() = default;
  // A job was added or changed.
  virtual void record(const JobList& list, const Job& job) = 0;
  // Jobs were removed; the journal may rewrite its file. `force` comes from clearing the finished jobs,
  // whose removal the file should follow; the limits pass false.
  virtual void maybeCompact(const JobList& list, bool force) = 0;
};

}  // namespace qv
