/*
 * Sends each target to a replaceable opener kept in one function-local static, or to the desktop
 * while that opener is empty.
 */
#include "app/help/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

#include "ui/base/QtText.h"

namespace qv::app {
namespace {

std::u16string openOnDesktop(std::u16string_view target) {
  const QString text = ui::toQString(target);
  // A leading slash means a local path, so "/tmp/a b.html" becomes a file URL; other text must
  // pass strict parsing.
  const QUrl url = text.startsWith(u'/') ? QUrl::fromLocalFile(text) : QUrl(text, QUrl::StrictMode);
  if (!url.isValid()) return u"the address is not valid";
  if (QDesktopServices::openUrl(url)) return {};
  return u"no program could be started to open it (xdg-open)";
}

ShellOpener& currentOpener() {
  static ShellOpener opener;
  return opener;
}

}  // namespace

std::u16string shellOpen(std::u16string_view target) {
  const ShellOpener& opener = currentOpener();
  return opener ? opener(target) : openOnDesktop(target);
}

ShellOpener setShellOpener(ShellOpener opener) {
  return std::exchange(currentOpener(), std::move(opener));
}

}  // namespace qv::app
