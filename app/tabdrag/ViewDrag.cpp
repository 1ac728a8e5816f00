/*
 * Packs a tab's ticket as text into drag data under one format name, and turns such data back into
 * a request. Writer, format check and reader share kViewDragFormat, so they must change together.
 */
#include "app/tabdrag/ViewDrag.h"

#include <QMimeData>

#include "ui/base/QtText.h"

namespace qv::app {

std::unique_ptr<QMimeData> makeViewDragData(const ViewDragTicket& ticket) {
  auto data = std::make_unique<QMimeData>();
  const QString text = ui::toQString(formatViewDragTicket(ticket));
  data->setData(QString::fromLatin1(kViewDragFormat), text.toUtf8());
  return data;
}

bool carriesViewDrag(const QMimeData* data) {
  return data != nullptr && data->hasFormat(QString::fromLatin1(kViewDragFormat));
}

std::optional<DragRequest> viewDragRequestOf(const QMimeData& data, QPoint screen) {
  const QByteArray bytes = data.data(QString::fromLatin1(kViewDragFormat));
  // The size is checked before decoding, so oversized data is refused without being converted or
  // parsed.
  if (bytes.isEmpty() || static_cast<std::size_t>(bytes.size()) > kMaxViewDragBytes) return std::nullopt;
  QString text = QString::fromUtf8(bytes);
  // The text ends at its first NUL, as a block of the drag format may be padded.
  if (const qsizetype nul = text.indexOf(QChar(u'\0')); nul >= 0) text.truncate(nul);
  auto ticket = parseViewDragTicket(ui::fromQString(text), nullptr);
  if (!ticket) return std::nullopt;
  DragRequest request;
  // Copied out before the next line moves the ticket away.
  request.process = ticket->process;
  request.view = std::move(ticket);
  request.point = screen;
  return request;
}

}  // namespace qv::app
