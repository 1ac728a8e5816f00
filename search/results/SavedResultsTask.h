#pragma once
// One save or open of a saved results file: the state the two file steps share between slices on the
// executor's worker, and the outcome the window thread takes once `done` is set. The search service's
// results task holds one of these and adds its job entry and number around it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/system/UniqueHandle.h"
#include "search/results/SavedResultsRecords.h"
#include "search/results/TextRedactor.h"
#include "search/scan/Storage.h"
#include "search/scan/Stored.h"
#include "search/sequence/SequenceRow.h"

namespace qv {

struct SavedResultsOutcome {
  bool ok = false;
  bool cancelled = false;
  std::u16string message;
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
};

class SavedResultsTask {
 public:
  // A save of `rows` (and `sequenceRows`) with `header` to `path`, through `path` + ".tmp".
  static std::shared_ptr<SavedResultsTask> forSave(std::u16string path, SavedResultsHeader header,
                                                   std::shared_ptr<Storage> storage,
                                                   std::vector<scan::Stored> rows,
                                                   std::vector<SequenceRow> sequenceRows);
  static std::shared_ptr<SavedResultsTask> forOpen(std::u16string path);

  SavedResultsTask() = default;
  SavedResultsTask(const SavedResultsTask&) = delete;
  SavedResultsTask& operator=(const SavedResultsTask&) = delete;
  // Closes the file and deletes the temporary file of a save that was not put in place.
  ~SavedResultsTask();

  // One run on the worker: ends a cancelled task, else one slice of writing or reading. True to run again.
  bool step();
  // Ends the task once; always false (the task does not run again).
  bool finish(bool ok, bool cancelled, std::u16string message);
  SavedResultsOutcome outcome() const;

  bool opening = false;
  std::u16string path;
  std::u16string temporaryPath;
  std::shared_ptr<std::atomic<bool>> cancelFlag = std::make_shared<std::atomic<bool>>(false);
  std::function<void()> notifier;
  UniqueHandle file;
  bool committed = false;
  std::uint64_t bytes = 0;
  SavedResultsHeader header;

  // Saving.
  std::shared_ptr<Storage> storage;
  std::vector<scan::Stored> rows;
  std::vector<SequenceRow> sequenceRows;
  std::shared_ptr<ILineRedactor> redactor;
  std::atomic<std::uint64_t> nextRow{0};  // read by the window thread for the job's progress
  std::uint64_t nextSequence = 0;
  bool headerWritten = false;
  std::string output;
  std::atomic<double> progress{0.0};

  // Opening.
  std::string input;
  bool headerRead = false;
  bool atEnd = false;
  std::vector<SavedResult> results;
  std::vector<SavedSequence> sequences;
  std::uint64_t nextSourceCheck = 0;
  std::uint64_t changedSources = 0;

  std::atomic<bool> done{false};

 private:
  void removeTemporary();
  bool finishAfterException(std::u16string_view what);

  mutable std::mutex lock_;
  SavedResultsOutcome outcome_;
};

// The two file steps; each runs only on the executor's worker and returns true to be run again.
bool writeSavedResults(SavedResultsTask& task);
bool readSavedResults(SavedResultsTask& task);

}  // namespace qv
