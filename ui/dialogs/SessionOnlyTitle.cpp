#include "ui/dialogs/SessionOnlyTitle.h"

#include <QWidget>

#include "core/forensic/ForensicSession.h"

namespace qv {

void appendSessionOnlyTitle(QWidget* window) {
  if (window == nullptr || !forensicSession().active) return;
  const QString title = window->windowTitle();
  // Prepared again (a theme change, a reopened page): the caption keeps one suffix.
  if (!title.contains(QStringLiteral("(Session Only)")))
    window->setWindowTitle(title + QStringLiteral(" (Session Only)"));
}

}  // namespace qv
