/*
 * Places the header above the view and turns the header's buttons into application commands. A
 * click arrives in event(), is translated by onHeaderCommand() and goes on to commandTarget; the
 * panel does not collapse itself there but waits for setCollapsed(). layoutPanel() reads the
 * collapsed flag from the header, so the header has to be switched before it runs.
 */
#include "app/views/inspector/CInspectorPanel.h"

#include <QCoreApplication>
#include <QPainter>

#include "app/views/inspector/CInspectorView.h"
#include "app/views/inspector/InspectorMenuTexts.h"
#include "ui/base/CommandEvent.h"
#include "ui/panelheader/CPanelHeader.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

constexpr int kInspectorHeaderHeight = 30;

}  // namespace

CInspectorPanel::CInspectorPanel(QWidget* parent) : QWidget(parent) {
  // Qt erases nothing behind an opaque widget, so paintEvent() has to fill the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  header_ = new ui::CPanelHeader(this, u"Inspector", false, u"Collapse Inspector", u"Hide Inspector");
  view_ = new CInspectorView(this);
}

void CInspectorPanel::setCollapsed(bool collapsed) {
  view_->setVisible(!collapsed);
  header_->setCollapsed(collapsed);
  layoutPanel();
  update();
}

bool CInspectorPanel::event(QEvent* event) {
  if (event->type() == ui::CommandEvent::eventType()) {
    onHeaderCommand(static_cast<ui::CommandEvent*>(event)->command());
    return true;
  }
  return QWidget::event(event);
}

void CInspectorPanel::onHeaderCommand(int id) {
  if (id != ui::CPanelHeader::kCollapseId && id != ui::CPanelHeader::kCloseId) return;
  const int command = id == ui::CPanelHeader::kCollapseId ? cmd::kCollapseInspector : cmd::kInspector;
  QWidget* target = commandTarget ? commandTarget.data() : window();
  // sendEvent() returns only after the event is handled, so the event can live on the stack.
  ui::CommandEvent event(command);
  QCoreApplication::sendEvent(target, &event);
}

void CInspectorPanel::layoutPanel() {
  if (header_->collapsed()) {
    header_->setGeometry(rect());
    return;
  }
  const int header = ui::currentTheme().scale(kInspectorHeaderHeight);
  header_->setGeometry(0, 0, width(), header);
  // A panel lower than its header gives the view height 0 instead of a negative one.
  view_->setGeometry(0, header, width(), std::max(0, height() - header));
}

void CInspectorPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPanel();
}

void CInspectorPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ui::currentTheme().window);
}

}  // namespace qv::app
