// The settings window in the main window of a group: MCP over HTTP follows Apply at once, and a linked
// window of the group takes a setting changed in the main window.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "app/frame/CMainFrame.h"
#include "app/frame/support/FramePeers.h"
#include "app/framehost/events/FrameMessages.h"
#include "app/mcphttp/IMcpHttpAccess.h"
#include "app/mcphttp/McpHttpRuntime.h"
#include "app/settings/CSettingsDlg.h"
#include "ipc/handover/LinkedPeerList.h"
#include "ipc/instance/InstanceCoordinator.h"
#include "ipc/instance/ObjectNames.h"
#include "support/files/PrivateRuntime.h"
#include "support/files/TempFolder.h"
#include "support/protocol/FreePort.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/QtWaitFor.h"

namespace qv::app {
namespace {

// Drives the real settings window with key presses and mouse clicks and checks what the main
// window and a linked window do with the result. The fixture elects a coordinator and builds the
// main frame on it, and each test passes its steps to withSettingsWindow, which opens the dialog
// and runs them inside it. Coordinator and frames share this one scope name, and both frames use
// the same data folder.
constexpr char16_t kSettingsWindowScope[] = u"VarnekSettingsWindowTest";

// Selecting and deleting first means that only the new text remains, and an empty text leaves the
// field empty. Key events also make the edit emit textEdited, which setText does not.
void typeIntoRow(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, text);
}

class SettingsMainWindowTest : public ::testing::Test {
 protected:
  // The election comes before the frame because start hands the frame a plain pointer to the
  // coordinator.
  void SetUp() override {
    std::filesystem::create_directories(folder.path("data"));
    runtime.enter(folder.path("run"));
    start.productName = kSettingsWindowScope;
    start.restoreSession = false;
    test::useTestDataFolder(start, folder);
    coordinator = std::make_unique<InstanceCoordinator>(kSettingsWindowScope);
    ASSERT_EQ(coordinator->elect({}, 1000), ElectionResult::Primary);
    start.coordinator = coordinator.get();
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
    // Delivers the posted StartupContinue events now, so startup goes on without waiting for an
    // event loop to run.
    QCoreApplication::sendPostedEvents(frame.get(), frameEventType(FrameMessage::StartupContinue));
  }
  // Frames go before the coordinator they may point to. In a test that made no linked window the
  // first reset does nothing.
  void TearDown() override {
    linked.reset();
    frame.reset();
    coordinator.reset();
    runtime.leave();
  }
  // Returns true only if the dialog really appeared; an inactive main window or a widget of
  // another type gives false, so callers assert on the result. The steps are registered before the
  // shortcut is sent, because the modal dialog keeps control until it is closed.
  bool withSettingsWindow(const std::function<void(CSettingsDlg&)>& use) {
    frame->show();
    frame->activateWindow();
    if (!QTest::qWaitForWindowActive(frame.get())) return false;
    bool shown = false;
    test::ModalAnswers answers({[&](QWidget& widget) {
      auto* dialog = qobject_cast<CSettingsDlg*>(&widget);
      ASSERT_NE(dialog, nullptr);
      shown = true;
      use(*dialog);
      // Closes a dialog the steps left open, so that the key click below can return. After a click
      // on OK it is already hidden and this is skipped.
      if (dialog->isVisible()) dialog->reject();
    }});
    QTest::keyClick(frame.get(), Qt::Key_Comma, Qt::ControlModifier);
    return shown;
  }

  test::TempFolder folder;
  test::PrivateRuntime runtime;
  std::unique_ptr<InstanceCoordinator> coordinator;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  std::unique_ptr<CMainFrame> linked;
};

TEST_F(SettingsMainWindowTest, McpOverHttpStartsOnApplyAndTheAiPageSaysWhere) {
  const std::uint16_t port = test::freeLoopbackPort();
  ASSERT_EQ(test::peerOf<IMcpHttpAccess>(*frame).mcpHttpStatus().state, McpHttpStatus::Off);
  ASSERT_TRUE(withSettingsWindow([&](CSettingsDlg& dialog) {
    dialog.pageList()->setCurrentRow(8);
    // Rows without a settings key are looked up by number: 25 shows the listener's state, 26 holds
    // its address.
    EXPECT_EQ(dialog.rowOf({}, 25)->label->text(),
              QStringLiteral("Off: no MCP client can connect over HTTP (stdio works as always)."));
    typeIntoRow(qobject_cast<QLineEdit*>(dialog.rowOf(u"mcp.http.port")->control), QString::number(port));
    qobject_cast<QCheckBox*>(dialog.rowOf(u"mcp.http.enabled")->control)->click();
    QTest::mouseClick(dialog.applyButton(), Qt::LeftButton);
    // Checked while the dialog is still open, so Apply alone must have started the listener.
    EXPECT_EQ(test::peerOf<IMcpHttpAccess>(*frame).mcpHttpStatus().state, McpHttpStatus::Listening)
        << test::peerOf<IMcpHttpAccess>(*frame).mcpHttpStatus().text.size();
    EXPECT_EQ(test::peerOf<IMcpHttpAccess>(*frame).mcpHttpStatus().port, port);
    EXPECT_EQ(
        dialog.rowOf({}, 25)->label->text(),
        QStringLiteral("Listening on this computer only (127.0.0.1 and ::1), port %1. Every request needs "
                       "the token.")
            .arg(port));
    EXPECT_EQ(qobject_cast<QLineEdit*>(dialog.rowOf({}, 26)->control)->text(),
              QStringLiteral("http://127.0.0.1:%1/mcp").arg(port));
    // Turning it off again stops the listener at once.
    qobject_cast<QCheckBox*>(dialog.rowOf(u"mcp.http.enabled")->control)->click();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  }));
  EXPECT_EQ(test::peerOf<IMcpHttpAccess>(*frame).mcpHttpStatus().state, McpHttpStatus::Off);
}

TEST_F(SettingsMainWindowTest, ALinkedWindowTakesASettingChangedInTheMainWindow) {
  const std::u16string instance(32, u'd');
  WindowStartRequest second;
  second.productName = kSettingsWindowScope;
  second.restoreSession = false;
  test::useTestDataFolder(second, folder);
  LinkedGroupRequest group;
  group.group = frame->groupId();
  group.instance = instance;
  // Both windows live in this process, so the parent of the linked one is this process itself.
  group.parentPid = static_cast<std::uint32_t>(::getpid());
  second.linked = group;
  linked = std::make_unique<CMainFrame>(second);
  ASSERT_TRUE(linked->createWindow(QRect(0, 0, 800, 600)));
  // The main window knows the linked window once its report arrived.
  IpcCommand report = buildLinkedReport(instance, frame->groupId(), 2, u"linked", {}, 0, 0, {});
  // The parent's process id differs from our own, so the report does not appear to come from the
  // main window's process.
  report.clientProcessId = static_cast<std::uint32_t>(::getppid());
  frame->handleIpcCommand(report);
  // Starting from 0 makes sure that the 2 seen later comes from the change made in the dialog.
  ASSERT_EQ(linked->settings().appearance.theme, 0);

  ASSERT_TRUE(withSettingsWindow([](CSettingsDlg& dialog) {
    qobject_cast<QComboBox*>(dialog.rowOf(u"appearance.theme")->control)->setCurrentIndex(2);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
  }));
  EXPECT_EQ(frame->settings().appearance.theme, 2);
  // The main window has the new theme as soon as the dialog closes, but the linked one is given
  // time to receive it.
  EXPECT_TRUE(test::waitForQtCondition([&] { return linked->settings().appearance.theme == 2; }));
}

}  // namespace
}  // namespace qv::app
