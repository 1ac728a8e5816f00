// The Custom Format Studio's samples, Test All, Use For menu and editor rows in a running main window,
// used through its own buttons and menus as the user does.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <utility>

#include "app/commands/CommandIds.h"
#include "app/folderconfig/FolderConfigComponent.h"
#include "app/formatpick/CLocalRuleDlg.h"
#include "app/formatstudio/CFormatStudio.h"
#include "app/frame/formatstudio/StudioFrameFixture.h"
#include "app/frame/support/FramePeers.h"
#include "app/regexworkbench/CRegexWorkbenchDlg.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/DefinitionFields.h"
#include "formats/profile/ProfileWriter.h"
#include "formats/samples/SamplesFile.h"
#include "support/window/FileDialogAnswer.h"
#include "support/window/TopLevelWindow.h"
#include "ui/base/QtText.h"
#include "ui/dialogs/MessageDlg.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

using test::kJobsLog;
using test::ModalAnswers;
using test::openedMenuItem;
using test::StudioNode;
using test::StudioNodeKind;
using test::waitForQtCondition;

// Casts the kind to the number StudioNode stores. An index left at -1 stands for no record type or
// no field, so `node(StudioNodeKind::CommonField, -1, 1)` is the second common field and
// `node(StudioNodeKind::Sample)` needs neither index.
StudioNode node(StudioNodeKind kind, int type = -1, int field = -1) {
  return StudioNode{static_cast<std::uint8_t>(kind), type, field};
}

// The helpers look widgets up in the studio at the moment of the call, so a test selects the node
// whose rows it needs before it uses `choose` or `sampleButton`. Row numbers such as 48 or 51 are
// the editor row ids that the fixture's `row` and `typeIntoRow` take.
class FormatStudioSamplesFrameTest : public test::StudioFrameFixture {
 protected:
  // The studio opened on the jobs log with the jobs layout defined (not saved).
  void openJobsStudio(const std::string& name = "jobs.log") {
    // The log comes first because the menu command makes a format for the open log;
    // `defineJobsFormat` then fills the studio this opened. The draft is left dirty, and the tests
    // that need a saved profile press Save themselves.
    openLog(name, kJobsLog);
    chooseMenuItem(cmd::kCreateFormatForLog);
    defineJobsFormat();
  }

  // Opens the Use For menu with its button; `act` sees the menu as it opened and may name the item to
  // choose, which is then chosen with the keyboard as the user does.
  void useFor(const std::function<QAction*(QMenu&)>& act) { choosePopupItem(studio().useForButton(), act); }

  // Clicks `button`, which opens a popup menu; `act` sees the menu and may name the item to choose.
  void choosePopupItem(QPushButton* button, const std::function<QAction*(QMenu&)>& act) {
    // Set by the first tick that finds a menu, which makes `act` run at most once although the
    // timer keeps firing. It also proves, after the click, that a menu opened at all.
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      // Null until the popup is up, so early ticks just wait for the next one. `seen` is set
      // before `act` and the key press: a chosen item may open a dialog whose own event loop lets
      // this timer fire again.
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (menu == nullptr || seen) return;
      seen = true;
      if (QAction* chosen = act(*menu)) {
        // Return triggers the active item, so the choice goes through the menu's keyboard handling
        // instead of a direct trigger().
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
      }
      // When `act` returns null, nothing has closed the menu yet. Closing it here lets the
      // button's click return; after a choice the menu is normally hidden already.
      if (menu->isVisible()) menu->close();
    });
    // The timer has to run before the click: `seen` is checked as soon as click() returns, so the
    // menu must be found and answered by events handled during that call.
    poll.start();
    button->click();
    EXPECT_TRUE(seen);
  }

  // Finds an entry by the number kept in its data. Separators are passed over, since an action
  // without data reads as 0 and could be taken for an entry with that id. Null means no such
  // entry, which `choosePopupItem` treats as choosing nothing.
  static QAction* item(QMenu& menu, int id) {
    for (QAction* action : menu.actions())
      if (action->data().toInt() == id && !action->isSeparator()) return action;
    return nullptr;
  }

  // Leaves separators out, so `back()` is the last entry with a text. The Use For tests read the
  // menu's hint about what is missing there.
  static std::vector<std::string> texts(QMenu& menu) {
    std::vector<std::string> all;
    for (const QAction* action : menu.actions())
      if (!action->isSeparator()) all.push_back(action->text().toStdString());
    return all;
  }

  // Compares the whole button text among the rows shown now. It reports with ADD_FAILURE because
  // the fatal ASSERT macros only work in functions that return void.
  QPushButton* sampleButton(const char* text) {
    for (const CFormatStudio::EditorRow& one : studio().rows())
      for (QPushButton* button : one.buttons)
        if (button->text() == QString::fromUtf8(text)) return button;
    ADD_FAILURE() << text;
    return nullptr;
  }

  // Column 0 is the sample's name, 1 what it is expected to give and 2 its test result, which is
  // an empty text while there are no results.
  std::vector<std::string> gridColumn(int column) { return listColumn(studio().sampleGrid(), column); }

  // Picks a combo box entry by its exact text. A failed ASSERT here ends only this helper, not the
  // test that called it.
  void choose(std::uint8_t id, const char* text) {
    const CFormatStudio::EditorRow* one = row(id);
    // The id is printed as an int because a std::uint8_t would go to the stream as a character.
    ASSERT_NE(one, nullptr) << int(id);
    auto* combo = qobject_cast<QComboBox*>(one->control);
    ASSERT_NE(combo, nullptr);
    const int index = combo->findText(QString::fromUtf8(text));
    ASSERT_GE(index, 0) << text;
    // Qt signals a change only when the index differs, so choosing the entry that is already shown
    // would not write to the draft.
    combo->setCurrentIndex(index);
  }
};

// Follows one list of samples through its life: one at the start, two after Add Line, three after
// Duplicate, then back down to the placeholder. Later steps rely on the order and the current
// sample the earlier ones leave.
TEST_F(FormatStudioSamplesFrameTest, TheSampleNodeAddsDuplicatesRemovesAndTestsEverySample) {
  openJobsStudio();
  studio().selectNode(node(StudioNodeKind::Sample));
  ASSERT_NE(studio().sampleGrid(), nullptr);
  EXPECT_EQ(gridColumn(0), (std::vector<std::string>{"3 records from line 1"}));

  // Takes the line at the caret, the first of the log, and makes the new sample current. Duplicate
  // therefore copies this one and not the three-record sample.
  sampleButton("Add Line")->click();
  EXPECT_EQ(studio().statusText(), u"Sample added: the current line (2 samples)");
  ASSERT_EQ(studio().samples().size(), 2u);
  EXPECT_EQ(studio().samples()[1].text, u"<<alpha>> took 17 units");
  EXPECT_EQ(studio().currentSample(), 1u);
  sampleButton("Duplicate")->click();
  EXPECT_EQ(studio().statusText(), u"Sample added: a copy (3 samples)");
  EXPECT_EQ(studio().samples()[2].name, studio().samples()[1].name + u" (copy)");
  EXPECT_EQ(studio().samples()[2].text, studio().samples()[1].text);
  // The copy expects five records and frames one.
  typeIntoRow(48, QStringLiteral("5"));
  // The edit reached index 2, which shows that the copy had become current. In the grid "(any)"
  // stands for no expected type and "5 rec." for the count just typed.
  EXPECT_EQ(studio().samples()[2].expectedRecords, 5u);
  EXPECT_EQ(gridColumn(1)[2], "(any) \u00B7 5 rec.");
  // The edit's preview first: landing after the test results, its status would take theirs.
  ASSERT_TRUE(waitForQtCondition([&] { return studio().previewSettled(); }));

  sampleButton("Test All")->click();
  // This text is there as soon as the click returns, while the results arrive later through the
  // event loop. That is why the wait below is needed.
  EXPECT_EQ(studio().statusText(), u"Testing 3 samples...");
  // The status line as the results arrive (a later preview may take it afterwards).
  std::u16string summary;
  bool summaryIsError = false;
  ASSERT_TRUE(waitForQtCondition([&] {
    if (!studio().testResults()) return false;
    summary = studio().statusText();
    summaryIsError = studio().statusIsError();
    return true;
  }));
  // One result per sample, in the order of the list. Only the start of the two passes is compared,
  // but the failure is checked in full: the copy holds a single line, so it frames 1 record
  // against the 5 typed.
  const std::vector<std::string> results = gridColumn(2);
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].substr(0, 4), "PASS") << results[0];
  EXPECT_EQ(results[1].substr(0, 4), "PASS") << results[1];
  EXPECT_EQ(results[2], "FAIL \u00B7 no type - expected 5 records, got 1");
  // One failed sample is enough to make the whole summary an error.
  EXPECT_TRUE(summaryIsError);
  // Detection and expectation are counted apart: the copy is recognised, so 3 are detected, but
  // its wrong record count leaves 2 classified correctly.
  EXPECT_TRUE(summary.starts_with(u"3 samples \u00B7 3 detected \u00B7 2 classified correctly"))
      << toUtf8(summary);

  // Another row of the grid makes its sample current; changing an expectation drops the results.
  studio().sampleGrid()->setCurrentItem(studio().sampleGrid()->topLevelItem(0));
  EXPECT_EQ(studio().currentSample(), 0u);
  // Three is the number of records this sample really holds, yet the results go all the same. They
  // are dropped because an expectation was edited, whatever the new value is.
  typeIntoRow(48, QStringLiteral("3"));
  EXPECT_FALSE(studio().testResults().has_value());
  EXPECT_EQ(gridColumn(2)[0], "");

  // Removing the last of three makes the new last one current; the only one leaves a placeholder.
  studio().sampleGrid()->setCurrentItem(studio().sampleGrid()->topLevelItem(2));
  sampleButton("Remove")->click();
  // Index 2 was current and no longer exists, so the current index steps back to 1 and stays
  // inside the list.
  EXPECT_EQ(studio().samples().size(), 2u);
  EXPECT_EQ(studio().currentSample(), 1u);
  sampleButton("Remove")->click();
  sampleButton("Remove")->click();
  // Two more removals take the list from 2 to 1 and then replace the last sample by an empty one.
  // The list does not become empty, so `samples()[currentSample()]` still has something to refer
  // to.
  ASSERT_EQ(studio().samples().size(), 1u);
  EXPECT_TRUE(studio().samples()[0].text.empty());
  // "(unnamed)" is only what the grid shows for a sample without a name.
  EXPECT_EQ(gridColumn(0), (std::vector<std::string>{"(unnamed)"}));
  // A line added to the placeholder replaces it.
  sampleButton("Add Line")->click();
  ASSERT_EQ(studio().samples().size(), 1u);
  EXPECT_FALSE(studio().samples()[0].text.empty());
}

TEST_F(FormatStudioSamplesFrameTest, AnImportedDefinitionDropsTheOldResultsAndLeavesAnEmptyPlaceholder) {
  openJobsStudio();
  studio().selectNode(node(StudioNodeKind::Sample));
  // As in the test above, the pending preview must land before Test All, or its status could
  // replace the one the results set.
  ASSERT_TRUE(waitForQtCondition([&] { return studio().previewSettled(); }));
  sampleButton("Test All")->click();
  ASSERT_TRUE(waitForQtCondition([&] { return studio().testResults().has_value(); }));
  // Makes sure there are results to lose; otherwise the checks after the import would pass without
  // proving anything.
  ASSERT_FALSE(gridColumn(2)[0].empty());

  // The results were for the definition the import replaces.
  const FormatDefinition jobs = CFormatStudio::normalizedDefinition(studio().draft());
  // `jobs` is a copy made before this call replaces the draft, and the second import below is
  // built from it too. This JSON is the definition alone, without samples.
  studio().importDefinition(utf8ToUtf16(folder.write("plain.vnkformat.json", definitionJsonText(jobs))));
  EXPECT_FALSE(studio().testResults().has_value());
  studio().selectNode(node(StudioNodeKind::Sample));
  EXPECT_EQ(gridColumn(2), (std::vector<std::string>{""}));

  // Samples of the file without text leave the one placeholder, empty like every placeholder.
  sampleButton("Remove")->click();
  // The sample has a name but no text. The placeholder's empty name, checked below, shows that the
  // import dropped this sample and did not merely keep it with its blank text.
  const std::vector<FormatSample> blank{FormatSample{u"blank", u"", {}, {}, 0}};
  const std::string emptySamples = definitionWithSamplesJson(jobs, blank);
  studio().importDefinition(utf8ToUtf16(folder.write("blank.vnkformat.json", emptySamples)));
  ASSERT_EQ(studio().samples().size(), 1u);
  EXPECT_TRUE(studio().samples()[0].name.empty());
  EXPECT_TRUE(studio().samples()[0].text.empty());
}

// A plain name typed into Qt's file window is completed to "mine.json", not to the longer
// ".vnkformat.json" that the first filter lists.
TEST_F(FormatStudioSamplesFrameTest, ExportFromTheMoreMenuGivesANameWithoutExtensionTheJsonOne) {
  openJobsStudio();
  const QString typed = QString::fromStdString(folder.path("mine"));
  // The answers are set up before the menu is used because the file window opens and has to be
  // answered while that call is still running. `unanswered()` being 0 afterwards shows that the
  // window did appear.
  ModalAnswers answers({[&](QWidget& dialog) {
    auto* chooser = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->nameFilters(), (QStringList{QStringLiteral("Custom formats (*.vnkformat.json)"),
                                                   QStringLiteral("All files (*)")}));
    test::pickFileIn(*chooser, typed);
  }});
  // Actions keep the "&" of their shortcut letter in text(), so the comparison must include it.
  choosePopupItem(studioButton("M&ore \u25BE"), [](QMenu& menu) -> QAction* {
    for (QAction* action : menu.actions())
      if (action->text() == QStringLiteral("&Export Definition...")) return action;
    return nullptr;
  });
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(studio().statusText(), u"Exported (definition only): " + folder.wide("mine.json"))
      << toUtf8(studio().statusText());
  EXPECT_TRUE(std::filesystem::exists(folder.path("mine.json")));
}

TEST_F(FormatStudioSamplesFrameTest, TheTwoHundredAndFirstSampleIsRefused) {
  openJobsStudio();
  studio().selectNode(node(StudioNodeKind::Sample));
  // One sample exists already, so 199 more make exactly 200. `addSample` is called directly to
  // fill the list without pressing a button 199 times; the refusal itself is tested through the
  // button.
  for (int i = 0; i < 199; ++i) studio().addSample(FormatSample{u"s", u"x", {}, {}, 0}, u"a copy");
  ASSERT_EQ(studio().samples().size(), 200u);
  sampleButton("Duplicate")->click();
  EXPECT_EQ(studio().statusText(), u"At most 200 samples");
  // The refusal is shown as an error and leaves the list as it was, with neither a sample added
  // nor an old one pushed out.
  EXPECT_TRUE(studio().statusIsError());
  EXPECT_EQ(studio().samples().size(), 200u);
}

TEST_F(FormatStudioSamplesFrameTest, TheCurrentSampleComesFromAFileThePasteboardOrTheLogView) {
  openJobsStudio();
  EXPECT_TRUE(studio().dirty());
  // Saved first so that the draft starts out unchanged. The later `dirty()` checks can then show
  // that loading, pasting or taking a line as a sample is no change to the definition.
  studio().saveButton()->click();
  ASSERT_FALSE(studio().dirty());

  // Load Sample: the first 20 lines of the file, without its byte order mark; the draft is unchanged.
  std::string lines = "\xEF\xBB\xBF";
  for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\n";
  const std::u16string path = utf8ToUtf16(folder.write("thirty.log", lines));
  ModalAnswers answers({[&](QWidget& dialog) {
    auto* chooser = qobject_cast<QFileDialog*>(&dialog);
    ASSERT_NE(chooser, nullptr);
    // Two entries of the file type list, the logs first.
    EXPECT_EQ(chooser->nameFilters(),
              (QStringList{QStringLiteral("Logs (*.log *.txt)"), QStringLiteral("All files (*)")}));
    test::pickFileIn(*chooser, QString::fromStdU16String(path));
  }});
  studioButton("Load Sa&mple...")->click();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(studio().statusText(), u"Sample: the start of the file");
  // A reference into the studio's list, good only until the samples change. It is read completely
  // before the next file is used.
  const FormatSample& loaded = studio().samples()[studio().currentSample()];
  EXPECT_EQ(loaded.name, u"thirty.log");
  EXPECT_EQ(loaded.fileName, u"thirty.log");
  EXPECT_TRUE(loaded.text.starts_with(u"line 1\n"));
  EXPECT_TRUE(loaded.text.ends_with(u"\nline 20"));
  EXPECT_FALSE(studio().dirty());

  // The file opens but has no text to take, so the message differs from that of the missing file
  // below. These calls skip the file window and test the loading alone.
  studio().useSampleFile(utf8ToUtf16(folder.write("empty.log", "")));
  EXPECT_EQ(studio().statusText(), u"Cannot use the start of the file - focus a log view first");
  EXPECT_TRUE(studio().statusIsError());
  studio().useSampleFile(folder.wide("missing.log"));
  EXPECT_EQ(studio().statusText(), u"Cannot open the file");
  // A FIFO (reading it would wait for a writer), a device and a folder are refused by what they are.
  ASSERT_EQ(::mkfifo(folder.path("pipe.log").c_str(), 0600), 0);
  // The paths are owned strings, while the messages are views of literals, which live as long as
  // the program.
  const std::pair<std::u16string, std::u16string_view> refused[] = {
      {folder.wide("pipe.log"), u"Cannot open the file: not a regular file"},
      {u"/dev/zero", u"Cannot open the file: not a regular file"},
  };
  for (const auto& [pickedPath, text] : refused) {
    // A plain reference for the lambda to capture, since some compilers refuse to capture a
    // structured binding.
    const std::u16string& picked = pickedPath;
    // A fresh set of answers for every round, so that `unanswered()` speaks of this path's file
    // window only.
    ModalAnswers pick({[&](QWidget& dialog) {
      auto* chooser = qobject_cast<QFileDialog*>(&dialog);
      ASSERT_NE(chooser, nullptr);
      test::pickFileIn(*chooser, QString::fromStdU16String(picked));
    }});
    studioButton("Load Sa&mple...")->click();
    EXPECT_EQ(pick.unanswered(), 0u) << toUtf8(picked);
    EXPECT_EQ(studio().statusText(), text) << toUtf8(picked);
    EXPECT_TRUE(studio().statusIsError());
  }
  // The file dialog walks into a folder rather than pick it; a folder named otherwise is refused too.
  studio().useSampleFile(folder.wide());
  EXPECT_EQ(studio().statusText(), u"Cannot open the file: a folder, not a file");

  // Paste: an empty pasteboard does nothing and says nothing.
  QGuiApplication::clipboard()->setText(QString());
  // A marker text: if the paste of nothing set any status, it would be overwritten.
  studio().setStatus(u"before", false);
  studioButton("&Paste Sample")->click();
  EXPECT_EQ(studio().statusText(), u"before");
  QGuiApplication::clipboard()->setText(QStringLiteral("<<pasted>> took 1 units"));
  studioButton("&Paste Sample")->click();
  EXPECT_EQ(studio().statusText(), u"Sample: the pasted text");
  EXPECT_EQ(studio().samples()[studio().currentSample()].name, u"Pasted");
  EXPECT_EQ(studio().samples()[studio().currentSample()].text, u"<<pasted>> took 1 units");

  // The line at the caret of the log view.
  studioButton("Use Current &Line")->click();
  EXPECT_EQ(studio().statusText(), u"Sample: the current line");
  EXPECT_EQ(studio().samples()[studio().currentSample()].text, u"<<alpha>> took 17 units");
  EXPECT_FALSE(studio().dirty());
}

// The menu's ids here: 210 applies the profile to the current file, 211 makes it the folder's
// default, 212 opens the folder rule dialog and 213 switches the favourite on or off. The steps
// build on one another, as the .varnek file and the favourites carry over from one to the next.
TEST_F(FormatStudioSamplesFrameTest, UseForWritesTheAssociationsAndMarksTheProfileAFavourite) {
  openJobsStudio("logs/jobs.log");
  // Unsaved: nothing can be applied yet.
  useFor([&](QMenu& menu) -> QAction* {
    EXPECT_FALSE(item(menu, 210)->isEnabled());
    EXPECT_FALSE(item(menu, 213)->isEnabled());
    EXPECT_EQ(texts(menu).back(), "Save the profile first");
    return nullptr;
  });
  studio().saveButton()->click();
  ASSERT_EQ(studio().statusText(), u"Saved");

  // The log was opened in the subfolder "logs", so the file to be written belongs there and not in
  // the test folder's root.
  const std::string config = folder.path("logs/.varnek");
  // The .varnek beside the log is named and asked for before it is written: a No writes nothing.
  const auto asked = [](std::string& shown, int button) {
    // Builds the answer to one question. `shown` is captured by reference, so the string must
    // outlive the ModalAnswers that holds the answer; `button` is copied. The texts of all labels
    // are joined with "|" before the click closes the dialog, and the tests search them for
    // fragments only.
    return [&shown, button](QWidget& dialog) {
      auto* message = qobject_cast<ui::CMessageDlg*>(&dialog);
      ASSERT_NE(message, nullptr) << dialog.metaObject()->className();
      for (const QLabel* label : dialog.findChildren<QLabel*>()) shown += label->text().toStdString() + "|";
      ASSERT_NE(message->button(button), nullptr);
      message->button(button)->click();
    };
  };
  std::string declinedText;
  ModalAnswers declined({asked(declinedText, ui::kIdCancel)});
  useFor([&](QMenu& menu) -> QAction* {
    EXPECT_EQ(item(menu, 210)->text().toStdString(), "Apply to Current &File  (jobs.log)");
    return item(menu, 210);
  });
  EXPECT_EQ(declined.unanswered(), 0u);
  EXPECT_NE(declinedText.find("Write " + config + "?"), std::string::npos) << declinedText;
  EXPECT_NE(declinedText.find("jobs.log will be read with custom:jobs."), std::string::npos) << declinedText;
  EXPECT_FALSE(std::filesystem::exists(config));
  // Declining leaves the open document alone as well: it does not switch to the profile for the
  // time being.
  EXPECT_NE(frame->activeDocument()->formatReference().customId, u"jobs");

  std::string fileText;
  ModalAnswers wrote({asked(fileText, 1)});
  useFor([&](QMenu& menu) -> QAction* { return item(menu, 210); });
  EXPECT_EQ(wrote.unanswered(), 0u);
  EXPECT_EQ(studio().statusText(), u"Saved " + utf8ToUtf16(config) + u" (custom:jobs)");
  EXPECT_EQ(frame->activeDocument()->formatReference().customId, u"jobs");
  // Not only the format but also the reason for it: the document was read again and the rule for
  // this very file decided.
  EXPECT_EQ(frame->activeDocument()->detected().source, FormatSource::FileRule);

  std::string folderText;
  ModalAnswers folderDefault({asked(folderText, 1)});
  useFor([&](QMenu& menu) -> QAction* {
    EXPECT_EQ(item(menu, 211)->text().toStdString(), "Set as Folder &Default  (" + folder.path("logs") + ")");
    EXPECT_TRUE(item(menu, 211)->isEnabled());
    EXPECT_FALSE(item(menu, 213)->isChecked());
    return item(menu, 211);
  });
  EXPECT_EQ(folderDefault.unanswered(), 0u);
  EXPECT_NE(folderText.find("Write " + config + "?"), std::string::npos) << folderText;
  EXPECT_EQ(studio().statusText(), u"Saved " + utf8ToUtf16(config) + u" (custom:jobs)");
  std::ifstream in(config);
  // The complete file after both writes. It is kept to be compared once more after the cancelled
  // folder rule, where a single changed byte would show.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"custom:jobs\""), std::string::npos) << text;
  EXPECT_EQ(frame->activeDocument()->formatReference().customId, u"jobs");
  // The file's own rule, written first, still decides for this file.
  EXPECT_EQ(frame->activeDocument()->detected().source, FormatSource::FileRule);
  EXPECT_NE(text.find("\"defaults\""), std::string::npos) << text;

  // A folder rule the user cancels writes and reports nothing.
  ModalAnswers cancel({[](QWidget& dialog) {
    auto* rule = dynamic_cast<CLocalRuleDlg*>(&dialog);
    ASSERT_NE(rule, nullptr);
    // The dialog opens with the studio's own profile already chosen.
    EXPECT_EQ(rule->formatList()->currentText(), QStringLiteral("jobs format (custom: jobs)"));
    // Called through QDialog, where reject() is public; being virtual, it still runs an override
    // if the dialog has one.
    static_cast<QDialog&>(dialog).reject();
  }});
  // (A preview may still arrive meanwhile and take the status line; nothing else may.)
  studio().setStatus(u"before", false);
  useFor([&](QMenu& menu) -> QAction* { return item(menu, 212); });
  EXPECT_EQ(cancel.unanswered(), 0u);
  // The marker text cannot be compared here because a preview may replace it. Instead the two ways
  // of reporting a write, done or failed, are ruled out.
  EXPECT_FALSE(studio().statusText().starts_with(u"Saved") || studio().statusText().starts_with(u"Not saved"))
      << toUtf8(studio().statusText());
  std::ifstream again(config);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()), text);

  // The favourite: listed first in the pickers, with its star.
  useFor([&](QMenu& menu) -> QAction* { return item(menu, 213); });
  EXPECT_EQ(studio().statusText(), u"A favorite format: View As lists it first.");
  EXPECT_EQ(frame->settings().favoriteFormats, (std::vector<std::u16string>{u"custom:jobs"}));
  // The peer is found by its interface and cast to the component that offers the choices. A
  // reference cast throws std::bad_cast if the peer is another type, which ends the test as a
  // failure.
  const std::vector<FormatPickChoice> choices =
      dynamic_cast<const FolderConfigComponent&>(test::peerOf<IStudioAssociations>(*frame)).formatChoices();
  ASSERT_FALSE(choices.empty());
  EXPECT_TRUE(choices.front().favourite);
  EXPECT_EQ(choices.front().format.customId, u"jobs");
  // Two entries for one format: being a favourite adds an entry at the front and does not take the
  // ordinary one out of the list.
  EXPECT_EQ(std::count_if(choices.begin(), choices.end(),
                          [](const FormatPickChoice& c) { return c.format.customId == u"jobs"; }),
            2);
  // The tick follows the settings, and choosing the ticked entry takes the format off the list
  // again. This also leaves the list empty for the filling below.
  useFor([&](QMenu& menu) -> QAction* {
    EXPECT_TRUE(item(menu, 213)->isChecked());
    return item(menu, 213);
  });
  EXPECT_EQ(studio().statusText(), u"No longer a favorite format.");
  EXPECT_TRUE(frame->settings().favoriteFormats.empty());

  // A full list takes no seventeenth: the studio says so instead of "No longer a favorite format.".
  for (std::uint16_t kind = 0; frame->settings().favoriteFormats.size() < 16 && kind < kFormatCustom;
       ++kind) {
    // Planned formats are passed over. The loop counts the favourites actually stored and not its
    // rounds, so a skipped kind merely means trying the next; the assertion below catches running
    // out of kinds before 16.
    if (builtinFormatInfo(static_cast<FormatKind>(kind)).status == FormatStatus::Planned) continue;
    frame->dispatchCommand(static_cast<std::uint16_t>(40401 + kind));
    test::openedMenuItem(*frame->menuBar(), cmd::kAddFavouriteFormat)->trigger();
  }
  ASSERT_EQ(frame->settings().favoriteFormats.size(), 16u);
  // The profile is not among the 16, since it was taken off before, so this choice is an attempt
  // to add and not to remove.
  useFor([&](QMenu& menu) -> QAction* { return item(menu, 213); });
  EXPECT_EQ(studio().statusText(),
            u"At most 16 favorite formats - remove one in View As > Manage Favorite Formats.");
  EXPECT_EQ(frame->settings().favoriteFormats.size(), 16u);
}

TEST_F(FormatStudioSamplesFrameTest, UseForWithoutAnOpenLogNamesWhatIsMissing) {
  openJobsStudio();
  studio().saveButton()->click();
  // The profile is saved first and the tab closed afterwards, so the log is the only thing
  // missing. The studio stays open without it.
  frame->closeTab(frame->activeView()->viewId);
  ASSERT_EQ(frame->activeDocument(), nullptr);
  useFor([&](QMenu& menu) -> QAction* {
    // The three entries that need a log or its folder. The hint below them names the log now and
    // not the saving of the profile.
    for (const int id : {210, 211, 212}) EXPECT_FALSE(item(menu, id)->isEnabled()) << id;
    EXPECT_EQ(texts(menu).back(), "Open a log file in Varnek first");
    return nullptr;
  });
}

TEST_F(FormatStudioSamplesFrameTest, TheEditorRowsWriteSeparatorsSummaryAndShowTheFieldSchema) {
  openJobsStudio();
  studio().selectNode(node(StudioNodeKind::General));
  // The expected digest is computed from the draft by the same function, so the test does not
  // depend on how a digest looks.
  const std::u16string digest =
      describeDefinitionFields(CFormatStudio::normalizedDefinition(studio().draft()));
  ASSERT_NE(row(51), nullptr);
  EXPECT_EQ(ui::fromQString(qobject_cast<QLineEdit*>(row(51)->control)->text()),
            digest + u" \u00B7 2 fields");
  studio().saveButton()->click();
  // Saving has just fixed the fields to compare with. Giving the second common field another type
  // changes the schema, and the General row must say so before anything is saved again.
  studio().selectNode(node(StudioNodeKind::CommonField, -1, 1));
  choose(23, "integer");
  studio().selectNode(node(StudioNodeKind::General));
  EXPECT_TRUE(
      qobject_cast<QLineEdit*>(row(51)->control)->text().endsWith(QStringLiteral(" (changed since saved)")));

  studio().selectNode(node(StudioNodeKind::Framing));
  // The combo boxes show descriptions while the draft holds the bare character or mode, so the
  // checks read the draft.
  choose(16, "Semicolon (;)");
  choose(17, "Single quote (')");
  choose(18, "Backslash (\\\")");
  EXPECT_EQ(studio().draft().framing.delimiter, u';');
  EXPECT_EQ(studio().draft().framing.quote, u'\'');
  EXPECT_EQ(studio().draft().framing.escape, EscapeMode::Backslash);
  choose(17, "None - a delimiter always separates");
  // No quote is stored as the null character, not as a separate flag.
  EXPECT_EQ(studio().draft().framing.quote, u'\0');

  studio().selectNode(node(StudioNodeKind::Summary));
  choose(40, "units");
  // Both ";" and "," separate. The text splits into " job", " ", "units" and an empty end;
  // trimming the blanks and dropping the empty pieces leaves job and units, in the order typed.
  typeIntoRow(41, QStringLiteral(" job; ,units,"));
  choose(42, "job");
  EXPECT_EQ(studio().draft().summary.status, u"units");
  EXPECT_EQ(studio().draft().summary.title, (std::vector<std::u16string>{u"job", u"units"}));
  EXPECT_EQ(studio().draft().summary.headline, u"job");
  choose(40, "(semantic role)");
  // The entry in brackets is no field name: it is stored as an empty status, which leaves the
  // choice to the field's role.
  EXPECT_TRUE(studio().draft().summary.status.empty());
}

TEST_F(FormatStudioSamplesFrameTest, TestOpensThePatternInTheTesterAndTakesItBack) {
  openJobsStudio();
  studio().selectNode(node(StudioNodeKind::CommonPattern));
  const CFormatStudio::EditorRow* pattern = row(20);
  ASSERT_NE(pattern, nullptr);
  ASSERT_NE(pattern->testButton, nullptr);
  // Declared outside the answer because the dialog is gone by the time they are checked.
  std::u16string shownPattern, shownSample;
  ModalAnswers answers({[&](QWidget& dialog) {
    auto* tester = dynamic_cast<CRegexWorkbenchDlg*>(&dialog);
    ASSERT_NE(tester, nullptr);
    shownPattern = ui::fromQString(tester->patternBox()->text());
    shownSample = ui::fromQString(tester->sampleBox()->toPlainText());
    // Differs from the defined pattern only by the missing "$" at the end, enough to tell a
    // pattern taken back from one left as it was.
    tester->patternBox()->setText(QStringLiteral("^<<(?<job>\\w+)>> took (?<units>\\d+) units"));
    tester->useButton()->click();
  }});
  pattern->testButton->click();
  EXPECT_EQ(answers.unanswered(), 0u);
  EXPECT_EQ(shownPattern, u"^<<(?<job>\\w+)>> took (?<units>\\d+) units$");
  EXPECT_EQ(shownSample, studio().samples()[0].text);
  EXPECT_EQ(studio().draft().envelope, u"^<<(?<job>\\w+)>> took (?<units>\\d+) units");
  // The new pattern must reach the editor row as well as the draft. The row is asked for again and
  // not read through `pattern`, which was fetched before the change.
  EXPECT_EQ(qobject_cast<QLineEdit*>(row(20)->control)->text(),
            QStringLiteral("^<<(?<job>\\w+)>> took (?<units>\\d+) units"));
}

TEST_F(FormatStudioSamplesFrameTest, TheExitQuestionCountsAnUnsavedDraft) {
  openJobsStudio();
  ASSERT_TRUE(studio().dirty());
  std::u16string asked;
  // Replaces the question the window would show: it keeps the text and answers Cancel, so the
  // frame stays open for the rest of the test.
  frame->setCloseQuestion([&](const CloseDecision& decision, bool&) {
    asked = decision.content;
    return kCloseCancelButton;
  });
  frame->confirmClose(true);
  EXPECT_NE(asked.find(u"1 unsaved draft"), std::u16string::npos) << toUtf8(asked);
  EXPECT_NE(asked.find(u"Unsaved changes are lost."), std::u16string::npos) << toUtf8(asked);
}

TEST_F(FormatStudioSamplesFrameTest, CreateFormatForACsvLogFitsItsColumnsAndTakesItsHeaderLine) {
  // The caret on the first data line: the records read from there lack the header line.
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(folder.write(
      "data.csv", "time,level,message\n2026-01-02 10:00:00,INFO,start\n2026-01-02 10:00:01,WARN,slow\n")));
  frame->openFiles(open);
  ASSERT_NE(frame->activeDocument(), nullptr);
  ASSERT_EQ(frame->activeDocument()->formatReference().kind, kFormatCsv);
  // A line the index has not reached yet is not gone to (the status says so): the request to go to line 2
  // comes once the index holds it, as the open of the tab that is open already.
  ASSERT_TRUE(waitForQtCondition([&] {
    const auto line = frame->activeDocument()->offsetOfLine(2);
    return line && line->has_value();
  }));
  // The same request again, now with a line: the path is open already, so this moves the caret in
  // its tab.
  open.line = 2;
  frame->openFiles(open);
  // The caret is on the first data line, where the studio takes its sample from.
  const Result<std::optional<std::uint64_t>> firstData = frame->activeDocument()->offsetOfLine(2);
  ASSERT_TRUE(firstData && firstData->has_value());
  ASSERT_EQ(frame->tailStateOf(frame->activeView()->viewId).caret, **firstData);
  int proposed = 0;
  QAction* action = openedMenuItem(*frame->menuBar(), cmd::kCreateFormatForLog);
  ASSERT_NE(action, nullptr);
  ModalAnswers answers({[&](QWidget& dialog) {
    auto* message = qobject_cast<ui::CMessageDlg*>(&dialog);
    ASSERT_NE(message, nullptr);
    // Finds which button the question proposes by default, before the click closes it. For a CSV
    // log that has to be 1004, the one pressed here.
    for (const int id : {1001, 1002, 1003, 1004})
      if (message->button(id) != nullptr && message->button(id)->isDefault()) proposed = id;
    message->button(1004)->click();
  }});
  action->trigger();
  EXPECT_EQ(proposed, 1004);
  ASSERT_NE(test::topLevelWindowOf<CFormatStudio>(), nullptr);
  EXPECT_TRUE(studio().samples()[0].text.starts_with(u"time,level,message\n2026-01-02 10:00:00,INFO,start\n"))
      << toUtf8(studio().samples()[0].text);
  // A data line taken from the log view gets the header line in front.
  studioButton("Use Current &Line")->click();
  const FormatSample& sample = studio().samples()[studio().currentSample()];
  // Exactly the header and the one line at the caret, joined by a line break and without one at
  // the end.
  EXPECT_EQ(sample.text, u"time,level,message\n2026-01-02 10:00:00,INFO,start");
  EXPECT_TRUE(sample.name.ends_with(u" (with the header line)")) << toUtf8(sample.name);
  const FormatDefinition& draft = studio().draft();
  EXPECT_EQ(draft.framing.kind, FramingKind::Delimited);
  EXPECT_EQ(draft.framing.header, HeaderMode::FirstLine);
  // One field per column, named after the header line: the time column is typed as a timestamp and
  // "level" gets the severity role. Group numbers count columns from 1, so the field at index 2
  // has group 3.
  ASSERT_EQ(draft.fields.size(), 3u);
  EXPECT_EQ(draft.fields[0].id, u"time");
  EXPECT_EQ(draft.fields[0].type, FieldType::Timestamp);
  EXPECT_EQ(draft.fields[1].role, SemanticRole::Severity);
  EXPECT_EQ(draft.fields[2].groupNumber, 3);
}

}  // namespace
}  // namespace qv::app
