// The Custom Format Studio in a running main window: a log read as plain text taught a format from its
// own lines, saved, listed and read with it; a definition with an error refused; import and export.

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/commands/CommandIds.h"
#include "app/formatpick/CFormatPickDlg.h"
#include "app/formats/CFavoriteFormatsDlg.h"
#include "app/formats/FormatMenu.h"
#include "app/formatstudio/CFormatStudio.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/formatstudio/StudioFrameFixture.h"
#include "app/frame/support/FramePeers.h"
#include "app/menus/MainMenu.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/linesurface/CLineSurface.h"
#include "app/views/recordpane/CLineView.h"
#include "cli/run/CommandRunner.h"
#include "cli/support/CliTestSupport.h"
#include "core/settings/SettingsFile.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"
#include "support/records/FormatProfileText.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "support/window/SavedSettings.h"
#include "support/window/TopLevelWindow.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "ui/theme/TextRole.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Takes the format studio through its whole course in a main window: a log is opened, a format
// defined from its lines, previewed, saved to the data folder and then used to read files. Most
// checks look at the result from two sides, such as the studio's state and the file on disk, or
// the window and the command line. Previews, rereading and saved settings finish later than the
// action that starts them, so the tests poll for them. Modal dialogs are answered by callbacks
// that have to be in place before the menu item or button that opens the dialog is triggered.
constexpr std::uint16_t kStudioRecordPane = 40332;

using test::kJobsLog;
using test::StudioNode;
using test::StudioNodeKind;

// Format > Custom's item of the profile named `name`, as the submenu lists it when it opens; null when
// it lists none.
QAction* openedCustomFormatItem(const QMenuBar& bar, const QString& name) {
  QMenu* custom = nullptr;
  for (QMenu* popup : bar.findChildren<QMenu*>())
    if (isCustomFormatsMenu(*popup)) custom = popup;
  if (custom == nullptr) return nullptr;
  // The menu is never shown on screen here, so the signal is sent by hand to have the submenu list
  // its current profiles before they are searched.
  Q_EMIT custom->aboutToShow();
  for (QAction* action : custom->actions())
    if (action->text() == name) return action;
  return nullptr;
}

class FormatStudioFrameTest : public test::StudioFrameFixture {};

// Follows one format from the first sample to its use: opening, defining, previewing, saving,
// choosing it in the menu, and reading the fields in two panels.
TEST_F(FormatStudioFrameTest, ALogReadAsTextIsTaughtAFormatSavedListedAndReadWithIt) {
  openLog("jobs.log", kJobsLog);
  DocumentSession& document = *frame->activeDocument();
  // The log has to start as plain text; only then does the later change to the custom format come
  // from choosing the profile.
  ASSERT_EQ(document.formatReference().kind, kFormatText);

  chooseMenuItem(cmd::kCreateFormatForLog);
  ASSERT_NE(test::topLevelWindowOf<CFormatStudio>(), nullptr);
  EXPECT_TRUE(studio().isVisible());
  // The suggested id and name come from the file name without its extension: "jobs.log" gives
  // "jobs" and "jobs format".
  EXPECT_EQ(studio().draft().id, u"jobs");
  EXPECT_EQ(studio().draft().name, u"jobs format");
  ASSERT_FALSE(studio().samples().empty());
  EXPECT_EQ(studio().samples()[0].text,
            u"<<alpha>> took 17 units\n<<beta>> took 42 units\n<<gamma>> took 5 units");
  EXPECT_EQ(studio().samples()[0].name, u"3 records from line 1");
  EXPECT_EQ(studio().samples()[0].fileName, u"jobs.log");
  EXPECT_EQ(studio().windowTitle(), QStringLiteral("jobs format - Custom Format Studio"));
  // Opening the studio with suggested values is not yet an edit, so closing the window would have
  // no draft to ask about.
  EXPECT_EQ(frame->runningWork().unsavedDraft, 0u);

  defineJobsFormat();
  EXPECT_TRUE(studio().dirty());
  EXPECT_TRUE(studio().windowTitle().startsWith(QStringLiteral("\u25CF ")));
  EXPECT_EQ(frame->runningWork().unsavedDraft, 1u) << "the close question names the draft";
  // The preview is computed after the edits, so the lists below are read only once both fields are
  // there without an error.
  ASSERT_TRUE(waitForPreviewOf([](const FormatPreview& preview) {
    return preview.record.fields.size() == 2 && !hasErrorDiagnostic(preview.diagnostics);
  }));
  EXPECT_EQ(listColumn(studio().fieldsList(), 0), (std::vector<std::string>{"job", "units"}));
  // The values come from the first of the three records, "<<alpha>> took 17 units"; the source
  // view still shows the whole sample.
  EXPECT_EQ(listColumn(studio().fieldsList(), 1), (std::vector<std::string>{"alpha", "17"}));
  EXPECT_EQ(studio().sourceView()->text(),
            u"<<alpha>> took 17 units\n<<beta>> took 42 units\n<<gamma>> took 5 units");
  EXPECT_TRUE(studio().statusText().starts_with(u"Preview ")) << toUtf8(studio().statusText());

  studio().saveButton()->click();
  EXPECT_EQ(studio().statusText(), u"Saved");
  EXPECT_EQ(studio().statusLine()->text(), QStringLiteral("Saved"));
  EXPECT_EQ(studio().statusLine()->property("Varnek.TextRole").toInt(),
            static_cast<int>(ui::TextRole::Muted));
  EXPECT_FALSE(studio().dirty());
  EXPECT_EQ(frame->runningWork().unsavedDraft, 0u);
  // The file is named after the draft's id, and the command line, which runs apart from the
  // window, finds the profile as well.
  EXPECT_TRUE(std::filesystem::exists(folder.path("data/Formats/jobs.vnkformat.json")));
  EXPECT_NE(runCli({"formats", "custom", "list"}).find("jobs"), std::string::npos);

  // View As lists it at once; choosing it reads the log with it.
  QAction* item = openedCustomFormatItem(*frame->menuBar(), QStringLiteral("jobs format"));
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_EQ(document.formatReference().kind, kFormatCustom);
  EXPECT_EQ(document.formatReference().customId, u"jobs");

  frame->dispatchCommand(kStudioRecordPane);
  ASSERT_NE(frame->components().bottomPanel_->lineView(), nullptr);
  // The log is read again with the new format after the choice, so the record pane is polled until
  // it holds the field name and its value.
  EXPECT_TRUE(test::waitForQtCondition([&] {
    const std::u16string json = frame->components().bottomPanel_->lineView()->fieldsAsJson();
    return json.find(u"\"job\"") != std::u16string::npos && json.find(u"alpha") != std::u16string::npos;
  })) << toUtf8(frame->components().bottomPanel_->lineView()->fieldsAsJson());
  CInspectorPanel* inspector = test::panelOf<CInspectorPanel>(*frame);
  ASSERT_NE(inspector, nullptr);
  EXPECT_TRUE(test::waitForQtCondition([&] {
    // Other rows of the inspector may carry a similar label, so a match also requires the row to
    // be a field.
    for (const InspectorSection& section : inspector->view()->model().sections)
      for (const InspectorRow& row : section.rows)
        if (row.isField && row.label == u"units" && row.value == u"17") return true;
    return false;
  }));
}

// An error in a definition shows in three places: at once in the row's check text, then in the
// preview's diagnostics, and on Save as a refusal that leads back to the row.
TEST_F(FormatStudioFrameTest, ADefinitionWithAnErrorIsRefusedWithItsRowAndReasonAndNothingIsSaved) {
  openLog("jobs.log", kJobsLog);
  chooseMenuItem(cmd::kCreateFormatForLog);
  defineJobsFormat();
  studio().selectNode(StudioNode{static_cast<std::uint8_t>(StudioNodeKind::CommonPattern), -1, -1});
  // The group "job" is opened but not closed, so the pattern does not compile.
  typeIntoRow(20, QStringLiteral("^<<(?<job>\\w+"));
  const CFormatStudio::EditorRow* pattern = row(20);
  ASSERT_NE(pattern, nullptr);
  EXPECT_TRUE(pattern->checkText->text().startsWith(QStringLiteral("\u2715 ")))
      << pattern->checkText->text().toStdString();

  // The preview names the error and where it is.
  ASSERT_TRUE(
      waitForPreviewOf([](const FormatPreview& preview) { return hasErrorDiagnostic(preview.diagnostics); }));
  EXPECT_TRUE(studio().statusIsError());
  const std::vector<std::string> locations = listColumn(studio().diagnosticsList(), 1);
  // Diagnostics give the place as a path into the definition, here the pattern member of the
  // envelope.
  EXPECT_NE(std::find(locations.begin(), locations.end(), "envelope.pattern"), locations.end());

  // Save refuses; the row in error is selected again.
  studio().selectNode(StudioNode{static_cast<std::uint8_t>(StudioNodeKind::General), -1, -1});
  studio().saveButton()->click();
  EXPECT_TRUE(studio().statusText().starts_with(u"Not saved: 1 error - fix them first (DIAGNOSTICS)"))
      << toUtf8(studio().statusText());
  EXPECT_TRUE(studio().statusIsError());
  // The status line shows the text, cut with an ellipsis where it does not fit.
  const QString shown = studio().statusLine()->text();
  const QString whole = ui::toQString(studio().statusText());
  // A cut text is accepted if the part before the ellipsis is the beginning of the full one;
  // chopped(1) removes the ellipsis for that comparison.
  EXPECT_TRUE(shown == whole || (shown.endsWith(QChar(0x2026)) && whole.startsWith(shown.chopped(1))))
      << shown.toStdString();
  EXPECT_EQ(studio().statusLine()->property("Varnek.TextRole").toInt(),
            static_cast<int>(ui::TextRole::Error));
  EXPECT_EQ(studio().selection().kind, static_cast<std::uint8_t>(StudioNodeKind::CommonPattern));
  // A refused save leaves the draft unsaved and the folder without a file for it.
  EXPECT_TRUE(studio().dirty());
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/Formats/jobs.vnkformat.json")));

  // Mended, the next outcome is shown in the muted colour again.
  typeIntoRow(20, QStringLiteral("^<<(?<job>\\w+)>> took (?<units>\\d+) units$"));
  ASSERT_TRUE(waitForPreviewOf(
      [](const FormatPreview& preview) { return !hasErrorDiagnostic(preview.diagnostics); }));
  EXPECT_FALSE(studio().statusIsError());
  EXPECT_EQ(studio().statusLine()->property("Varnek.TextRole").toInt(),
            static_cast<int>(ui::TextRole::Muted));
}

// Each "a" can match either branch of (a|a), so the forty letters can be split in about 2^40 ways.
// The "!" at the end keeps "$" from matching, and the engine would try them one after another
// until its limit stops it.
TEST_F(FormatStudioFrameTest, APatternThatBacktracksWithoutEndIsCutByItsLimitAndSaysSo) {
  openLog("runaway.log", std::string(40, 'a') + "!\n");
  chooseMenuItem(cmd::kCreateFormatForLog);
  defineJobsFormat();
  studio().selectNode(StudioNode{static_cast<std::uint8_t>(StudioNodeKind::CommonPattern), -1, -1});
  // Both group names of the defined fields are kept, so the fields still have their groups and the
  // outcome depends on the limit alone.
  typeIntoRow(20, QStringLiteral("^(?<job>(a|a)+)(?<units>\\d*)$"));
  // The parse is cut by the engine's limit and the preview says so, in the pipeline and the diagnostics.
  ASSERT_TRUE(waitForPreviewOf([](const FormatPreview& preview) {
    return std::any_of(preview.diagnostics.begin(), preview.diagnostics.end(), [](const FormatDiagnostic& d) {
      return d.message == u"The pattern exceeded the regex engine's limits on this record";
    });
  }));
  // The third column holds each step's result, which carries the reason along with the plain "does
  // not match".
  const std::vector<std::string> results = listColumn(studio().pipelineList(), 2);
  EXPECT_NE(
      std::find(results.begin(), results.end(),
                "the common pattern does not match this record - The pattern exceeded the regex engine's "
                "limits on this record"),
      results.end());
}

// Import separates two kinds of bad input: members of the wrong type are refused and change
// nothing, whereas a well-formed definition with a bad pattern is taken over and only Save is
// blocked.
TEST_F(FormatStudioFrameTest, ExportAndImportRoundTripByteForByteAndWrongTypesAreRefused) {
  openLog("jobs.log", kJobsLog);
  chooseMenuItem(cmd::kCreateFormatForLog);
  defineJobsFormat();
  const std::u16string exported = folder.wide("jobs.vnkformat.json");
  studio().exportDefinition(exported, false);
  EXPECT_EQ(studio().statusText(), u"Exported (definition only): " + exported);
  // Binary mode keeps line endings as they are on disk, so the comparison covers every byte.
  const auto bytesOf = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string first = bytesOf(folder.path("jobs.vnkformat.json"));
  // A file that cannot be read gives an empty string, and two empty strings would pass as equal
  // below.
  ASSERT_FALSE(first.empty());

  studio().importDefinition(exported);
  EXPECT_FALSE(studio().statusIsError()) << toUtf8(studio().statusText());
  // Exporting what was just imported has to write the same bytes, which shows that neither
  // direction loses or reorders a member.
  studio().exportDefinition(folder.wide("again.vnkformat.json"), false);
  EXPECT_EQ(bytesOf(folder.path("again.vnkformat.json")), first);

  // Members of the wrong JSON types: refused with where and why; the draft stays as it was.
  folder.write(
      "wrong.vnkformat.json",
      R"({"schemaVersion": 1, "id": "wrong-types", "name": 7, "framing": {"kind": "line", "maxLines": "many"}})");
  studio().importDefinition(folder.wide("wrong.vnkformat.json"));
  EXPECT_TRUE(studio().statusIsError());
  // The name is a number and maxLines is a string; the message begins with the name.
  EXPECT_TRUE(studio().statusText().starts_with(u"Not imported: name: ")) << toUtf8(studio().statusText());
  EXPECT_EQ(studio().draft().id, u"jobs");
  // The draft is still "jobs" here, so saving must not create a file under the refused id.
  studio().saveButton()->click();
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/Formats/wrong-types.vnkformat.json")));

  // A pattern that does not compile is kept, shown and blocks Save.
  folder.write("badpattern.vnkformat.json",
               R"({"schemaVersion": 1, "id": "bad-pattern", "name": "Bad", "framing": {"kind": "line"},
                   "envelope": {"pattern": "(unclosed"}})");
  studio().importDefinition(folder.wide("badpattern.vnkformat.json"));
  EXPECT_EQ(studio().draft().id, u"bad-pattern");
  // The definition has no recordTypes and one broken pattern, which gives the counts 0 and 1 in
  // the text.
  EXPECT_TRUE(studio().statusText().starts_with(u"Imported \"Bad\" (0 record types, 1 errors)"))
      << toUtf8(studio().statusText());
  studio().saveButton()->click();
  EXPECT_TRUE(studio().statusText().starts_with(u"Not saved: 1 error")) << toUtf8(studio().statusText());
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/Formats/bad-pattern.vnkformat.json")));
}

TEST_F(FormatStudioFrameTest, ToolsOpensTheStudioOnTheActiveFilesCustomProfile) {
  openLog("jobs.log", kJobsLog);
  chooseMenuItem(cmd::kCreateFormatForLog);
  defineJobsFormat();
  studio().saveButton()->click();
  ASSERT_EQ(studio().statusText(), u"Saved");
  studio().close();
  // Closing hides the window but the studio object can still be asked, so its state is checked
  // afterwards.
  EXPECT_FALSE(studio().windowOpen());

  QAction* saved = openedCustomFormatItem(*frame->menuBar(), QStringLiteral("jobs format"));
  ASSERT_NE(saved, nullptr);
  saved->trigger();
  // The menu command below opens the studio on the profile of the active file, so the file has to
  // be read with "jobs" first.
  ASSERT_EQ(frame->activeDocument()->formatReference().customId, u"jobs");
  chooseMenuItem(cmd::kCustomFormatStudio);
  EXPECT_TRUE(studio().windowOpen());
  EXPECT_EQ(studio().draft().id, u"jobs");
  // The draft was loaded from the installed profile and not edited, so there is nothing to save.
  EXPECT_FALSE(studio().dirty());
  // An installed profile's id is shown read-only.
  const CFormatStudio::EditorRow* id = row(0);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->kind, CFormatStudio::RowKind::ReadOnly);
}

// Covers the folder default from both ends: the dialog that writes it, and the files of that
// folder, open or opened later, that follow it.
TEST_F(FormatStudioFrameTest, SetFormatForThisFolderWritesTheVarnekAndTheFolderIsReadWithIt) {
  openLog("logs/jobs.log", kJobsLog);
  chooseMenuItem(cmd::kCreateFormatForLog);
  defineJobsFormat();
  studio().saveButton()->click();
  ASSERT_EQ(studio().statusText(), u"Saved");
  studio().close();
  DocumentSession& first = *frame->activeDocument();
  // Saving a profile does not by itself change how an open file is read, so the change seen later
  // comes from the folder setting.
  ASSERT_EQ(first.formatReference().kind, kFormatText);

  QAction* action = test::openedMenuItem(*frame->menuBar(), cmd::kSetFormatForFolder);
  ASSERT_NE(action, nullptr);
  ASSERT_TRUE(action->isEnabled());
  std::string note;
  // The dialog runs inside the trigger below and holds it until it closes, so the callback that
  // answers it is set up beforehand.
  test::ModalAnswers answers({[&](QWidget& dialog) {
    auto* pick = dynamic_cast<CFormatPickDlg*>(&dialog);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Format for This Folder"));
    // The document's own format is preselected; the user picks the new profile.
    EXPECT_EQ(pick->formatAt(pick->list()->currentRow())->kind, kFormatText);
    const QList<QListWidgetItem*> found =
        pick->list()->findItems(QStringLiteral("jobs format (custom: jobs)"), Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    pick->list()->setCurrentItem(found[0]);
    // The note is copied while the dialog is open and after the profile is selected, since its
    // text names the chosen format.
    note = pick->note()->text().toStdString();
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Save")) button->click();
  }});
  action->trigger();
  // Zero unanswered callbacks proves that the dialog did appear; without this the checks inside
  // the callback might not have run at all.
  EXPECT_EQ(answers.unanswered(), 0u);
  const std::string config = folder.path("logs/.varnek");
  EXPECT_EQ(note, "Writes " + config + ": the folder default -> custom:jobs");
  ASSERT_TRUE(std::filesystem::exists(config));
  EXPECT_EQ(frame->components().status_->statusText(), u"Saved " + utf8ToUtf16(config));
  std::ifstream in(config);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"custom:jobs\""), std::string::npos) << text;

  // The open file follows at once, and so does a second file of the folder when it is opened.
  EXPECT_EQ(first.formatReference().customId, u"jobs");
  openLog("logs/more.log", "<<delta>> took 3 units\n");
  DocumentSession& second = *frame->activeDocument();
  EXPECT_EQ(second.formatReference().kind, kFormatCustom);
  EXPECT_EQ(second.formatReference().customId, u"jobs");
  // The source tells that the format came from the folder's setting and was not recognised from
  // the content.
  EXPECT_EQ(second.detected().source, FormatSource::FolderDefault);
  // The command line gives the same answer for the second file and names the configuration file as
  // the reason.
  const std::string why = runCli({"formats", "resolve", folder.path("logs/more.log")});
  EXPECT_NE(why.find("custom:jobs"), std::string::npos) << why;
  EXPECT_NE(why.find(".varnek"), std::string::npos) << why;
}

// The favourite items of the View menu's format menu, as they read when it opens.
std::vector<std::string> favouriteItems(CMainFrame& frame) {
  std::vector<std::string> items;
  for (QMenu* popup : frame.menuBar()->findChildren<QMenu*>()) {
    if (!isFavoriteFormatsMenu(*popup)) continue;
    // The favourites are refreshed when the menu opens, so the signal is sent before its items are
    // read.
    Q_EMIT popup->aboutToShow();
    // Only the favourites themselves and the placeholder for an empty list are taken; the menu's
    // commands for adding and managing are left out.
    for (const QAction* action : popup->actions())
      if (kFavouriteFormatBand.contains(commandIdOf(action)) ||
          commandIdOf(action) == cmd::kNoFavouriteFormats)
        items.push_back(action->text().toStdString());
    break;
  }
  return items;
}

// Takes the list through adding, reordering, removing and a restart, checking the settings in
// memory and, where it matters, the file on disk.
TEST_F(FormatStudioFrameTest, FavouritesAreAddedReorderedRemovedAndKeptAcrossARestart) {
  openLog("data.csv", "time,level,message\n2026-01-02,INFO,start\n2026-01-02,WARN,slow\n");
  EXPECT_EQ(favouriteItems(*frame), (std::vector<std::string>{"(no favorite formats)"}));
  QAction* add = test::openedMenuItem(*frame->menuBar(), cmd::kAddFavouriteFormat);
  ASSERT_NE(add, nullptr);
  // The item names the format of the active document, which was recognised as CSV from its content
  // and name.
  EXPECT_EQ(add->text(), QStringLiteral("Add CSV (comma) to Fa&vorites"));
  add->trigger();
  // The command's number is a base plus the format's kind, so this switches the document to TSV
  // and the next add concerns TSV.
  frame->dispatchCommand(static_cast<std::uint16_t>(40401 + kFormatTsv));
  test::openedMenuItem(*frame->menuBar(), cmd::kAddFavouriteFormat)->trigger();
  EXPECT_EQ(frame->settings().favoriteFormats, (std::vector<std::u16string>{u"builtin:csv", u"builtin:tsv"}));
  EXPECT_EQ(favouriteItems(*frame), (std::vector<std::string>{"\u2605 CSV (comma)", "\u2605 TSV (tab)"}));
  // The document is read as TSV, the second favourite, so the item at offset 1 carries the check
  // mark.
  EXPECT_TRUE(test::openedMenuItemChecked(*frame->menuBar(), kFavouriteFormatBand.first + 1));
  // A favourite is a View As choice.
  test::openedMenuItem(*frame->menuBar(), kFavouriteFormatBand.first)->trigger();
  EXPECT_EQ(frame->activeDocument()->formatReference().kind, kFormatCsv);

  // Reordered in the dialog: TSV first.
  test::ModalAnswers answers({[](QWidget& dialog) {
    auto* favourites = dynamic_cast<CFavoriteFormatsDlg*>(&dialog);
    ASSERT_NE(favourites, nullptr);
    // Item 1 is TSV; moving it up once puts it before CSV, and accepting the dialog takes the new
    // order over.
    favourites->list()->setCurrentItem(favourites->list()->topLevelItem(1));
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == QStringLiteral("Move &Up")) button->click();
    static_cast<QDialog&>(dialog).accept();
  }});
  QAction* manage = test::openedMenuItem(*frame->menuBar(), cmd::kManageFavouriteFormats);
  ASSERT_TRUE(manage != nullptr && manage->isEnabled());
  manage->trigger();
  EXPECT_EQ(frame->settings().favoriteFormats, (std::vector<std::u16string>{u"builtin:tsv", u"builtin:csv"}));
  // The settings in memory change at once, but the file is written later, so the file itself is
  // polled.
  EXPECT_TRUE(test::waitForSavedSettings(folder, [](const Settings& saved) {
    return saved.favoriteFormats == std::vector<std::u16string>{u"builtin:tsv", u"builtin:csv"};
  }));

  // Removed by the same command that added it: CSV is the document's format again.
  QAction* remove = test::openedMenuItem(*frame->menuBar(), cmd::kAddFavouriteFormat);
  // The same command adds or removes depending on whether the document's format is listed;
  // choosing the first favourite above made that format CSV.
  EXPECT_EQ(remove->text(), QStringLiteral("Remove CSV (comma) from Fa&vorites"));
  remove->trigger();
  EXPECT_EQ(frame->settings().favoriteFormats, (std::vector<std::u16string>{u"builtin:tsv"}));
  frame->saveSettings(false);
  // A save that found the configuration lock held comes again on its timer.
  ASSERT_TRUE(test::waitForSavedSettings(folder, [](const Settings& saved) {
    return saved.favoriteFormats == std::vector<std::u16string>{u"builtin:tsv"};
  }));

  // A restart reads them back from settings.ini.
  std::ifstream in(folder.path("data/settings.ini"));
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The saved text is read before the first window goes. The new window gets its settings from
  // that text alone, so a favourite in it can only have come from the file.
  frame.reset();
  start.settings = readSettings(text, nullptr);
  frame = std::make_unique<CMainFrame>(start);
  ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
  EXPECT_EQ(frame->settings().favoriteFormats, (std::vector<std::u16string>{u"builtin:tsv"}));
  openLog("again.csv", "time,level,message\n2026-01-02,INFO,start\n");
  EXPECT_EQ(favouriteItems(*frame), (std::vector<std::string>{"\u2605 TSV (tab)"}));
}

// The text has to match exactly, including the "&" that marks the shortcut letter. A button that
// is not found is recorded as a failure with its text.
QPushButton* dialogButton(QWidget& dialog, const char* text) {
  for (QPushButton* button : dialog.findChildren<QPushButton*>())
    if (button->text() == QString::fromUtf8(text)) return button;
  ADD_FAILURE() << text;
  return nullptr;
}

// The dialog lists each favourite's kind and note, adds from the formats not yet listed, and its
// Edit... opens a custom profile in the studio. A full list refuses one more with a status text.
TEST_F(FormatStudioFrameTest, TheFavouritesDialogAddsFromItsListAndEditsAProfileInTheStudio) {
  openLog("data.csv", "time,level,message\n2026-01-02,INFO,start\n");
  std::filesystem::create_directories(folder.path("data/Formats"));
  // The profile is written straight into the formats folder, so the dialog has to find it there
  // without the studio having saved it.
  folder.write("data/Formats/web.vnkformat.json", test::profileText("web-log"));

  {
    test::ModalAnswers edit({[](QWidget& dialog) {
      auto& favourites = dynamic_cast<CFavoriteFormatsDlg&>(dialog);
      EXPECT_EQ(favourites.list()->topLevelItemCount(), 0);
      EXPECT_TRUE(favourites.note()->text().isEmpty());
      QComboBox* add = favourites.addList();
      // Plain Text leads the built-in formats; the custom profile follows them.
      EXPECT_EQ(add->itemText(0), QStringLiteral("Plain Text"));
      const int web = add->findText(QStringLiteral("N web-log (custom: web-log)"));
      // The custom profile is expected last, after the built-in formats; this also fails if the
      // text was not found, since that gives -1.
      ASSERT_EQ(web, add->count() - 1);
      add->setCurrentIndex(web);
      dialogButton(dialog, "&Add")->click();
      ASSERT_EQ(favourites.list()->topLevelItemCount(), 1);
      EXPECT_EQ(favourites.list()->topLevelItem(0)->text(1), QStringLiteral("Custom"));
      EXPECT_EQ(favourites.note()->text(), QStringLiteral("Your custom format profile."));
      // A format that has become a favourite leaves the list of those that can still be added,
      // which rules out duplicates.
      EXPECT_EQ(add->findText(QStringLiteral("N web-log (custom: web-log)")), -1);
      // The callback ends without accepting the dialog, so Edit itself has to close it and keep
      // the favourite just added, as the settings below show.
      dialogButton(dialog, "&Edit...")->click();
    }});
    QAction* manage = test::openedMenuItem(*frame->menuBar(), cmd::kManageFavouriteFormats);
    ASSERT_NE(manage, nullptr);
    manage->trigger();
  }
  EXPECT_EQ(frame->settings().favoriteFormats, (std::vector<std::u16string>{u"custom:web-log"}));
  ASSERT_NE(test::topLevelWindowOf<CFormatStudio>(), nullptr);
  EXPECT_TRUE(studio().isVisible());
  EXPECT_EQ(studio().draft().id, u"web-log");

  {
    test::ModalAnswers fill({[](QWidget& dialog) {
      // The loop ends when the dialog disables the button at its limit. One favourite is already
      // listed, so fifteen more are added to reach sixteen.
      QPushButton* add = dialogButton(dialog, "&Add");
      while (add->isEnabled()) add->click();
      EXPECT_EQ(dynamic_cast<CFavoriteFormatsDlg&>(dialog).list()->topLevelItemCount(), 16);
      static_cast<QDialog&>(dialog).accept();
    }});
    test::openedMenuItem(*frame->menuBar(), cmd::kManageFavouriteFormats)->trigger();
  }
  const std::vector<std::u16string> full = frame->settings().favoriteFormats;
  ASSERT_EQ(full.size(), 16u);
  // Looks for a built-in format that can be viewed but is not yet a favourite, and makes it the
  // document's format; with a listed one the command would remove it and not meet the limit.
  for (const BuiltinFormat& info : builtinFormats()) {
    if (info.kind == kFormatCustom || info.status == FormatStatus::Planned ||
        std::find(full.begin(), full.end(), u"builtin:" + std::u16string(info.key)) != full.end())
      continue;
    frame->dispatchCommand(static_cast<std::uint16_t>(40401 + info.kind));
    break;
  }
  frame->dispatchCommand(static_cast<std::uint16_t>(cmd::kAddFavouriteFormat));
  EXPECT_EQ(frame->settings().favoriteFormats, full);
  EXPECT_EQ(frame->components().status_->statusText(),
            u"At most 16 favorite formats - remove one in View As > Manage Favorite Formats.");
}

// An installed format that drops a field an enabled alert rule tests asks before saving; Cancel (the
// default) keeps the saved version, Save Anyway saves. A disabled rule on the field is not named.
class FormatStudioAlertFieldsTest : public test::StudioFrameFixture {
 protected:
  // The rules are stored before the fixture's own SetUp creates the window, so they are already on
  // disk when the program starts.
  void SetUp() override {
    AlertDefinitionStore store(folder.wide("data/Alerts"));
    store.load();
    AlertDefinition slow = test::diskFullAlert(1, folder.wide("jobs.log"));
    slow.name = u"Slow jobs";
    // The rule writes the field as "Units" while the format calls it "units"; the question still
    // has to name the rule, so case must not matter.
    slow.condition.predicate = PredicateNode::group(
        {PredicateNode::fromCondition(FieldCondition{u"Units", FieldConditionOp::Greater, u"40"})});
    ASSERT_TRUE(store.save(slow));
    // The copy tests the same field and is switched off, so its absence from the question can only
    // come from being disabled.
    AlertDefinition old = slow;
    old.id = u"a0000000000000002";
    old.number = 2;
    old.name = u"Old rule";
    old.enabled = false;
    ASSERT_TRUE(store.save(old));
    StudioFrameFixture::SetUp();
  }

  // Joins the text of every label in the dialog, with a bar between them, so a test can search for
  // a phrase without knowing which label holds it.
  static std::string dialogTexts(QWidget& dialog) {
    std::string texts;
    for (QLabel* label : dialog.findChildren<QLabel*>()) texts += label->text().toStdString() + "|";
    return texts;
  }
};

TEST_F(FormatStudioAlertFieldsTest, RemovingAFieldAnAlertTestsAsksBeforeSaving) {
  openLog("jobs.log", kJobsLog);
  chooseMenuItem(cmd::kCreateFormatForLog);
  defineJobsFormat();
  studio().saveButton()->click();
  ASSERT_EQ(studio().statusText(), u"Saved");

  // Index 1 is the second common field, "units", the one the alert rule tests; "job" at index 0
  // remains.
  studio().selectNode(StudioNode{static_cast<std::uint8_t>(StudioNodeKind::CommonField), -1, 1});
  studioButton("Remo&ve")->click();
  ASSERT_EQ(studio().draft().fields.size(), 1u);
  const std::filesystem::path saved = folder.path("data/Formats/jobs.vnkformat.json");
  // The time of the last write is kept so that a cancelled save can be shown not to have touched
  // the file.
  const auto before = std::filesystem::last_write_time(saved);
  std::string shown;
  {
    test::ModalAnswers answers({[&](QWidget& dialog) {
      auto* ask = qobject_cast<ui::CMessageDlg*>(&dialog);
      ASSERT_NE(ask, nullptr);
      EXPECT_EQ(ask->windowTitle(), QStringLiteral("Custom Format Studio"));
      ASSERT_NE(ask->button(1001), nullptr);
      EXPECT_EQ(ask->button(1001)->text(), QStringLiteral("&Save Anyway"));
      EXPECT_TRUE(ask->button(ui::kIdCancel)->isDefault());
      shown = dialogTexts(dialog);
      // Escape has to act as Cancel, the default button, and not as consent to save.
      QTest::keyClick(ask, Qt::Key_Escape);
    }});
    studio().saveButton()->click();
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_NE(shown.find("Alert rules test fields this version removes."), std::string::npos) << shown;
  // The blank line directly after "Slow jobs" shows that no second rule is listed, so the disabled
  // one was left out.
  EXPECT_NE(
      shown.find("Removed: units\nRules: Slow jobs\n\nAfter saving, these rules no longer match records "
                 "of this format."),
      std::string::npos)
      << shown;
  EXPECT_TRUE(studio().dirty());
  EXPECT_EQ(std::filesystem::last_write_time(saved), before);

  // The cancelled save changed nothing, so the same question comes again and this time gets the
  // other answer.
  test::ModalAnswers answers(
      {[](QWidget& dialog) { qobject_cast<ui::CMessageDlg*>(&dialog)->button(1001)->click(); }});
  studio().saveButton()->click();
  EXPECT_EQ(answers.unanswered(), 0u);
  // Only the beginning is compared, which leaves room for further words after "Saved".
  EXPECT_EQ(studio().statusText().substr(0, 5), u"Saved");
  EXPECT_FALSE(studio().dirty());
}

}  // namespace
}  // namespace qv::app
