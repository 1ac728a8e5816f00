// Properties of an event tab: the channel's or saved log's configuration and figures, in a message box
// that does not hold the window.

#include <QMessageBox>

#include "app/eventtab/EventTabsComponent.h"
#include "app/eventtab/IEventTabsHost.h"
#include "eventlog/history/EventSourceNames.h"
#include "eventlog/journal/EventChannels.h"
#include "eventlog/session/EventLogSession.h"
#include "ui/base/QtText.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

void EventTabsComponent::eventLogProperties() {
  const ViewState* view = activeView();
  const EventLogSession* session = view != nullptr ? workspace()->findEntry(view->documentId) : nullptr;
  if (session == nullptr) return;
  const EventLogSource& source = session->source();
  const std::u16string text = eventPropertiesText(readChannelProperties(source), source);
  auto* box =
      new QMessageBox(QMessageBox::Information, QStringLiteral("Properties"),
                      ui::toQString(eventLogSourceTitle(source)), QMessageBox::Ok, host_.dialogParent());
  box->setInformativeText(ui::toQString(text));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace qv::app
