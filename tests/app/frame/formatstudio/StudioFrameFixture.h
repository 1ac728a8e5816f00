#pragma once
// A running main window with the Custom Format Studio at hand: logs opened, menu items chosen as the
// user does, editor rows typed into, and the newest preview waited for.

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/formatstudio/CFormatStudio.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/CaretAtStart.h"
#include "cli/run/CommandRunner.h"
#include "cli/support/CliTestSupport.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TopLevelWindow.h"
#include "ui/dialogs/MessageDlg.h"

namespace qv::test {

using app::CFormatStudio;
using app::CMainFrame;
using app::WindowStartRequest;

inline constexpr char kJobsLog[] =
    "<<alpha>> took 17 units\n<<beta>> took 42 units\n<<gamma>> took 5 units\n";

using StudioNode = CFormatStudio::DefinitionNode;
using StudioNodeKind = CFormatStudio::NodeKind;

class StudioFrameFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.window.inspector = true;
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
    frame->show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  void openLog(const std::string& name, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(folder.path(name)).parent_path());
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write(name, text)));
    frame->openFiles(open);
    // The samples are read from the caret's record: the first line's, as these tests mean.
    ASSERT_TRUE(putCaretAtStart(*frame));
  }

  // Chooses the menu item as the user does: the menu opens (its states are set) and the item is
  // triggered; the template question, when one comes, is answered with `templateButton`.
  void chooseMenuItem(std::uint32_t id, int templateButton = 1001) {
    QAction* action = openedMenuItem(*frame->menuBar(), id);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << id;
    ModalAnswers answers({[templateButton](QWidget& dialog) {
      auto* message = qobject_cast<ui::CMessageDlg*>(&dialog);
      ASSERT_NE(message, nullptr);
      ASSERT_NE(message->button(templateButton), nullptr);
      message->button(templateButton)->click();
    }});
    action->trigger();
  }

  CFormatStudio& studio() { return *topLevelWindowOf<CFormatStudio>(); }

  QPushButton* studioButton(const char* text) {
    for (QPushButton* button : studio().findChildren<QPushButton*>())
      if (button->text() == QString::fromUtf8(text)) return button;
    ADD_FAILURE() << text;
    return nullptr;
  }

  // Types into the editor row as the user does, replacing its text.
  void typeIntoRow(std::uint8_t id, const QString& text) {
    for (const CFormatStudio::EditorRow& row : studio().rows()) {
      if (row.id != id) continue;
      auto* edit = qobject_cast<QLineEdit*>(row.control);
      ASSERT_NE(edit, nullptr);
      edit->selectAll();
      QTest::keyClick(edit, Qt::Key_Delete);
      QTest::keyClicks(edit, text);
      return;
    }
    FAIL() << "no row " << int(id);
  }

  const CFormatStudio::EditorRow* row(std::uint8_t id) {
    for (const CFormatStudio::EditorRow& one : studio().rows())
      if (one.id == id) return &one;
    return nullptr;
  }

  // The newest preview has arrived: it answers the draft as it stands now.
  bool waitForPreviewOf(const std::function<bool(const FormatPreview&)>& holds,
                        std::chrono::seconds limit = std::chrono::seconds(20)) {
    return waitForQtCondition([&] { return studio().preview() && holds(*studio().preview()); }, limit);
  }

  std::vector<std::string> listColumn(QTreeWidget* list, int column) {
    std::vector<std::string> texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      texts.push_back(list->topLevelItem(i)->text(column).toStdString());
    return texts;
  }

  // Defines the jobs layout: the common pattern and the two fields it captures.
  void defineJobsFormat() {
    studio().selectNode(StudioNode{static_cast<std::uint8_t>(StudioNodeKind::CommonPattern), -1, -1});
    typeIntoRow(20, QStringLiteral("^<<(?<job>\\w+)>> took (?<units>\\d+) units$"));
    // The template's own fields read groups this pattern has not: remove them, add the two it has.
    while (!studio().draft().fields.empty()) {
      studio().selectNode(StudioNode{static_cast<std::uint8_t>(StudioNodeKind::CommonField), -1, 0});
      studioButton("Remo&ve")->click();
    }
    studioButton("Add &Field")->click();
    typeIntoRow(21, QStringLiteral("job"));
    typeIntoRow(22, QStringLiteral("job"));
    studioButton("Add &Field")->click();
    typeIntoRow(21, QStringLiteral("units"));
    typeIntoRow(22, QStringLiteral("units"));
  }

  std::string runCli(const std::vector<std::string>& arguments) {
    auto parsed = std::get<cli::ParsedCommandLine>(parse(arguments));
    cli::CommandEnvironment environment;
    environment.dataFolder.dataFolder = folder.wide("data");
    CapturedOutput output;
    EXPECT_EQ(cli::runHeadless(parsed, environment, output), 0) << output.err;
    return output.out;
  }

  TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

}  // namespace qv::test
