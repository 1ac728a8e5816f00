#pragma once
// An export file that exists under its name only once complete: the bytes go to a temporary of this
// process's own beside the target, and commit puts it in the target's place in one rename. A sink
// dropped before commit (a cancelled or failed export) removes its temporary and leaves the target as
// it was.

#include <memory>
#include <string>
#include <string_view>

#include "core/base/Result.h"
#include "core/export/ExportSink.h"
#include "core/system/UniqueHandle.h"

namespace qv {

class FileExportSink final : public ExportSink {
 public:
  // Fails with "export: Forensic Mode" where the session may not write `target`, and with "export:
  // create temp file" when the temporary cannot be made.
  static Result<std::unique_ptr<FileExportSink>> create(std::u16string_view target);

  FileExportSink(const FileExportSink&) = delete;
  FileExportSink& operator=(const FileExportSink&) = delete;
  ~FileExportSink() override;

  // Pieces of at most 16 MiB per system write; "export: write" on failure.
  Status write(std::string_view bytes) override;
  // Flushes and replaces the target ("export: commit" on failure, the temporary then removed). A
  // finished sink succeeds without touching any file.
  Status commit();
  // Removes the temporary; the target is never touched.
  void abort();

  const std::u16string& target() const { return target_; }
  const std::u16string& temporary() const { return temporary_; }

 private:
  FileExportSink(std::u16string target, std::u16string temporary, UniqueHandle file);

  std::u16string target_;
  std::u16string temporary_;
  UniqueHandle file_;
  bool finished_ = false;
};

}  // namespace qv
