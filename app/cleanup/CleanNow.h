#pragma once
// Removing the temporary items the program made and nothing uses now: evidence copies, files of
// interrupted saves and start requests of linked windows that never started. Clean Now runs it on the
// background executor and hands its text to the window.

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/system/InterruptedSaves.h"

namespace qv::app {

// The evidence copies' folder among the data paths (dataFilePath).
inline constexpr int kEvidenceCopyFolderIndex = 11;

struct CleanupPlaces {
  std::u16string dataFolder;
  std::u16string evidenceFolder;
  std::u16string runtimeFolder;          // linked start requests; empty to leave them
  std::int64_t evidenceMinAgeTicks = 0;  // negative: leave evidence copies
  // Temporaries of atomic writes anywhere in the data folder whose writer ended; 0 removes them at any age.
  std::int64_t interruptedSaveMinAgeTicks = kInterruptedSaveMinAgeTicks;
  std::vector<std::u16string> pathsInUse;
};

// What Clean Now and the start-up share with the window: the text, under its lock.
struct CleanupOutcome {
  std::mutex lock;
  std::u16string text;
};

// The minimum age of evidence copies for `cleanup.evidenceCopies` (start, day, week, manual).
std::int64_t evidenceCopyMinAge(std::uint8_t choice);

TemporaryItemsOutcome cleanTemporaryItems(const CleanupPlaces& places, std::int64_t nowTicks);

// "Clean Now: removed 2 temporary items (3 KB); 1 in use kept." or "Clean Now: no temporary file to remove."
std::u16string cleanNowText(const TemporaryItemsOutcome& outcome);

// The body of the "clean now" task: removes, writes the text to the application log, keeps it in
// `outcome` under its lock, then tells the window (`tellWindow`).
void runCleanNow(const CleanupPlaces& places, CleanupOutcome& outcome,
                 const std::function<void()>& tellWindow);

}  // namespace qv::app
