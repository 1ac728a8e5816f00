#pragma once
// One open sd_journal of a journal source, with the entry under its position read into a JournalEntry.

#include <memory>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "eventlog/journal/JournalEventXml.h"

typedef struct sd_journal sd_journal;

namespace qv {

// Where a journal source reads from: the local journal, a folder, or given files.
struct JournalPlace {
  bool local = true;
  std::string folder;
  std::vector<std::string> files;
};

class JournalHandle {
 public:
  ~JournalHandle();
  JournalHandle(const JournalHandle&) = delete;
  JournalHandle& operator=(const JournalHandle&) = delete;

  static Result<std::unique_ptr<JournalHandle>> open(const JournalPlace& place);

  bool seekHead();
  bool seekTail();
  // Moves one entry on (or back); false at the end.
  bool step(bool backwards);
  // Moves to the entry of `cursor`; false when it is no longer there.
  bool seekCursor(const std::string& cursor);
  bool read(JournalEntry& entry, std::string& cursor);
  int waitDescriptor();
  // Takes in what changed since the last call (after the descriptor was readable).
  void process();

 private:
  JournalHandle() = default;
  sd_journal* journal_ = nullptr;
};

}  // namespace qv
