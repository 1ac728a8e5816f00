#pragma once
// What the workspace's find and count jobs run: a scan of one document for the view's query. The
// finder that makes scans belongs to search; the workspace only runs them in slices on its second
// executor, so it takes the finder through this interface.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "workspace/viewstate/ViewTransferDescriptor.h"

namespace qv {

class DocumentSession;

enum class SearchDirection : std::uint8_t { Forward = 0, Backward = 1 };

struct FindMatch {
  std::uint64_t start = 0;  // byte offsets in the document
  std::uint64_t length = 0;

  friend bool operator==(const FindMatch&, const FindMatch&) = default;
};

// One scan, made on the window thread and then run on a worker only: it reads the document through a
// reader of its own.
class IFindScan {
 public:
  virtual ~IFindScan() = default;
  // Scans on for at most `maxBytes` bytes or until `maxMatches` new matches; false when it is over.
  virtual bool step(std::uint64_t maxBytes, std::size_t maxMatches) = 0;
  // Bytes scanned over the bytes of the range, 0 to 1.
  virtual double progress() const = 0;
  // The matches found by the last step, in the order met; a find stops at its first.
  virtual std::vector<FindMatch> takeMatches() = 0;
  // Why the scan ended early (the file could no longer be read); empty when it did not.
  virtual std::u16string failure() const = 0;
};

// A scan, or why none could be made.
struct FindStart {
  std::unique_ptr<IFindScan> scan;
  std::u16string refusal;   // the finder's message for an invalid query
  bool unreadable = false;  // the file cannot be read for searching
};

class IViewFinder {
 public:
  virtual ~IViewFinder() = default;
  // From `start` in `direction` (wrapping when the query says so) to the first match.
  virtual FindStart startFind(DocumentSession& document, const FindSettings& query, SearchDirection direction,
                              std::uint64_t start) = 0;
  // Every match of the whole document.
  virtual FindStart startCount(DocumentSession& document, const FindSettings& query) = 0;
};

}  // namespace qv
