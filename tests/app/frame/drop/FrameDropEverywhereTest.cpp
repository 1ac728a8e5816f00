// Files from the desktop's file manager, files from the Explorer panel and metrics from the METRICS panel
// are dropped on every part of a log pane, delivered as the platform delivers a drag: to the window,
// which hands it to the widget under the pointer that takes drops.

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWindow>

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ShownFrame.h"
#include "app/status/StatusComponent.h"
#include "app/views/drag/ViewDrag.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/tabgroup/CTabGroupView.h"
#include "workspace/drag/DragItem.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameDropEverywhereTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    test::openFileInFrame(*frame, folder.write("shown.log", "2026-12-14 10:00:00 INFO first\nsecond\n"));
    ASSERT_NE(frame->activeDocument(), nullptr);
  }

  // Every visible part of the pane, with a point of the window where that part is what the pointer is
  // over (a part covered by its children is met through them).
  std::vector<std::pair<QString, QPoint>> partsOfThePane() {
    CTabGroupView* group = frame->workspaceView()->groupOf(frame->workspace()->activePaneId());
    std::vector<std::pair<QString, QPoint>> parts;
    std::vector<QWidget*> widgets{group};
    for (QWidget* child : group->findChildren<QWidget*>()) widgets.push_back(child);
    for (QWidget* widget : widgets) {
      if (!widget->isVisible() || widget->width() < 2 || widget->height() < 2) continue;
      for (const QPoint inside : {widget->rect().center(), QPoint(1, 1)}) {
        const QPoint at = widget->mapTo(frame.get(), inside);
        if (frame->childAt(at) != widget) continue;
        parts.emplace_back(
            QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName(),
            at);
        break;
      }
    }
    return parts;
  }

  // A drag comes into the window across its edge, over the menu bar, where nothing can be dropped.
  void enterAtTheTop(QMimeData& data) {
    QDragEnterEvent enter(QPoint(frame->width() / 2, 2), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(frame->windowHandle(), &enter);
  }

  // The drag's enter and its move to `at` as the platform sends them: whether the window took it there.
  bool hoverAccepted(QMimeData& data, QPoint at) {
    QWindow* window = frame->windowHandle();
    enterAtTheTop(data);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    const bool accepted = move.isAccepted() && move.dropAction() == Qt::CopyAction;
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(window, &leave);
    return accepted;
  }

  bool dropAccepted(QMimeData& data, QPoint at) {
    QWindow* window = frame->windowHandle();
    enterAtTheTop(data);
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &drop);
    return drop.isAccepted();
  }

  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameDropEverywhereTest, FilesAndMetricsAreTakenOnEveryPartOfALogPane) {
  const std::vector<std::pair<QString, QPoint>> parts = partsOfThePane();
  ASSERT_GE(parts.size(), 3u) << "the pane's strip, tab and text area at least";

  QMimeData desktop;
  desktop.setUrls({QUrl::fromLocalFile(QString::fromStdString(folder.write("dropped.log", "x\n")))});
  QMimeData explorer;
  explorer.setData(QString::fromLatin1(kSourceDragFormat),
                   ui::toQString(formatSourceDrag(static_cast<std::uint32_t>(::getpid()),
                                                  {{DragItemKind::File, folder.wide("dropped.log")}}))
                       .toUtf8());
  QMimeData metrics;
  metrics.setData(
      QString::fromLatin1(kSourceDragFormat),
      ui::toQString(formatSourceDrag(static_cast<std::uint32_t>(::getpid()),
                                     {{DragItemKind::Metric, u"\\Processor(_Total)\\% Processor Time"}}))
          .toUtf8());
  // Over the menu bar nothing can be dropped.
  enterAtTheTop(desktop);
  EXPECT_EQ(frame->components().status_->statusText(), u"Nothing to drop here.");
  QDragLeaveEvent away;
  QCoreApplication::sendEvent(frame->windowHandle(), &away);
  for (const auto& [name, at] : parts) {
    EXPECT_TRUE(hoverAccepted(desktop, at))
        << name.toStdString() << ": " << toUtf8(frame->components().status_->statusText());
    EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Open dropped.log"))
        << name.toStdString() << ": " << toUtf8(frame->components().status_->statusText());
    EXPECT_TRUE(hoverAccepted(explorer, at))
        << name.toStdString() << ": " << toUtf8(frame->components().status_->statusText());
    EXPECT_TRUE(hoverAccepted(metrics, at))
        << name.toStdString() << ": " << toUtf8(frame->components().status_->statusText());
    EXPECT_TRUE(frame->components().status_->statusText().starts_with(u"Open 1 metric in a new Metrics View"))
        << name.toStdString() << ": " << toUtf8(frame->components().status_->statusText());
  }

  // Let go over the text area's part: the file opens.
  const std::size_t before = frame->workspace()->fileDocumentIds().size();
  EXPECT_TRUE(dropAccepted(desktop, parts.back().second));
  EXPECT_TRUE(
      test::waitForQtCondition([&] { return frame->workspace()->fileDocumentIds().size() == before + 1; }));
}

}  // namespace
}  // namespace qv::app
