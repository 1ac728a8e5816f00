#pragma once
// What the workspace's find and count jobs run: a scan of one document for the view's query. The
// finder that makes scans sits on the line finder of search; the workspace only runs them in slices on
// its second executor, so it takes the finder through this interface.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "search/matchers/SearchQuery.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv {

class DocumentSession;

struct FindMatch {
  std::uint64_t start = 0;  // byte offsets in the document
  std::uint64_t length = 0;

  std::uint64_t end() const { return start + length; }
  friend bool operator==(const FindMatch&, const FindMatch&) = default;
};

// One scan, made on the window thread and then run on a worker only: it reads the document through a
// source of its own, which it closes when it is destroyed.
class IFindScan {
 public:
  virtual ~IFindScan() = default;
  // Scans on for about `maxBytes` bytes, or until `maxMatches` matches (a find stops at its first);
  // false when it is over. Setting `cancel` ends a step within its budget.
  virtual bool step(std::uint64_t maxBytes, std::size_t maxMatches, const std::atomic<bool>* cancel) = 0;
  // The part of the range scanned, 0 to 1.
  virtual double progress() const = 0;
  // The matches found since the last call, in the order met.
  virtual std::vector<FindMatch> takeMatches() = 0;
  // The match was found after passing an end of the data.
  virtual bool wrapped() const = 0;
  // Why the scan failed; empty when it did not.
  virtual std::u16string failure() const = 0;
  // After a step that wants to run again: the pause before the next (0: at once), which is not 0 while
  // a read waits for a busy source.
  virtual std::int64_t retryAfterMs() const = 0;
  // ... and whether that pause waits for an archive reader to become free.
  virtual bool waitingForReader() const = 0;
};

// A scan, or why none could be made.
struct FindStart {
  std::unique_ptr<IFindScan> scan;
  std::u16string refusal;   // the finder's message for a query it cannot search for
  bool unreadable = false;  // the file cannot be read for searching
};

class IViewFinder {
 public:
  virtual ~IViewFinder() = default;
  // From `start` in `direction` (wrapping when the query says so) to the first match.
  virtual FindStart startFind(DocumentSession& document, const FindSettings& query, SearchDirection direction,
                              std::uint64_t start) = 0;
  // Every match in the document's known data, without wrapping; no scan and no refusal when there is
  // nothing to count.
  virtual FindStart startCount(DocumentSession& document, const FindSettings& query) = 0;
};

}  // namespace qv
