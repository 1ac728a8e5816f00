#include "core/export/FileExportSink.h"

#include <algorithm>
#include <utility>

#include "core/files/AtomicFile.h"
#include "core/files/OutputRootFiles.h"
#include "core/files/StaleTemporaries.h"
#include "core/system/FileCalls.h"

namespace qv {
namespace {

constexpr std::size_t kExportWritePieceBytes = 16u << 20;

}  // namespace

Result<std::unique_ptr<FileExportSink>> FileExportSink::create(std::u16string_view target) {
  // Kept-in-memory counts as refused too: an export that vanished at commit would report a file the
  // user never gets.
  if (!mayWriteFile(target)) {
    return makeError(ErrorKind::ForensicRefused, "export: Forensic Mode");
  }
  // What an export killed half-way left beside this target goes before a new one starts.
  sweepStaleTemporaries(target);
  Result<AtomicTemp> temp = createAtomicTemp(target);
  if (!temp) return Error{temp.error().kind, temp.error().code, "export: create temp file"};
  return std::unique_ptr<FileExportSink>(
      new FileExportSink(std::u16string(target), std::move(temp->path), std::move(temp->file)));
}

FileExportSink::FileExportSink(std::u16string target, std::u16string temporary, UniqueHandle file)
    : target_(std::move(target)), temporary_(std::move(temporary)), file_(std::move(file)) {}

FileExportSink::~FileExportSink() {
  if (!finished_) abort();
}

Status FileExportSink::write(std::string_view bytes) {
  if (finished_) return makeError(ErrorKind::Internal, "export: write");
  while (!bytes.empty()) {
    const std::string_view piece = bytes.substr(0, std::min(bytes.size(), kExportWritePieceBytes));
    if (Status written = sys::writeAll(file_.get(), piece, "export: write"); !written) return written;
    bytes.remove_prefix(piece.size());
  }
  return ok();
}

Status FileExportSink::commit() {
  if (finished_) return ok();
  finished_ = true;
  const Status synced = sys::syncFile(file_.get(), "export: commit");
  file_.reset();
  if (!synced) {
    (void)sys::removeFile(temporary_, "export: commit");
    return Error{synced.error().kind, synced.error().code, "export: commit"};
  }
  // commitFileAtomic removes the temporary when the rename fails.
  if (Status moved = commitFileAtomic(temporary_, target_); !moved) {
    return Error{moved.error().kind, moved.error().code, "export: commit"};
  }
  return ok();
}

void FileExportSink::abort() {
  if (finished_) return;
  finished_ = true;
  file_.reset();
  (void)sys::removeFile(temporary_, "export: abort");
}

}  // namespace qv
