#pragma once
// Exports a view's table (the Record pane's fields) to a file: which rows, then where and as what
// (TSV, CSV or JSON Lines, from the chosen file type), written whole, so a failed export leaves
// no half file behind.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/views/recordpane/LineViewHost.h"
#include "jobs/export/RowTableWriter.h"

class QWidget;

namespace qv::app {

// The format a chosen file name asks for: ".csv" CSV, ".jsonl", ".ndjson" and ".json" JSON Lines,
// anything else TSV.
RowTableFormat rowTableFormatOfPath(std::u16string_view path);

class CTableExportService final : public IExportService {
 public:
  // Reports one status sentence; true marks a problem.
  using Notify = std::function<void(const std::u16string& text, bool problem)>;
  // The file to write; nothing when cancelled. Empty: the save dialog over the owner.
  using ChooseFile = std::function<std::optional<std::u16string>(const std::u16string& suggestedName)>;

  CTableExportService(QWidget* owner, Notify notify, std::function<ExportEncoding()> encoding);

  void setChooseFile(ChooseFile choose) { chooseFile_ = std::move(choose); }

  void exportTable(TableExportRequest request) override;

 private:
  std::optional<std::u16string> askFile(const std::u16string& suggestedName);

  QWidget* owner_;
  Notify notify_;
  std::function<ExportEncoding()> encoding_;
  ChooseFile chooseFile_;
};

}  // namespace qv::app
