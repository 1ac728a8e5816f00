// The Custom Format Studio in a running main window: a log read as plain text taught a format from its
// own lines, saved, listed and read with it; a definition with an error refused; import and export.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/commands/CommandIds.h"
#include "app/formatmenu/FormatMenu.h"
#include "app/formatstudio/CFormatStudio.h"
#include "app/frame/CMainFrame.h"
#include "app/menus/MainMenu.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/recordpane/CLineView.h"
#include "cli/run/CommandRunner.h"
#include "cli/support/CliTestSupport.h"
#include "core/text/Utf.h"
#include "documents/session/DocumentSession.h"
#include "support/ModalAnswers.h"
#include "support/OpenedMenuItem.h"
#include "support/QtWaitFor.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Runs the studio inside a real CMainFrame with its own temporary data folder, using menu items,
// key strokes and button clicks. A test opens a log, triggers the create-format command, which
// opens the studio on a draft made from the log, and usually calls defineJobsFormat to swap the
// template's pattern and fields for its own. Previews arrive later than the edits, so checks on
// them wait through waitForPreviewOf. Saving is judged by the status text and by the files under
// data/Formats. The three log lines share one shape, so a single pattern reads them.
constexpr char kJobsLog[] = "<<alpha>> took 17 units\n<<beta>> took 42 units\n<<gamma>> took 5 units\n";
constexpr std::uint16_t kStudioRecordPane = 40332;

using StudioNode = CFormatStudio::DefinitionNode;
using StudioNodeKind = CFormatStudio::NodeKind;

class FormatStudioFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The start request has to be complete before the frame is constructed from it: the data
    // folder keeps the test's files apart, no earlier session brings in tabs, and the inspector is
    // on because a test reads its rows.
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.settings.window.inspector = true;
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(QRect(0, 0, 1000, 700)));
    frame->show();
    // Handling one event can post others, so several rounds are run after show. The number is
    // fixed, which keeps SetUp from waiting on a condition.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Opens the file through the same command structure that carries open requests between
  // processes. The folder returns a narrow path, hence the conversion to UTF-16.
  void openLog(const std::string& name, const std::string& text) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write(name, text)));
    frame->openFiles(open);
  }

  // Chooses the menu item as the user does: the menu opens (its states are set) and the item is
  // triggered; the template question, when one comes, is answered with `templateButton`.
  void chooseMenuItem(std::uint32_t id, int templateButton = 1001) {
    QAction* action = test::openedMenuItem(*frame->menuBar(), id);
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isEnabled()) << id;
    // Installed before the trigger because the question blocks inside it. A failed ASSERT in this
    // helper returns from the helper alone, not from the test, and an answer that was not needed
    // goes unreported.
    test::ModalAnswers answers({[templateButton](QWidget& dialog) {
      auto* message = qobject_cast<ui::CMessageDlg*>(&dialog);
      ASSERT_NE(message, nullptr);
      ASSERT_NE(message->button(templateButton), nullptr);
      message->button(templateButton)->click();
    }});
    action->trigger();
  }

  // Dereferences the frame's studio, so call it only after a menu command has created one.
  CFormatStudio& studio() { return *frame->formatStudio(); }

  QPushButton* studioButton(const char* text) {
    // The text is compared with its ampersand, so callers write "Remo&ve" and not "Remove". A miss
    // records a failure and returns null.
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
      // Selecting and deleting first makes the typed text replace the old one. Real key events are
      // sent so that the editor's own change handling runs, which setting the text directly could
      // bypass.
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
    // Null means that the node now selected has no row with this id, so select the node before
    // asking.
    return nullptr;
  }

  // The newest preview has arrived: it answers the draft as it stands now.
  bool waitForPreviewOf(const std::function<bool(const FormatPreview&)>& holds,
                        std::chrono::seconds limit = std::chrono::seconds(20)) {
    // A preview that has not arrived counts as not yet holding. A timeout returns false without
    // recording a failure, which is why callers wrap the call in ASSERT_TRUE.
    return test::waitForQtCondition([&] { return studio().preview() && holds(*studio().preview()); }, limit);
  }

  std::vector<std::string> listColumn(QTreeWidget* list, int column) {
    std::vector<std::string> texts;
    // Reads top-level items in their display order; nested items are left out.
    for (int i = 0; i < list->topLevelItemCount(); ++i)
      texts.push_back(list->topLevelItem(i)->text(column).toStdString());
    return texts;
  }

  // Defines the jobs layout: the common pattern and the two fields it captures.
  void defineJobsFormat() {
    // The editor rows belong to the selected node, so the node is chosen before its row is typed
    // into.
    studio().selectNode(StudioNode{static_cast<std::uint8_t>(StudioNodeKind::CommonPattern), -1, -1});
    // On "<<alpha>> took 17 units" the group job captures alpha and units captures 17. The anchors
    // make the pattern cover the whole line.
    typeIntoRow(20, QStringLiteral("^<<(?<job>\\w+)>> took (?<units>\\d+) units$"));
    // The template's own fields read groups this pattern has not: remove them, add the two it has.
    while (!studio().draft().fields.empty()) {
      // Index 0 is right each time because removing a field moves the next one to the front: three
      // fields take three rounds.
      studio().selectNode(StudioNode{static_cast<std::uint8_t>(StudioNodeKind::CommonField), -1, 0});
      studioButton("Remo&ve")->click();
    }
    // Adding a field also selects it, so rows 21 and 22 can be filled in without a selectNode
    // call.
    studioButton("Add &Field")->click();
    typeIntoRow(21, QStringLiteral("job"));
    typeIntoRow(22, QStringLiteral("job"));
    studioButton("Add &Field")->click();
    typeIntoRow(21, QStringLiteral("units"));
    typeIntoRow(22, QStringLiteral("units"));
  }

  std::string runCli(const std::vector<std::string>& arguments) {
    auto parsed = std::get<cli::ParsedCommandLine>(test::parse(arguments));
    cli::CommandEnvironment environment;
    // The command line is pointed at the frame's data folder, so it lists what the studio has
    // written there.
    environment.dataFolder.dataFolder = folder.wide("data");
    test::CapturedOutput output;
    EXPECT_EQ(cli::runHeadless(parsed, environment, output), 0) << output.err;
    return output.out;
  }

  // The order matters on destruction: the frame goes first, while its start request and the folder
  // holding its files still exist.
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FormatStudioFrameTest, ALogReadAsTextIsTaughtAFormatSavedListedAndReadWithIt) {
  openLog("jobs.log", kJobsLog);
  DocumentSession& document = *frame->activeDocument();
  // Fixes the starting point: the log is read as plain text, so the custom kind found later must
  // come from the menu choice.
  ASSERT_EQ(document.formatReference().kind, kFormatText);

  chooseMenuItem(cmd::kCreateFormatForLog);
  ASSERT_NE(frame->formatStudio(), nullptr);
  EXPECT_TRUE(studio().isVisible());
  // The id is the file name without its extension, and the name adds " format" to it.
  EXPECT_EQ(studio().draft().id, u"jobs");
  EXPECT_EQ(studio().draft().name, u"jobs format");
  ASSERT_FALSE(studio().samples().empty());
  // The sample holds the three records joined by line breaks, without the break that ends the
  // file.
  EXPECT_EQ(studio().samples()[0].text,
            u"<<alpha>> took 17 units\n<<beta>> took 42 units\n<<gamma>> took 5 units");
  EXPECT_EQ(studio().samples()[0].name, u"3 records from line 1");
  EXPECT_EQ(studio().samples()[0].fileName, u"jobs.log");
  EXPECT_EQ(studio().windowTitle(), QStringLiteral("jobs format - Custom Format Studio"));

  defineJobsFormat();
  EXPECT_TRUE(studio().dirty());
  EXPECT_TRUE(studio().windowTitle().startsWith(QStringLiteral("\u25CF ")));
  // Typing produces intermediate drafts, whose previews may arrive first. Asking for two fields
  // and no error waits for one that answers the finished definition.
  ASSERT_TRUE(waitForPreviewOf([](const FormatPreview& preview) {
    return preview.record.fields.size() == 2 && !hasErrorDiagnostic(preview.diagnostics);
  }));
  EXPECT_EQ(listColumn(studio().fieldsList(), 0), (std::vector<std::string>{"job", "units"}));
  // The values come from the first of the three sample lines, although the sample contains them
  // all.
  EXPECT_EQ(listColumn(studio().fieldsList(), 1), (std::vector<std::string>{"alpha", "17"}));
  EXPECT_EQ(studio().sourceView()->toPlainText().toStdString(),
            "<<alpha>> took 17 units\n<<beta>> took 42 units\n<<gamma>> took 5 units");
  EXPECT_TRUE(studio().statusText().starts_with(u"Preview ")) << toUtf8(studio().statusText());

  studio().saveButton()->click();
  EXPECT_EQ(studio().statusText(), u"Saved");
  EXPECT_FALSE(studio().dirty());
  EXPECT_TRUE(std::filesystem::exists(folder.path("data/Formats/jobs.vnkformat.json")));
  // The listing goes through the command line, so it shows that the saved file can be read back
  // outside the window.
  EXPECT_NE(runCli({"formats", "custom", "list"}).find("jobs"), std::string::npos);

  // View As lists it at once; choosing it reads the log with it.
  QMenu* custom = nullptr;
  for (QMenu* popup : frame->menuBar()->findChildren<QMenu*>())
    if (isCustomFormatsMenu(*popup)) custom = popup;
  ASSERT_NE(custom, nullptr);
  // The signal is sent by hand, since the menu is not really opened here and its items are brought
  // up to date when it is about to show.
  Q_EMIT custom->aboutToShow();
  QAction* item = nullptr;
  for (QAction* action : custom->actions())
    if (action->text() == QStringLiteral("jobs format")) item = action;
  ASSERT_NE(item, nullptr);
  ASSERT_TRUE(item->isEnabled());
  item->trigger();
  EXPECT_EQ(document.formatReference().kind, kFormatCustom);
  EXPECT_EQ(document.formatReference().customId, u"jobs");

  frame->dispatchCommand(kStudioRecordPane);
  ASSERT_NE(frame->lineView(), nullptr);
  // The record's fields are filled in after the pane appears, so the JSON is polled until both the
  // field name and the first line's value are there.
  EXPECT_TRUE(test::waitForQtCondition([&] {
    const std::u16string json = frame->lineView()->fieldsAsJson();
    return json.find(u"\"job\"") != std::u16string::npos && json.find(u"alpha") != std::u16string::npos;
  })) << toUtf8(frame->lineView()->fieldsAsJson());
  CInspectorPanel* inspector = frame->inspectorPanel();
  ASSERT_NE(inspector, nullptr);
  EXPECT_TRUE(test::waitForQtCondition([&] {
    // Label and value must sit in the same field row; finding "units" in one row and "17" in
    // another would not count.
    for (const InspectorSection& section : inspector->view()->model().sections)
      for (const InspectorRow& row : section.rows)
        if (row.isField && row.label == u"units" && row.value == u"17") return true;
    return false;
  }));
}

TEST_F(FormatStudioFrameTest, ADefinitionWithAnErrorIsRefusedWithItsRowAndReasonAndNothingIsSaved) {
  openLog("jobs.log", kJobsLog);
  chooseMenuItem(cmd::kCreateFormatForLog);
  defineJobsFormat();
  studio().selectNode(StudioNode{static_cast<std::uint8_t>(StudioNodeKind::CommonPattern), -1, -1});
  // Leaves the named group unclosed, so the pattern cannot compile. The row's own mark is checked
  // at once, while the diagnostics below have to wait for a preview.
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
  EXPECT_NE(std::find(locations.begin(), locations.end(), "envelope.pattern"), locations.end());

  // Save refuses; the row in error is selected again.
  studio().selectNode(StudioNode{static_cast<std::uint8_t>(StudioNodeKind::General), -1, -1});
  studio().saveButton()->click();
  EXPECT_TRUE(studio().statusText().starts_with(u"Not saved: 1 error - fix them first (DIAGNOSTICS)"))
      << toUtf8(studio().statusText());
  EXPECT_TRUE(studio().statusIsError());
  EXPECT_EQ(studio().selection().kind, static_cast<std::uint8_t>(StudioNodeKind::CommonPattern));
  // A refused save must keep the draft marked as changed, so that the user's edits still count as
  // unsaved.
  EXPECT_TRUE(studio().dirty());
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/Formats/jobs.vnkformat.json")));
}

TEST_F(FormatStudioFrameTest, APatternThatBacktracksWithoutEndIsCutByItsLimitAndSaysSo) {
  // The closing "!" makes the match fail only after the run of letters. With two equal choices for
  // each of 40 letters, a plain backtracking search has about 2 to the power of 40 ways to try,
  // far too many to finish.
  openLog("runaway.log", std::string(40, 'a') + "!\n");
  chooseMenuItem(cmd::kCreateFormatForLog);
  defineJobsFormat();
  studio().selectNode(StudioNode{static_cast<std::uint8_t>(StudioNodeKind::CommonPattern), -1, -1});
  // Keeps the groups job and units, which the draft's two fields read, so the pattern itself stays
  // valid and the failure arises while matching.
  typeIntoRow(20, QStringLiteral("^(?<job>(a|a)+)(?<units>\\d*)$"));
  // The parse is cut by the engine's limit and the preview says so, in the pipeline and the diagnostics.
  ASSERT_TRUE(waitForPreviewOf([](const FormatPreview& preview) {
    return std::any_of(preview.diagnostics.begin(), preview.diagnostics.end(), [](const FormatDiagnostic& d) {
      return d.message == u"The pattern exceeded the regex engine's limits on this record";
    });
  }));
  // The pipeline must carry the reason as well as the mismatch; "does not match" alone would hide
  // that the search was cut short.
  const std::vector<std::string> results = listColumn(studio().pipelineList(), 2);
  EXPECT_NE(
      std::find(results.begin(), results.end(),
                "the common pattern does not match this record - The pattern exceeded the regex engine's "
                "limits on this record"),
      results.end());
}

TEST_F(FormatStudioFrameTest, ExportAndImportRoundTripByteForByteAndWrongTypesAreRefused) {
  openLog("jobs.log", kJobsLog);
  chooseMenuItem(cmd::kCreateFormatForLog);
  defineJobsFormat();
  const std::u16string exported = folder.wide("jobs.vnkformat.json");
  studio().exportDefinition(exported, false);
  EXPECT_EQ(studio().statusText(), u"Exported (definition only): " + exported);
  // Binary mode keeps line endings untranslated, which a byte-for-byte comparison needs.
  const auto bytesOf = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  };
  const std::string first = bytesOf(folder.path("jobs.vnkformat.json"));
  // A file that could not be opened also reads as empty, and two empty strings would compare equal
  // further down.
  ASSERT_FALSE(first.empty());

  studio().importDefinition(exported);
  EXPECT_FALSE(studio().statusIsError()) << toUtf8(studio().statusText());
  // Exporting again after the import shows that nothing was lost or reordered on the way through
  // the draft.
  studio().exportDefinition(folder.wide("again.vnkformat.json"), false);
  EXPECT_EQ(bytesOf(folder.path("again.vnkformat.json")), first);

  // Members of the wrong JSON types: refused with where and why; the draft stays as it was.
  folder.write(
      "wrong.vnkformat.json",
      R"({"schemaVersion": 1, "id": "wrong-types", "name": 7, "framing": {"kind": "line", "maxLines": "many"}})");
  studio().importDefinition(folder.wide("wrong.vnkformat.json"));
  EXPECT_TRUE(studio().statusIsError());
  // The file has two members of the wrong type, a number for name and a string for maxLines. The
  // message starts with name.
  EXPECT_TRUE(studio().statusText().starts_with(u"Not imported: name: ")) << toUtf8(studio().statusText());
  EXPECT_EQ(studio().draft().id, u"jobs");
  // The draft is still jobs, so whatever Save does now must not leave a file under the rejected
  // id.
  studio().saveButton()->click();
  EXPECT_FALSE(std::filesystem::exists(folder.path("data/Formats/wrong-types.vnkformat.json")));

  // A pattern that does not compile is kept, shown and blocks Save.
  folder.write("badpattern.vnkformat.json",
               R"({"schemaVersion": 1, "id": "bad-pattern", "name": "Bad", "framing": {"kind": "line"},
                   "envelope": {"pattern": "(unclosed"}})");
  studio().importDefinition(folder.wide("badpattern.vnkformat.json"));
  // Unlike the file before it, this one has the right JSON types, so its draft replaces the
  // current one and the bad pattern is reported as an error to be mended in the studio.
  EXPECT_EQ(studio().draft().id, u"bad-pattern");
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
  // Fatal on failure, because the rest of the test needs the profile on disk.
  ASSERT_EQ(studio().statusText(), u"Saved");
  studio().close();
  // Closing hides the window but keeps the object, so studio() can still be dereferenced.
  EXPECT_FALSE(studio().windowOpen());

  frame->formatCommands()->viewAsFormatReference(FormatReference{kFormatCustom, u"jobs"});
  ASSERT_EQ(frame->activeDocument()->formatReference().customId, u"jobs");
  // The active document now uses the profile, which is how the command finds what to open without
  // being given an id.
  chooseMenuItem(cmd::kCustomFormatStudio);
  EXPECT_TRUE(studio().windowOpen());
  EXPECT_EQ(studio().draft().id, u"jobs");
  // Loading a saved profile into the editor must not count as an edit.
  EXPECT_FALSE(studio().dirty());
  // An installed profile's id is shown read-only.
  const CFormatStudio::EditorRow* id = row(0);
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->kind, CFormatStudio::RowKind::ReadOnly);
}

}  // namespace
}  // namespace qv::app
