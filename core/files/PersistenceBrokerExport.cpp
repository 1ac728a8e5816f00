// Report files handed out by the persistence broker: they honour the session's Forensic Mode and
// replace their target only once the report is complete.

#include "core/export/FileExportSink.h"
#include "core/files/PersistenceBroker.h"

namespace qv {
namespace {

class BrokerExportFile final : public PersistenceBroker::ExportFile {
 public:
  explicit BrokerExportFile(std::unique_ptr<FileExportSink> sink) : sink_(std::move(sink)) {}

  bool write(std::string_view bytes) override { return sink_ && static_cast<bool>(sink_->write(bytes)); }

  Status commit() override {
    if (!sink_) return makeError(ErrorKind::Internal, "export: already committed");
    Status committed = sink_->commit();
    sink_.reset();
    return committed;
  }

 private:
  std::unique_ptr<FileExportSink> sink_;  // its destruction removes an uncommitted temporary
};

}  // namespace

Result<std::unique_ptr<PersistenceBroker::ExportFile>> PersistenceBroker::createExportFile(
    std::u16string_view path) const {
  if (path.size() < 2 || path.front() != u'/')
    return makeError(ErrorKind::InvalidArgument, "export: not an absolute path");
  if (forensicMode_ == PersistenceMode::MemoryOnly)
    return makeError(ErrorKind::ForensicRefused, "export: memory only");
  if (forensicMode_ == PersistenceMode::RestrictedOutput && !checkForensicOutput(path))
    return makeError(ErrorKind::ForensicRefused, "export: outside the output root");
  Result<std::unique_ptr<FileExportSink>> sink = FileExportSink::create(path);
  if (!sink) return sink.error();
  return std::unique_ptr<ExportFile>(std::make_unique<BrokerExportFile>(std::move(*sink)));
}

}  // namespace qv
