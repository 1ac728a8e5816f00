/*
 * Fetches the clipboard's text through Qt and measures it in UTF-16 units before building the
 * caller's string; a text of exactly maxChars is still returned.
 */
#include "ui/clipboard/ClipboardRead.h"

#include <QClipboard>
#include <QGuiApplication>

#include "ui/base/QtText.h"

namespace qv {

Result<ClipboardText> readClipboardText(std::size_t maxChars) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return makeError(ErrorKind::Unsupported, "OpenClipboard");
  const QString text = clipboard->text();
  if (static_cast<std::size_t>(text.size()) > maxChars) return ClipboardText{{}, true};
  return ClipboardText{ui::fromQString(text), false};
}

}  // namespace qv
