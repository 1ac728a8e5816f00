#include "ui/base/RootOwnerCommand.h"

#include <QCoreApplication>
#include <QWidget>

#include "ui/base/CommandEvent.h"

namespace qv::ui {

void postCommandToRootOwner(QWidget* window, int command) {
  if (window == nullptr) return;
  QWidget* root = window;
  while (root->parentWidget() != nullptr) root = root->parentWidget();
  // Posted, so that a modal dialog's button returns before the owner acts on it.
  QCoreApplication::postEvent(root, new CommandEvent(command));
}

}  // namespace qv::ui
