#include "ui/icons/FileIconCache.h"

#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>

#include "core/text/find/CaseText.h"
#include "ui/base/QtText.h"
#include "ui/icons/Glyph.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

constexpr int kFallbackIconSize = 16;

QIcon drawnDocumentIcon() {
  QPixmap pixmap(kFallbackIconSize, kFallbackIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  drawGlyph(painter, pixmap.rect(), kGlyphDocument, currentTheme().textMuted);
  return QIcon(pixmap);
}

}  // namespace

const QIcon& FileIconCache::iconFor(std::u16string_view fileName) {
  const std::size_t slash = fileName.find_last_of(u"/\\");
  const std::u16string_view name = slash == std::u16string_view::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t dot = name.rfind(u'.');
  std::u16string extension =
      dot == std::u16string_view::npos || dot == 0 ? std::u16string() : toLowerCopy(name.substr(dot + 1));
  if (const auto found = byExtension_.find(extension); found != byExtension_.end()) return found->second;
  QIcon icon;
  if (!extension.empty()) {
    // The name alone decides: a result's file may be gone, and reading it would be slow for many rows.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + toQString(extension),
                                                           QMimeDatabase::MatchExtension);
    icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
  }
  if (icon.isNull()) icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
  if (icon.isNull()) icon = drawnDocumentIcon();
  return byExtension_.emplace(std::move(extension), std::move(icon)).first->second;
}

}  // namespace qv::ui
