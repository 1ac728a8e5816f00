#pragma once
// The modal "File SHA-256" window: every file hashed in this window's lifetime with its SHA-256, size
// and status, the progress of running requests, and copying or exporting the results. Hashing goes on
// in the background when the window closes.

#include <cstdint>
#include <functional>
#include <vector>

#include "evidence/filehash/FileHashResult.h"

class QWidget;

namespace qv {
class FileHashService;
}

namespace qv::app {

struct FileHashResultsContext {
  FileHashService* service = nullptr;
  std::uint64_t batchId = 0;  // its rows are selected at opening; 0 for none
  std::function<void(QWidget* owner, const std::vector<FileHashResult>& results)> exportResults;
};

void showFileHashDialog(QWidget* owner, const FileHashResultsContext& context);

}  // namespace qv::app
