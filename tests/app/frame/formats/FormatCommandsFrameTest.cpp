// The format menu in a running main window: View As a built-in format and back to Auto with the
// checks, the status strip and the Record pane following; custom profiles listed, reloaded and chosen;
// the two reports; the folder command; and the grayed placeholders of empty lists.

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/formats/FormatMenu.h"
#include "app/formatstudio/CFormatStudio.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/menus/MainMenu.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/recordpane/CLineView.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "os/integration/ShellOpen.h"
#include "support/records/FormatProfileText.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/TopLevelWindow.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

constexpr std::uint16_t kShowRecordPane = 40332;
constexpr char kFrameLogfmtSample[] =
    "level=info msg=start user=ann\nlevel=warn msg=slow user=bob\nlevel=info msg=done user=ann\n";
constexpr char kFrameCsvSample[] =
    "time,level,message\n2026-01-02,INFO,start\n2026-01-02,WARN,slow\n"
    "2026-01-03,INFO,done\n2026-01-03,ERROR,failed\n";

// The Detect from Content question as the user read it.
struct ShownQuestion {
  std::u16string mainText;
  std::optional<std::u16string> viewAsButton;
};

// What the format commands showed: the dialogs, answered as the user would, and the folders handed to
// the desktop, which starts nothing.
struct FrameShownReports {
  std::vector<ShownQuestion> detect;
  std::vector<std::pair<std::u16string, std::u16string>> texts;
  std::vector<std::u16string> revealed;
};

// The Detect from Content question: what it says is kept and its View As button pressed when
// `viewAs`, else Cancel.
test::ModalAnswers::Step answerDetect(FrameShownReports& shown, bool viewAs) {
  return [&shown, viewAs](QWidget& dialog) {
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    ASSERT_NE(box, nullptr);
    ShownQuestion question{box->text().toStdU16String(), std::nullopt};
    QAbstractButton* viewAsButton = nullptr;
    for (QAbstractButton* button : box->buttons())
      if (box->buttonRole(button) == QMessageBox::AcceptRole) {
        viewAsButton = button;
        question.viewAsButton = button->text().toStdU16String();
      }
    shown.detect.push_back(std::move(question));
    if (viewAs && viewAsButton != nullptr)
      viewAsButton->click();
    else
      box->button(QMessageBox::Cancel)->click();
  };
}

// The text viewer: its title and text are kept and it is closed.
test::ModalAnswers::Step readText(std::vector<std::pair<std::u16string, std::u16string>>& texts) {
  return [&texts](QWidget& dialog) {
    const auto* view = dialog.findChild<QPlainTextEdit*>();
    ASSERT_NE(view, nullptr);
    texts.emplace_back(dialog.windowTitle().toStdU16String(), view->toPlainText().toStdU16String());
    qobject_cast<QDialog*>(&dialog)->accept();
  };
}

class FormatCommandsFrameTest : public test::OpenFrameFixture {
 protected:
  void SetUp() override {
    OpenFrameFixture::SetUp();
    replacedOpener_ = setShellOpener([this](std::u16string_view target) {
      shown.revealed.emplace_back(target);
      return Checked<void>();
    });
  }
  void TearDown() override {
    setShellOpener(std::move(replacedOpener_));
    OpenFrameFixture::TearDown();
  }

  DocumentSession& document() { return *frame->activeDocument(); }

  QMenu* customSubmenu() {
    for (QMenu* popup : frame->menuBar()->findChildren<QMenu*>())
      if (isCustomFormatsMenu(*popup)) return popup;
    return nullptr;
  }
  // The custom profiles' items of the Custom submenu as it opens: text and enabled state.
  std::vector<std::pair<std::string, bool>> customItems() {
    std::vector<std::pair<std::string, bool>> items;
    QMenu* custom = customSubmenu();
    if (custom == nullptr) return items;
    Q_EMIT custom->aboutToShow();
    for (const QAction* action : custom->actions())
      if (kCustomFormatBand.contains(commandIdOf(action)))
        items.emplace_back(action->text().toStdString(), action->isEnabled());
    return items;
  }
  bool enabled(std::uint32_t id) { return test::openedMenuItemEnabled(*frame->menuBar(), id); }
  bool checked(std::uint32_t id) { return test::openedMenuItemChecked(*frame->menuBar(), id); }
  std::u16string statusFormatField() const {
    for (const StatusField& field : frame->statusStrip()->fields())
      if (field.id == kFieldFormat) return field.text;
    return {};
  }
  std::string formatsFolder() const { return folder.path("data/Formats"); }

  FrameShownReports shown;

 private:
  ShellOpener replacedOpener_;
};

TEST_F(FormatCommandsFrameTest, ViewAsABuiltInFormatAndBackToAuto) {
  openLogInFrame("app.log", kFrameLogfmtSample);
  ASSERT_EQ(document().formatReference().kind, kFormatLogfmt);
  frame->dispatchCommand(kShowRecordPane);
  CLineView* pane = frame->components().bottomPanel_->lineView();
  ASSERT_NE(pane, nullptr);
  frame->show();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_TRUE(checked(kViewAsAuto));
  EXPECT_FALSE(checked(40401 + kFormatLogfmt));
  EXPECT_EQ(statusFormatField(), u"logfmt");
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return pane->formatButtonText() == u"Format: Auto (logfmt / key=value) \u25BE";
  })) << toUtf8(pane->formatButtonText());
  const QImage before = pane->grab().toImage();

  frame->dispatchCommand(40401 + kFormatCsv);
  EXPECT_EQ(document().formatReference().kind, kFormatCsv);
  EXPECT_EQ(document().detected().source, FormatSource::Session);
  EXPECT_FALSE(checked(kViewAsAuto));
  EXPECT_TRUE(checked(40401 + kFormatCsv));
  EXPECT_FALSE(checked(40401 + kFormatLogfmt));
  EXPECT_EQ(statusFormatField(), u"CSV *");
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return pane->formatButtonText() == u"Format: CSV (comma) \u25BE";
  })) << toUtf8(pane->formatButtonText());
  // The pane's header paints the new label.
  const QImage after = pane->grab().toImage();
  ASSERT_EQ(before.size(), after.size());
  EXPECT_TRUE(before.copy(0, 0, before.width(), 28) != after.copy(0, 0, after.width(), 28));

  frame->dispatchCommand(kViewAsAuto);
  EXPECT_EQ(document().formatReference().kind, kFormatLogfmt);
  EXPECT_FALSE(document().viewAsChoice());
  EXPECT_TRUE(checked(kViewAsAuto));
  EXPECT_FALSE(checked(40401 + kFormatCsv));
  EXPECT_EQ(statusFormatField(), u"logfmt");
}

// A tab reopened by a restored session, or a file opened with a format named on the command line,
// counts as chosen by hand: Auto has to drop that too, or it could never return to detection.
TEST_F(FormatCommandsFrameTest, AutoAlsoDropsTheFormatTheOpenRequestNamed) {
  openLogInFrame("named.log", kFrameLogfmtSample, u"csv");
  ASSERT_EQ(document().formatReference().kind, kFormatCsv);
  EXPECT_FALSE(checked(kViewAsAuto));
  EXPECT_TRUE(checked(40401 + kFormatCsv));

  frame->dispatchCommand(kViewAsAuto);
  EXPECT_EQ(document().formatReference().kind, kFormatLogfmt);
  EXPECT_TRUE(checked(kViewAsAuto));
  EXPECT_FALSE(checked(40401 + kFormatCsv));
}

TEST_F(FormatCommandsFrameTest, WithoutADocumentTheDocumentCommandsAreGrayedAndDoNothing) {
  for (const std::uint32_t id : {std::uint32_t(kViewAsAuto), 40401u + kFormatCsv, 40644u, 40645u})
    EXPECT_FALSE(enabled(id)) << id;
  EXPECT_TRUE(enabled(cmd::kReloadCustomFormats));
  // A dialog that comes is closed, and counted.
  const test::ModalAnswers unexpected({[](QWidget& dialog) { dialog.close(); }});
  for (const std::uint16_t id : {std::uint16_t(kViewAsAuto), std::uint16_t(40407), std::uint16_t(40644),
                                 std::uint16_t(40645), std::uint16_t(40500)})
    frame->dispatchCommand(id);
  EXPECT_EQ(unexpected.unanswered(), 1u) << "no dialog";
  EXPECT_TRUE(frame->components().status_->statusText().empty())
      << toUtf8(frame->components().status_->statusText());
}

TEST_F(FormatCommandsFrameTest, CustomProfilesAreReloadedListedAndChosen) {
  openLogInFrame("web.log", "some plain words\n");
  std::filesystem::create_directories(formatsFolder());
  folder.write("data/Formats/bad.vnkformat.json", "not json");
  folder.write("data/Formats/web.vnkformat.json", test::profileText("web-log"));

  frame->dispatchCommand(cmd::kReloadCustomFormats);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"Custom formats reloaded: 1 in use, 1 not usable (see Problems)");
  EXPECT_TRUE(frame->components().status_->statusIsProblem());

  const std::vector<std::pair<std::string, bool>> items = customItems();
  EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{
                       {"bad.vnkformat.json  (not a format definition)", false}, {"N web-log", true}}));

  frame->dispatchCommand(kCustomFormatBand.first + 1);
  EXPECT_EQ(document().formatReference().kind, kFormatCustom);
  EXPECT_EQ(document().formatReference().customId, u"web-log");
  EXPECT_TRUE(checked(kCustomFormatBand.first + 1));
  EXPECT_FALSE(checked(kViewAsAuto));
  EXPECT_EQ(statusFormatField(), u"N web-log *");
  // An unusable entry and a stale position change nothing.
  frame->dispatchCommand(kCustomFormatBand.first);
  frame->dispatchCommand(kCustomFormatBand.first + 5);
  EXPECT_EQ(document().formatReference().customId, u"web-log");

  frame->dispatchCommand(kViewAsAuto);
  EXPECT_EQ(document().formatReference().kind, kFormatText);

  // With every file usable the reload says so without the attention flag.
  std::filesystem::remove(folder.path("data/Formats/bad.vnkformat.json"));
  frame->dispatchCommand(cmd::kReloadCustomFormats);
  EXPECT_EQ(frame->components().status_->statusText(), u"Custom formats reloaded: 1 in use");
  EXPECT_FALSE(frame->components().status_->statusIsProblem());
}

// A disabled profile reads no file by itself, but it is listed as disabled and can still be chosen by
// hand; Auto gives the file back to resolution, which passes it by.
TEST_F(FormatCommandsFrameTest, ADisabledProfileIsListedAsDisabledAndCanStillBeChosen) {
  openLogInFrame("quiet.log", "some plain words\n");
  std::filesystem::create_directories(formatsFolder());
  folder.write("data/Formats/quiet.vnkformat.json", test::profileText("quiet-log", R"(, "enabled": false)"));
  frame->dispatchCommand(cmd::kReloadCustomFormats);

  const std::vector<std::pair<std::string, bool>> items = customItems();
  EXPECT_EQ(items, (std::vector<std::pair<std::string, bool>>{{"N quiet-log  (disabled)", true}}));
  EXPECT_TRUE(enabled(kCustomFormatBand.first));

  frame->dispatchCommand(kCustomFormatBand.first);
  EXPECT_EQ(document().formatReference().kind, kFormatCustom);
  EXPECT_EQ(document().formatReference().customId, u"quiet-log");
  ASSERT_TRUE(document().viewAsChoice());
  EXPECT_FALSE(document().detected().viewAsUnavailable);
  EXPECT_TRUE(checked(kCustomFormatBand.first));

  frame->dispatchCommand(kViewAsAuto);
  EXPECT_EQ(document().formatReference().kind, kFormatText);
  EXPECT_FALSE(checked(kCustomFormatBand.first));
}

TEST_F(FormatCommandsFrameTest, DetectFromContentOffersTheDetectedFormatWhenAnotherIsInUse) {
  openLogInFrame("data.csv", kFrameCsvSample);
  ASSERT_EQ(document().formatReference().kind, kFormatCsv);
  {
    const test::ModalAnswers answers({answerDetect(shown, false)});
    frame->dispatchCommand(cmd::kDetectFromContent);
  }
  ASSERT_EQ(shown.detect.size(), 1u);
  EXPECT_EQ(shown.detect[0].mainText, u"By its content this file is CSV (comma).");
  EXPECT_FALSE(shown.detect[0].viewAsButton);

  frame->dispatchCommand(40401 + kFormatText);
  {
    const test::ModalAnswers answers({answerDetect(shown, true)});
    frame->dispatchCommand(cmd::kDetectFromContent);
  }
  ASSERT_EQ(shown.detect.size(), 2u);
  EXPECT_EQ(shown.detect[1].viewAsButton, u"&View As CSV (comma)");
  // Pressing it views the file as the detected format, by hand.
  EXPECT_EQ(document().formatReference().kind, kFormatCsv);
  ASSERT_TRUE(document().viewAsChoice());
  EXPECT_EQ(document().viewAsChoice()->kind, kFormatCsv);
  EXPECT_TRUE(checked(40401 + kFormatCsv));
}

TEST_F(FormatCommandsFrameTest, ExplainFormatResolutionShowsTheDocumentsResolution) {
  openLogInFrame("data.csv", kFrameCsvSample);
  frame->dispatchCommand(40401 + kFormatTsv);
  {
    const test::ModalAnswers answers({readText(shown.texts)});
    frame->dispatchCommand(cmd::kExplainFormatResolution);
  }
  ASSERT_EQ(shown.texts.size(), 1u);
  EXPECT_EQ(shown.texts[0].first, u"Format Resolution - data.csv");
  const std::u16string& text = shown.texts[0].second;
  EXPECT_TRUE(text.starts_with(u"File:      " + document().path() +
                               u"\nFormat:    TSV (tab) (builtin:tsv)\n"
                               u"Source:    View As (this session)\n"))
      << toUtf8(text);
  EXPECT_EQ(text.find(u"Safe mode"), std::u16string::npos);
}

TEST_F(FormatCommandsFrameTest, OpenCustomFormatsFolderCreatesAndRevealsIt) {
  ASSERT_FALSE(std::filesystem::exists(formatsFolder()));
  frame->dispatchCommand(cmd::kOpenCustomFormatsFolder);
  EXPECT_TRUE(std::filesystem::is_directory(formatsFolder()));
  EXPECT_EQ(shown.revealed, (std::vector<std::u16string>{utf8ToUtf16(formatsFolder())}));
}

TEST_F(FormatCommandsFrameTest, ThePlaceholderItemsOfEmptyListsStayGrayed) {
  openLogInFrame("app.log", kFrameLogfmtSample);
  for (const std::uint32_t id : {40628u, 40753u}) EXPECT_FALSE(enabled(id)) << id;
}

TEST_F(FormatCommandsFrameTest, AMenuShownOutsideTheBarGetsTheSameStates) {
  openLogInFrame("app.log", kFrameLogfmtSample);
  std::filesystem::create_directories(formatsFolder());
  folder.write("data/Formats/web.vnkformat.json", test::profileText("web-log"));
  frame->dispatchCommand(40401 + kFormatJsonl);

  // The menu of the Record pane's Format button and of the log view's context menu.
  QMenu menu;
  fillFormatMenu(menu);
  frame->watchMenuStates(menu);
  Q_EMIT menu.aboutToShow();
  QMenu* structured = nullptr;
  QMenu* custom = nullptr;
  for (QMenu* sub : menu.findChildren<QMenu*>()) {
    if (sub->title() == QStringLiteral("Structured")) structured = sub;
    if (isCustomFormatsMenu(*sub)) custom = sub;
  }
  ASSERT_NE(structured, nullptr);
  ASSERT_NE(custom, nullptr);
  Q_EMIT structured->aboutToShow();
  Q_EMIT custom->aboutToShow();
  const auto actionOf = [](const QMenu& popup, std::uint32_t id) -> const QAction* {
    for (const QAction* action : popup.actions())
      if (commandIdOf(action) == id) return action;
    return nullptr;
  };
  ASSERT_NE(actionOf(menu, kViewAsAuto), nullptr);
  EXPECT_FALSE(actionOf(menu, kViewAsAuto)->isChecked());
  ASSERT_NE(actionOf(*structured, 40401 + kFormatJsonl), nullptr);
  EXPECT_TRUE(actionOf(*structured, 40401 + kFormatJsonl)->isChecked());
  // The folder changed since the last read: the new profile is listed when the submenu opens.
  ASSERT_NE(actionOf(*custom, kCustomFormatBand.first), nullptr);
  EXPECT_EQ(actionOf(*custom, kCustomFormatBand.first)->text(), QStringLiteral("N web-log"));
  EXPECT_TRUE(actionOf(*custom, kCustomFormatBand.first)->isEnabled());
}

// A frame started in safe mode: no custom formats folder and no folder configuration files.
class SafeModeFormatCommandsTest : public ::testing::Test {
 protected:
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(SafeModeFormatCommandsTest, TheReportSaysFolderConfigurationIsNotReadAndTheFolderCommandsAreGrayed) {
  test::useTestDataFolder(start, folder);
  start.restoreSession = false;
  start.global.safeMode = true;
  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 900, 600)));
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(folder.write("app.log", kFrameLogfmtSample)));
  frame->openFiles(open);

  std::vector<std::pair<std::u16string, std::u16string>> texts;
  {
    const test::ModalAnswers answers({readText(texts)});
    frame->dispatchCommand(cmd::kExplainFormatResolution);
  }
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_TRUE(texts[0].second.ends_with(u"\nSafe mode: .varnek files are not read.\n"))
      << toUtf8(texts[0].second);
  for (const std::uint32_t id : {cmd::kReloadCustomFormats, cmd::kCustomFormatStudio, cmd::kNewCustomFormat,
                                 cmd::kCreateFormatForLog, cmd::kSetFormatForFolder})
    EXPECT_FALSE(test::openedMenuItemEnabled(*frame->menuBar(), id)) << id;
  // The studio is never opened in safe mode, whatever road the command takes.
  frame->dispatchCommand(cmd::kCreateFormatForLog);
  EXPECT_EQ(test::topLevelWindowOf<CFormatStudio>(), nullptr);
  frame->dispatchCommand(cmd::kOpenCustomFormatsFolder);
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/Formats")));
}

}  // namespace
}  // namespace qv::app
