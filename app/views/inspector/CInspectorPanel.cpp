#include "app/views/inspector/CInspectorPanel.h"

#include <QCoreApplication>
#include <QPainter>
#include <QToolButton>

#include "app/views/inspector/CInspectorView.h"
#include "app/views/inspector/InspectorMenuTexts.h"
#include "ui/base/CommandEvent.h"
#include "ui/theme/Theme.h"

namespace qv::app {

namespace {

constexpr int kInspectorHeaderHeight = 28;
constexpr int kInspectorHeaderButton = 24;

}  // namespace

CInspectorPanel::CInspectorPanel(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  view_ = new CInspectorView(this);
  collapse_ = new QToolButton(this);
  collapse_->setText(QStringLiteral("\u00BB"));
  collapse_->setToolTip(QStringLiteral("Collapse Inspector"));
  hide_ = new QToolButton(this);
  hide_->setText(QStringLiteral("\u00D7"));
  hide_->setToolTip(QStringLiteral("Hide the Inspector"));
  for (QToolButton* b : {collapse_, hide_}) {
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
  }
  connect(collapse_, &QToolButton::clicked, this, [this] { OnCommand(kCollapseButton); });
  connect(hide_, &QToolButton::clicked, this, [this] { OnCommand(kHideButton); });
}

QToolButton* CInspectorPanel::button(int id) const {
  if (id == kCollapseButton) return collapse_;
  if (id == kHideButton) return hide_;
  return nullptr;
}

void CInspectorPanel::OnCommand(int id) {
  const int command = id == kCollapseButton ? inspectorcmd::kCollapseInspector : cmd::kInspector;
  QWidget* target = commandTarget ? commandTarget.data() : window();
  ui::CommandEvent event(command);
  QCoreApplication::sendEvent(target, &event);
}

void CInspectorPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const ui::Theme& theme = ui::currentTheme();
  const int header = theme.scale(kInspectorHeaderHeight);
  const int size = theme.scale(kInspectorHeaderButton);
  const int top = (header - size) / 2;
  hide_->setGeometry(width() - size - theme.scale(4), top, size, size);
  collapse_->setGeometry(width() - 2 * size - theme.scale(6), top, size, size);
  view_->setGeometry(0, header, width(), std::max(0, height() - header));
}

void CInspectorPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), ui::currentTheme().window);
}

}  // namespace qv::app
