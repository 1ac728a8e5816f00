#pragma once
// The line index of each document as an entry of the job list: while a document's head index is wanted
// and not complete, the document has one running "Build line index" job whose progress follows the head
// index; the job completes with the head index. Runs on the window thread after a document's change
// notification, with the window's job list.

#include <cstdint>
#include <map>
#include <string_view>

#include "documents/index/LineIndexState.h"
#include "jobs/joblist/JobList.h"

namespace qv {

class DocumentSession;

class IndexJobs {
 public:
  static constexpr std::u16string_view kTitle = u"Build line index";
  static constexpr std::u16string_view kClosedOutcome = u"file closed";

  // Shows the document's head index in the job list; true when the list changed.
  bool onIndexJobProgress(JobList& jobs, const DocumentSession& session, std::int64_t now);
  // The same from the index state of the document with that id and path.
  bool report(JobList& jobs, std::uint32_t documentId, std::u16string_view path, const LineIndexState& state,
              std::int64_t now);
  // A closed document's index stops with it: its running job ends as cancelled. True when one ended.
  bool documentClosed(JobList& jobs, std::uint32_t documentId, std::int64_t now);

  // The job of the document's line index, 0 when none runs.
  std::uint64_t jobOf(std::uint32_t documentId) const;

 private:
  // Document id to job id, while the job runs.
  std::map<std::uint32_t, std::uint64_t> jobIds_;
};

}  // namespace qv
