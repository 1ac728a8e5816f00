/*
 * Paints the icon's pictures at run time: a base pixmap, taken from the application's icon or
 * drawn as a page when there is none, and over it a round mark in the lower right corner. Nothing
 * is cached, so each call to trayImage() paints anew.
 */
#include "app/alertsnotify/TrayImages.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace qv::app {
namespace {

constexpr int kTrayImageSize = 32;
constexpr int kMarkSize = 14;

QPixmap baseImage() {
  const QIcon icon = QApplication::windowIcon();
  if (!icon.isNull()) return icon.pixmap(kTrayImageSize, kTrayImageSize);
  // Without an application icon: a plain page, so that the icon is never empty.
  QPixmap page(kTrayImageSize, kTrayImageSize);
  // A new QPixmap has undefined content, so it is cleared before the page is drawn.
  page.fill(Qt::transparent);
  QPainter painter(&page);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x3C, 0x3C, 0x3C), 2));
  painter.setBrush(QColor(0xF3, 0xF3, 0xF3));
  painter.drawRoundedRect(QRectF(5, 2, 22, 28), 3, 3);
  for (int y = 9; y <= 23; y += 5) painter.drawLine(10, y, 22, y);
  return page;
}

QIcon markedImage(TrayImage image) {
  QPixmap pixmap = baseImage();
  if (image == TrayImage::normal) return QIcon(pixmap);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  // Placed by the pixmap's real size, as QIcon may return one smaller than asked; at 32 the mark
  // starts at 18.
  const QRectF mark(pixmap.width() - kMarkSize, pixmap.height() - kMarkSize, kMarkSize, kMarkSize);
  painter.setPen(QPen(Qt::white, 1.5));
  if (image == TrayImage::unread) {
    painter.setBrush(QColor(207, 34, 46));
    painter.drawEllipse(mark);
  } else {
    painter.setBrush(QColor(191, 135, 0));
    painter.drawEllipse(mark);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    // A seventh of the mark, 14 / 7 = 2: bars at 4 and 8, each 2 wide, leave 4 free on both sides.
    const qreal bar = kMarkSize / 7.0;
    painter.drawRect(QRectF(mark.left() + 2 * bar, mark.top() + 2 * bar, bar, 3 * bar));
    painter.drawRect(QRectF(mark.left() + 4 * bar, mark.top() + 2 * bar, bar, 3 * bar));
  }
  return QIcon(pixmap);
}

}  // namespace

QIcon trayImage(TrayImage image) {
  return markedImage(image);
}

}  // namespace qv::app
