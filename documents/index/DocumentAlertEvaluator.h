#pragma once
// The live alert evaluator of a document as the document's job sees it. The conditions, their matchers
// and the matches belong to the search library, which sits above this one; the job only asks it to get
// ready for the present moment and then to evaluate one slice of new lines through the job's readers.
// Used by one step at a time, on the job's worker.

#include <cstdint>
#include <optional>

#include "documents/index/DocumentJob.h"

namespace qv {

class DocumentAlertEvaluator {
 public:
  virtual ~DocumentAlertEvaluator() = default;

  // Resolves the time windows that are relative to "now" against `localNow` (local wall-clock ticks),
  // so that a condition on the last minutes means the minutes before this slice, not before the build.
  virtual void prepare(std::int64_t localNow) = 0;
  // Evaluates the complete lines from `input.from` on, as the job's alert slice does, and answers where
  // it stopped, or none when it could not read the first line.
  virtual std::optional<std::uint64_t> evaluateSlice(const DocumentJob::AlertSliceInput& input) = 0;
  // Keeps the matches of the last slice for the alert engine, or drops them when the job discarded the
  // slice; answers whether any were kept. Called under the job's mutex.
  virtual bool commitSlice(bool kept) = 0;
};

}  // namespace qv
