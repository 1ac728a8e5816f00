/*
 * Takes a table export from request to finished file in one blocking call: it checks that there
 * are rows and that the session may save, asks for the rows and then for the path, builds the
 * table and writes it. Refusals, failures and success go to notify_, while a cancelled question
 * ends the call silently. The format is read from the path's suffix and not from the dialog's
 * filter, so the default suffix the dialog adds is what carries the chosen type to the writer.
 */
#include "app/tableexport/CTableExportService.h"

#include <QFileDialog>

#include "core/base/Error.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "jobs/export/FileExportSink.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/FileChooser.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::app {
namespace {

constexpr int kExportSelected = 1001;
constexpr int kExportAll = 1002;

// `suffix` must be given in lower case, because only the letters A to Z of `text` are folded.
// "Report.CSV" matches u".csv", but a suffix of u".CSV" would match nothing.
bool endsWithIgnoreCase(std::u16string_view text, std::u16string_view suffix) {
  if (text.size() < suffix.size()) return false;
  const std::u16string_view tail = text.substr(text.size() - suffix.size());
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    char16_t c = tail[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

std::u16string fileNameOf(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u'/');
  return std::u16string(slash == std::u16string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

RowTableFormat rowTableFormatOfPath(std::u16string_view path) {
  if (endsWithIgnoreCase(path, u".csv")) return RowTableFormat::Csv;
  if (endsWithIgnoreCase(path, u".jsonl") || endsWithIgnoreCase(path, u".ndjson") ||
      endsWithIgnoreCase(path, u".json"))
    return RowTableFormat::JsonLines;
  // A name such as "notes.txt", or one with no suffix, ends up here and is written tab-separated.
  return RowTableFormat::Tsv;
}

CTableExportService::CTableExportService(QWidget* owner, Notify notify,
                                         std::function<ExportEncoding()> encoding)
    : owner_(owner), notify_(std::move(notify)), encoding_(std::move(encoding)) {}

std::optional<std::u16string> CTableExportService::askFile(const std::u16string& suggestedName) {
  // A chooser that was set replaces the whole dialog, including its preparation below.
  if (chooseFile_) return chooseFile_(suggestedName);
  QFileDialog dialog(owner_, QStringLiteral("Export"));
  if (!ui::prepareFileDialog(owner_, dialog)) return std::nullopt;
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  const QStringList filters = {ui::nameFilterOf(u"Tab-separated values", u"*.tsv"),
                               ui::nameFilterOf(u"Comma-separated values", u"*.csv"),
                               ui::nameFilterOf(u"JSON Lines", u"*.jsonl")};
  dialog.setNameFilters(filters);
  dialog.setDefaultSuffix(QStringLiteral("tsv"));
  // The suffix follows the chosen type, so a name typed without one gets the type's.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString& filter) {
    // Kept in the order of `filters`, since the index found there is used here; a new type needs
    // an entry in both lists.
    static const char* const kSuffixes[] = {"tsv", "csv", "jsonl"};
    const qsizetype index = filters.indexOf(filter);
    if (index >= 0) dialog.setDefaultSuffix(QString::fromLatin1(kSuffixes[index]));
  });
  dialog.selectFile(ui::toQString(suggestedName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ui::fromQString(dialog.selectedFiles().front());
}

void CTableExportService::exportTable(TableExportRequest request) {
  if (!request.makeTable) return;
  if (request.rowCount == 0) {
    notify_(format(u"There are no {} to export.", request.name), true);
    return;
  }
  if (forensicSession().active && forensicSession().mode == PersistenceMode::MemoryOnly) {
    notify_(u"Not exported: Forensic Mode (memory only) saves nothing on this computer.", true);
    return;
  }
  bool selectedOnly = false;
  // Asked only for a true part of the rows: 2 of 5 selected brings up the question, while 0 or 5
  // of 5 exports all rows without asking.
  if (request.selectedCount > 0 && request.selectedCount < request.rowCount) {
    ui::MessageDlgOptions options;
    options.title = u"Export " + request.title;
    options.heading = format(u"Export which {}?", request.name);
    options.icon = 1;
    options.buttons = {{kExportSelected, format(u"&Selected ({})", request.selectedCount)},
                       {kExportAll, format(u"&All ({})", request.rowCount)}};
    options.defaultButton = kExportSelected;
    const int answer = ui::showMessageDlg(owner_, options).button;
    // Any answer other than the two button ids ends the export without a message.
    if (answer != kExportSelected && answer != kExportAll) return;
    selectedOnly = answer == kExportSelected;
  }
  const std::optional<std::u16string> path = askFile(request.name + u".tsv");
  if (!path || path->empty()) return;

  // Built only once the path is known, so a cancelled question costs no table.
  const RowTable table = request.makeTable(selectedOnly);
  Result<std::unique_ptr<FileExportSink>> sink = FileExportSink::create(*path);
  if (!sink) {
    notify_(u"Export failed: " + errorText(sink.error()), true);
    return;
  }
  const ExportEncoding encoding = encoding_ ? encoding_() : ExportEncoding::Utf8;
  Status written = writeRowTable(table, rowTableFormatOfPath(*path), encoding, **sink, nullptr);
  // The commit counts as part of the write: if it fails, the same abort and message follow as for
  // a row that could not be written.
  if (written) written = (*sink)->commit();
  if (!written) {
    (*sink)->abort();
    notify_(u"Export failed: " + errorText(written.error()), true);
    return;
  }
  notify_(format(u"Exported {} {} to {}", table.rows.size(), request.name, fileNameOf(*path)), false);
}

}  // namespace qv::app
