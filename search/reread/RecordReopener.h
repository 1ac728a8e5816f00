#pragma once
// The refine scan's way back to an earlier session's sources on disk: each is opened again through
// the reread of result records, so that only the file that was searched is read.

#include <atomic>
#include <memory>
#include <vector>

#include "formats/probe/SourceProbe.h"
#include "search/refine/RefineScan.h"
#include "search/scan/FileAccessFilter.h"
#include "search/scan/SourceRecord.h"

namespace qv {

class RecordReopener final : public scan::IRefineReopener {
 public:
  // `cancel` stops the decoding of an archive entry; it is shared because the reopened stream keeps it.
  // With `accessFilter`, a source whose file it refuses is not opened.
  RecordReopener(std::vector<SourceRecord> sources, ProbeOptions options,
                 std::shared_ptr<const std::atomic<bool>> cancel = {},
                 std::shared_ptr<const FileAccessFilter> accessFilter = {});

  // {file changed, "searched record: not the file searched any more"} when the source is not the one
  // searched; `wait` is set while its archive is still being read from a network share.
  Result<scan::RefineReader> reopen(std::size_t sourceIndex, const std::atomic<bool>* stop,
                                    bool& wait) override;

 private:
  std::vector<SourceRecord> sources_;
  ProbeOptions options_;
  std::shared_ptr<const std::atomic<bool>> cancel_;
  std::shared_ptr<const FileAccessFilter> accessFilter_;
};

}  // namespace qv
