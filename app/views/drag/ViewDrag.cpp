/*
 * Packs tabs and sources into drag data and reads them back into a DragRequest. Tickets and source
 * lists travel as UTF-8 text under the program's own formats, and the readers answer nothing when
 * that text cannot be parsed. A desktop file list is accepted as well, but only when the program's
 * own source format is absent. dragSources runs the sending side from the item list to the result
 * of the drop.
 */
#include "app/views/drag/ViewDrag.h"

#include <QDrag>
#include <QMimeData>
#include <QUrl>

#include <unistd.h>

#include "ui/base/QtText.h"
#include "workspace/drag/TicketLines.h"

namespace qv::app {

std::unique_ptr<QMimeData> makeViewDragData(const ViewDragTicket& ticket, const std::u16string& dragId) {
  auto data = std::make_unique<QMimeData>();
  const QString text = ui::toQString(formatViewDragTicket(ticket));
  data->setData(QString::fromLatin1(kViewDragFormat), text.toUtf8());
  if (!dragId.empty()) data->setData(QString::fromLatin1(kViewDragIdFormat), ui::toQString(dragId).toUtf8());
  return data;
}

bool carriesViewDrag(const QMimeData* data) {
  return data != nullptr && data->hasFormat(QString::fromLatin1(kViewDragFormat));
}

std::optional<DragRequest> viewDragRequestOf(const QMimeData& data, QPoint screen) {
  const QByteArray bytes = data.data(QString::fromLatin1(kViewDragFormat));
  // An absent format gives empty bytes too, and the size is checked before anything is decoded.
  if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) > kMaxViewDragBytes) return std::nullopt;
  QString text = QString::fromUtf8(bytes);
  // The text ends at its first NUL, as a block of the drag format may be padded.
  if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0) text.truncate(nul);
  auto ticket = parseViewDragTicket(ui::fromQString(text));
  if (!ticket) return std::nullopt;
  DragRequest request;
  request.process = ticket->process;
  request.view = std::move(*ticket);
  request.point = screen;
  // An id that is not one (another program, a damaged drag) only keeps the tab from moving between
  // windows.
  const QByteArray dragId = data.data(QString::fromLatin1(kViewDragIdFormat));
  // Latin-1 maps one byte to one character, so 32 bytes give exactly the 32 characters isTicketId
  // is asked about.
  if (dragId.size() == 32) {
    std::u16string id = ui::fromQString(QString::fromLatin1(dragId));
    if (isTicketId(id)) request.dragId = std::move(id);
  }
  return request;
}

bool carriesSourceDrag(const QMimeData* data) {
  return data != nullptr && (data->hasFormat(QString::fromLatin1(kSourceDragFormat)) || data->hasUrls());
}

std::optional<DragRequest> sourceDragRequestOf(const QMimeData& data, QPoint screen, std::uint32_t ownProcess,
                                               const std::function<bool(std::u16string_view)>& isFolder) {
  DragRequest request;
  request.point = screen;
  // The own format decides alone: if its text does not parse, the URLs are not tried instead.
  if (data.hasFormat(QString::fromLatin1(kSourceDragFormat))) {
    QString text = QString::fromUtf8(data.data(QString::fromLatin1(kSourceDragFormat)));
    if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0) text.truncate(nul);
    auto drag = parseSourceDrag(ui::fromQString(text));
    if (!drag) return std::nullopt;
    request.process = drag->process;
    request.items = std::move(drag->items);
    return request;
  }
  constexpr std::size_t kMaxShellItems = 500;
  for (const QUrl& url : data.urls()) {
    // Links that are not local files are skipped without counting towards the limit.
    if (!url.isLocalFile() || request.items.size() == kMaxShellItems) continue;
    std::u16string path = ui::fromQString(url.toLocalFile());
    const DragItemKind kind = isFolder(path) ? DragItemKind::Folder : DragItemKind::File;
    request.items.push_back(DragItem{kind, std::move(path)});
  }
  if (request.items.empty()) return std::nullopt;
  // A file list names no sending process, so the caller's own stands in for it.
  request.process = ownProcess;
  request.fromShell = true;
  return request;
}

std::unique_ptr<QMimeData> makeSourceDragData(std::uint32_t process, const std::vector<DragItem>& items) {
  auto data = std::make_unique<QMimeData>();
  data->setData(QString::fromLatin1(kSourceDragFormat),
                ui::toQString(formatSourceDrag(process, items)).toUtf8());
  return data;
}

bool dragSources(DragRequest& request, QObject* source, const SourceDragRunner& runner) {
  if (request.items.empty()) return false;
  if (request.items.size() > kMaxDraggedSources) request.items.resize(kMaxDraggedSources);
  request.process = static_cast<std::uint32_t>(::getpid());
  std::unique_ptr<QMimeData> data = makeSourceDragData(request.process, request.items);
  // The data is already formatted, so the list can be emptied here, before the loop, whichever way
  // the drag ends.
  request.items.clear();
  if (runner) return runner(std::move(data));
  // QDrag owns its data and is deleted after its loop.
  auto* drag = new QDrag(source);
  drag->setMimeData(data.release());
  // exec returns IgnoreAction when no target took the drop.
  return drag->exec(Qt::CopyAction) != Qt::IgnoreAction;
}

}  // namespace qv::app
