/*
 * Sorts dropped paths into files to open and one folder to show, and words the note for files
 * beyond the cap.
 */
#include "app/drop/DroppedPaths.h"

#include "core/base/Format.h"

namespace qv::app {

DroppedPaths sortDroppedPaths(const std::vector<std::u16string>& paths,
                              const std::function<bool(std::u16string_view)>& isFolder) {
  DroppedPaths dropped;
  for (const std::u16string& path : paths) {
    if (isFolder(path)) {
      if (dropped.folder.empty()) dropped.folder = path;
      continue;
    }
    // Counted before the cap: 70 files give 64 entries and a fileCount of 70, which
    // droppedFilesCapNote() reports.
    ++dropped.fileCount;
    if (dropped.files.size() < kMaxDroppedFiles) dropped.files.push_back(path);
  }
  return dropped;
}

std::u16string droppedFilesCapNote(const DroppedPaths& dropped) {
  if (dropped.fileCount <= kMaxDroppedFiles) return {};
  return format(u"Opened the first {} of {} files (at most {} at a time).", kMaxDroppedFiles,
                dropped.fileCount, kMaxDroppedFiles);
}

}  // namespace qv::app
