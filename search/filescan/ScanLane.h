#pragma once
// A thread's own context for one part of a search scanned beside others (a slice of a file, a file of
// a folder): its own matcher, excerpt pool, counters and tally. What a part found is merged into the
// job's context only when the part ended cleanly, in the order the one-thread scan would have met it.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "search/scan/Scan.h"
#include "sources/file/ByteSource.h"

namespace qv::scan {

struct ScanLane {
  ScanContext context;
  ScanOutcome outcome = ScanOutcome::more;

  // Whether the job's search can be scanned in parts: a simple query, whose matcher each lane makes for
  // itself. A predicate, an analysis or a sequence step keeps state that one thread at a time may touch.
  static bool searchAllows(const ScanContext& job);
  // A lane for the job's search; none when its matcher cannot be made.
  static std::unique_ptr<ScanLane> like(const ScanContext& job);
  // The job's query, window, stop flag and prefilter choice, without a matcher of its own.
  void configure(const ScanContext& job);

  // Empties the lane for a part; it may store as many hits as the job has slots left now.
  void begin(std::uint64_t resultAllowance);
  // The part ended at its end with no line over the regular-expression limit: merging it gives what the
  // one-thread scan gives. Otherwise the job's thread scans the part again.
  bool clean() const;
  // Adds the part's counters, tally, hits (their excerpts moved to the job's pool) and dropped flag. A part
  // scanned before its source had an index gets `source` for its hits; one that numbered its lines from
  // its own start adds `lineBase` to their numbers (none: the lines before it are not known).
  void mergeInto(ScanContext& job, std::int32_t source = -1, std::optional<std::uint64_t> lineBase = 0) const;
};

// Another reader of a source that may be read from several threads at once.
class BorrowedSource final : public ByteSource {
 public:
  explicit BorrowedSource(ByteSource& source) : source_(source) {}
  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    return source_.readAt(offset, buffer);
  }
  bool readsConcurrently() const override { return source_.readsConcurrently(); }

 private:
  ByteSource& source_;
};

}  // namespace qv::scan
