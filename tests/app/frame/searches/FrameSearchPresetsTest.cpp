// Saved searches in the Advanced Search view of the real window: Save As binds the editor to a new saved
// search, changes are marked and saved as new versions, a change made meanwhile by another window is
// never overwritten, and choosing a saved search in the Preset list asks before it replaces unsaved work.

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/advancedsearch/CSavedSearchNameDlg.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/jobsview/CJobsView.h"
#include "app/jobsview/JobsComponent.h"
#include "app/jobsview/JobsModel.h"
#include "app/searches/SearchesComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/utf/Utf.h"
#include "ipc/message/IpcCommand.h"
#include "search/launch/RequestDefinition.h"
#include "search/saved/SavedSearchRules.h"
#include "search/saved/SavedSearchStore.h"
#include "support/files/TempFolder.h"
#include "support/window/FileDialogAnswer.h"
#include "support/window/ModalAnswers.h"
#include "support/window/OpenedMenuItem.h"
#include "support/window/QtWaitFor.h"
#include "ui/menus/PopupMenu.h"
#include "ui/toolpanel/CToolPanel.h"

namespace qv::app {
namespace {

// Each test drives a real main window built on a temporary folder, with the search view opened by
// its keyboard shortcut. SetUp replaces the view's two modal questions with lambdas that record
// what was asked and reply from nextName and answer, so no dialog blocks the run. A test therefore
// sets those two members before the click or key that raises the question, and reads askedTitles,
// proposedNames and questions afterwards. Effects are checked through the view's own controls, and
// a second store opened on the same data folder plays the part of another window.
class FrameSearchPresetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = test::makeShownFrame(start, folder);
    ASSERT_NE(frame, nullptr);
    // The shortcut goes to the focused widget, as a real key press would, and to the frame when
    // nothing has focus. The view is looked up after it.
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : frame.get(),
                    Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
    view = test::toolViewOf<app::CAdvancedSearchView>(*frame);
    ASSERT_NE(view, nullptr);
    // The name is returned without being used up, so nextName also answers later name questions
    // until a test changes it. The third argument is ignored here.
    view->askName = [this](const std::u16string& title, const std::u16string& name, const std::u16string&) {
      askedTitles.push_back(title);
      proposedNames.push_back(name);
      return nextName;
    };
    // The heading alone is recorded, which is enough to tell the questions apart. The same answer
    // is given until a test sets another.
    view->askQuestion = [this](const PresetQuestion& question) {
      questions.push_back(question.heading);
      return answer;
    };
  }

  // Real key events are sent instead of setting the text, so the view sees the edit as a user's
  // typing. Selecting everything first makes the first key replace the old query. An empty text
  // would send no key and leave the old query standing.
  void typeQuery(const char* text) {
    view->queryBox()->setFocus();
    view->queryBox()->selectAll();
    QTest::keyClicks(view->queryBox(), QString::fromUtf8(text));
  }

  // What another window sharing the data folder does.
  SavedSearchStore otherWindow() { return SavedSearchStore(start.paths.dataFolder + u"/Searches"); }

  // Members are destroyed in reverse order, so the folder is declared before the frame to still
  // exist while the window is torn down.
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame;
  // Found inside the frame and not owned here, so it must not be used once the frame is gone.
  CAdvancedSearchView* view = nullptr;
  std::optional<SavedSearchName> nextName;
  std::vector<std::u16string> askedTitles;
  std::vector<std::u16string> proposedNames;
  std::vector<std::u16string> questions;
  // 0 stands for a question closed without a choice, so a test that expects work to be replaced
  // has to set another answer first.
  int answer = 0;
};

TEST_F(FrameSearchPresetsTest, SaveAsBindsTheEditorAndSaveWritesNewVersionsOnlyForChanges) {
  // The unbound entry takes index 0 permanently in these tests, so the count is the number of
  // saved searches plus one.
  EXPECT_EQ(view->presetList()->count(), 1);
  EXPECT_EQ(view->presetList()->itemText(0), QStringLiteral("Unsaved search"));
  typeQuery("timeout");
  nextName = SavedSearchName{u"Timeouts", u"line one\nline two"};
  // The editor is not bound yet, so the plain Save button has to ask for a name, which the
  // recorded title shows.
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  ASSERT_EQ(askedTitles, std::vector<std::u16string>{u"Save Search As"});
  EXPECT_FALSE(proposedNames.front().empty());
  EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("Saved “Timeouts”"));
  ASSERT_NE(view->binding()->bound(), nullptr);
  EXPECT_EQ(view->binding()->bound()->description, u"line one\nline two");
  EXPECT_EQ(view->presetList()->currentText(), QStringLiteral("Timeouts"));

  // Saving with nothing changed keeps the version.
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("No changes to save in “Timeouts”"));
  EXPECT_EQ(view->binding()->bound()->version, 1u);

  // A change is marked once the form was checked, and saved as version 2.
  typeQuery("timeout after");
  // The form is checked some time after typing. Reading the list before the check has finished
  // could still show the name without its star.
  ASSERT_TRUE(test::waitForQtCondition([&] { return !view->checkPending(); }));
  EXPECT_EQ(view->presetList()->currentText(), QStringLiteral("Timeouts *"));
  QTest::mouseClick(view->saveButton(), Qt::LeftButton);
  // The first save showed no version number. From version 2 on, the text is expected to name it,
  // and the star is gone because editor and stored search agree again.
  EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("Saved “Timeouts” (version 2)"));
  EXPECT_EQ(view->presetList()->currentText(), QStringLiteral("Timeouts"));
  EXPECT_EQ(askedTitles.size(), 1u) << "a bound search is saved without asking for a name";
}

TEST_F(FrameSearchPresetsTest, AChangeMadeInAnotherWindowIsNotOverwrittenAndRevertShowsIt) {
  typeQuery("disk full");
  nextName = SavedSearchName{u"Disk", u""};
  ASSERT_TRUE(view->saveAs());
  // The id is kept because the other store addresses the search by id and not by name.
  const std::u16string id = view->binding()->boundId();

  SavedSearchStore other = otherWindow();
  // Reloading comes before the update so that this store works from the search the window has just
  // written.
  other.reload();
  SearchRequest elsewhere;
  elsewhere.query.text = u"disk quota";
  // This raises the stored version from 1 to 2 while the editor still holds version 1. That
  // difference is what the save below must notice.
  ASSERT_TRUE(other.update(id, definitionOfRequest(elsewhere)));

  // The editor needs a change of its own, as saving an unchanged search is answered with "No
  // changes to save" instead.
  typeQuery("disk full again");
  EXPECT_FALSE(view->saveCurrent());
  EXPECT_TRUE(view->stateIsError());
  EXPECT_EQ(
      view->stateLabel()->text(),
      QStringLiteral("Not saved: “Disk” was changed in another window since you loaded it (now version 2). "
                     "Revert shows that version; Save As keeps yours under another name."));
  // Revert reads the stored state again: the box gets the other window's "disk quota", not the
  // "disk full" first saved here. It goes through although answer is still 0.
  view->revertToSaved();
  EXPECT_EQ(view->queryBox()->text(), QStringLiteral("disk quota"));
  EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("Reverted to the saved “Disk”"));
}

TEST_F(FrameSearchPresetsTest, ChoosingASavedSearchAsksBeforeItReplacesUnsavedWork) {
  SavedSearchStore other = otherWindow();
  SearchRequest stored;
  stored.query.text = u"segfault";
  stored.query.matchCase = true;
  // The value is one hour in steps of 100 nanoseconds: 3,600 seconds times 10,000,000. That is why
  // the Time list is expected to stand on lastHour after loading.
  stored.last = 36'000'000'000;
  ASSERT_TRUE(other.add(u"Crashes", u"core dumps", definitionOfRequest(stored)));
  // The search was added without the view taking part. Activating the view makes it read the
  // folder again, so the list grows from one entry to two.
  view->setActive(true);
  ASSERT_EQ(view->presetList()->count(), 2);

  typeQuery("work in progress");
  QComboBox* presets = view->presetList();
  presets->setFocus();
  answer = 0;  // the question closed: nothing happens
  // Down moves the closed list from index 0 to 1, which counts as choosing "Crashes".
  QTest::keyClick(presets, Qt::Key_Down);
  ASSERT_EQ(questions, std::vector<std::u16string>{u"Save the current search first?"});
  EXPECT_EQ(view->queryBox()->text(), QStringLiteral("work in progress"));
  // The list must step back to 0 when the question is closed. Otherwise it would name a search the
  // editor does not hold, and the second Down below would have no further entry to move to.
  EXPECT_EQ(presets->currentIndex(), 0);

  answer = CAdvancedSearchView::kAnswerDiscard;
  QTest::keyClick(presets, Qt::Key_Down);
  EXPECT_EQ(view->queryBox()->text(), QStringLiteral("segfault"));
  EXPECT_TRUE(view->matchCaseButton()->isChecked());
  EXPECT_EQ(view->timeList()->currentIndex(), static_cast<int>(FormTime::lastHour));
  // A description follows the name after a dash. With an empty one the text ends at the name, as
  // the origin test further down expects for "Disk".
  EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("Loaded “Crashes” - core dumps"));
  // Loading sets many controls from code, and none of that may count as a change by the user.
  EXPECT_FALSE(view->dirty());

  // Choosing "Unsaved search" unties the editor and keeps its search.
  QTest::keyClick(presets, Qt::Key_Up);
  EXPECT_EQ(view->binding()->bound(), nullptr);
  EXPECT_EQ(view->queryBox()->text(), QStringLiteral("segfault"));

  // Reset of an unbound search does not ask.
  questions.clear();
  QTest::mouseClick(view->resetButton(), Qt::LeftButton);
  EXPECT_TRUE(questions.empty());
  EXPECT_TRUE(view->queryBox()->text().isEmpty());
  EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("Search reset."));
}

TEST_F(FrameSearchPresetsTest, TheMenuRenamesDuplicatesExportsImportsAndOpensTheFolder) {
  typeQuery("disk full");
  nextName = SavedSearchName{u"Disk", u"full disks"};
  ASSERT_TRUE(view->saveAs());
  const std::u16string id = view->binding()->boundId();
  std::vector<int> offered;
  int command = 0;
  // This takes the place of showing the popup, which would wait for a user. It notes the enabled
  // commands of the menu as built for this click and returns the one the test wants chosen.
  view->presetMenuRunner = [&](QMenu& menu) {
    offered.clear();
    for (const QAction* item : menu.actions())
      if (!item->isSeparator() && item->isEnabled()) offered.push_back(ui::menuCommandOf(item));
    return command;
  };
  // The command is set before the click because the runner reads it while the click is being
  // handled.
  const auto choose = [&](int chosen) {
    command = chosen;
    QTest::mouseClick(view->presetMenuButton(), Qt::LeftButton);
  };

  nextName = SavedSearchName{u"Full disks", u"renamed"};
  choose(CAdvancedSearchView::kPresetRename);
  EXPECT_EQ(askedTitles.back(), u"Rename Saved Search");
  EXPECT_EQ(proposedNames.back(), u"Disk");
  EXPECT_EQ(view->stateLabel()->text(),
            QStringLiteral("Renamed to “Full disks” (searches and alerts made from it are not affected)"));
  // Renaming keeps the id, so the editor stays bound to the same search and whatever refers to it
  // by id still finds it.
  EXPECT_EQ(view->binding()->boundId(), id);
  EXPECT_EQ(view->presetList()->currentText(), QStringLiteral("Full disks"));

  // The copy takes the stored criteria, not the editor's unsaved change, and is loaded in its place.
  typeQuery("something else");
  answer = CAdvancedSearchView::kAnswerDiscard;
  nextName = SavedSearchName{u"Full disks - copy", u""};
  choose(CAdvancedSearchView::kPresetDuplicate);
  // This is the name the view proposed by adding " - copy" to the current one. The reply in
  // nextName merely happens to be equal.
  EXPECT_EQ(proposedNames.back(), u"Full disks - copy");
  ASSERT_NE(view->binding()->bound(), nullptr);
  EXPECT_NE(view->binding()->boundId(), id);
  EXPECT_EQ(view->queryBox()->text(), QStringLiteral("disk full"));

  // Export writes the file; Import of it under another name in the folder brings a third search.
  const std::string exported = folder.path("disk.vnksearch.json");
  test::SeenFileDialog saveAs;
  {
    // The answer must be waiting before the menu command runs, because the file dialog is modal
    // and choose does not return until it closes. Zero unanswered steps proves that the dialog did
    // appear.
    test::ModalAnswers answers({test::pickFileStep(QString::fromStdString(exported), &saveAs)});
    choose(CAdvancedSearchView::kPresetExport);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  EXPECT_EQ(saveAs.proposedName, QStringLiteral("Full disks - copy.vnksearch.json"));
  ASSERT_FALSE(saveAs.nameFilters.isEmpty());
  EXPECT_TRUE(saveAs.nameFilters.front().contains(QStringLiteral("(*.vnksearch.json)")))
      << saveAs.nameFilters.front().toStdString();
  EXPECT_TRUE(view->stateLabel()->text().startsWith(QStringLiteral("Exported “Full disks - copy” to ")))
      << view->stateLabel()->text().toStdString();
  ASSERT_TRUE(std::filesystem::exists(exported));
  const int before = view->presetList()->count();
  {
    test::ModalAnswers answers({test::pickFileStep(QString::fromStdString(exported))});
    choose(CAdvancedSearchView::kPresetImport);
    EXPECT_EQ(answers.unanswered(), 0u);
  }
  // The file carries the name "Full disks - copy", which the duplicate already has in this folder.
  // The import therefore adds " (2)" and leaves the existing search alone.
  EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("Imported “Full disks - copy (2)”"));
  EXPECT_EQ(view->presetList()->count(), before + 1);
  EXPECT_EQ(view->presetList()->currentText(), QStringLiteral("Full disks - copy (2)"));

  std::vector<std::u16string> opened;
  view->hooks.openFolder = [&](const std::u16string& where) { opened.push_back(where); };
  choose(CAdvancedSearchView::kPresetFolder);
  EXPECT_EQ(opened, std::vector<std::u16string>{start.paths.dataFolder + u"/Searches"});
  // offered is refilled on every opening, so it describes the last menu shown.
  EXPECT_NE(std::find(offered.begin(), offered.end(), CAdvancedSearchView::kPresetFolder), offered.end());
}

// The top row's text buttons keep only their glyphs while the window is too narrow for their captions,
// and take them back when it widens; their tooltips stay.
TEST_F(FrameSearchPresetsTest, TheTopRowsButtonsDropTheirCaptionsWhenTheRowIsNarrow) {
  frame->resize(1600, 900);
  // The layout follows the resize through the event loop, so the width has to be waited for and
  // cannot be read straight away.
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->width() > 1000; }));
  EXPECT_FALSE(view->compactButtons());
  EXPECT_EQ(view->searchButton()->text(), QStringLiteral("Search"));
  EXPECT_EQ(view->resetButton()->text(), QStringLiteral("Reset"));
  EXPECT_FALSE(view->resetButton()->icon().isNull());

  frame->resize(560, 700);
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->compactButtons(); })) << view->width();
  // With the caption gone, the icon and the tooltip are all that tells a user what a button does,
  // so both must be present on each of the five.
  for (const QPushButton* button : {view->saveButton(), view->resetButton(), view->builderButton(),
                                    view->searchButton(), view->cancelButton()}) {
    EXPECT_TRUE(button->text().isEmpty()) << button->text().toStdString();
    EXPECT_FALSE(button->icon().isNull());
    EXPECT_FALSE(button->toolTip().isEmpty());
  }
  // The Builder button's glyph follows the mode while compact.
  const qint64 builderGlyph = view->builderButton()->icon().cacheKey();
  QTest::mouseClick(view->builderButton(), Qt::LeftButton);
  ASSERT_TRUE(view->inBuilder());
  EXPECT_NE(view->builderButton()->icon().cacheKey(), builderGlyph);
  EXPECT_TRUE(view->builderButton()->text().isEmpty());

  frame->resize(1600, 900);
  ASSERT_TRUE(test::waitForQtCondition([&] { return !view->compactButtons(); }));
  // The mode changed while the captions were hidden, so the caption that returns must suit the
  // present mode and not be the one that was taken away.
  EXPECT_EQ(view->builderButton()->text(), QStringLiteral("Simple form"));
}

// The In row keeps the Time list and the Between fields beside the folder while they fit, and moves
// them to rows of their own when the panel is narrow; nothing runs past the view's right edge.
TEST_F(FrameSearchPresetsTest, TimeAndBetweenMoveToTheirOwnRowsWhenTheInRowIsNarrow) {
  QComboBox* scope = view->scopeList();
  // The lists are moved by keys, as a user would. The loop relies on list positions following the
  // order of the FormScope values, as the next one does for FormTime.
  scope->setFocus();
  while (scope->currentIndex() < static_cast<int>(FormScope::folderContents))
    QTest::keyClick(scope, Qt::Key_Down);
  QComboBox* time = view->timeList();
  time->setFocus();
  while (time->currentIndex() < static_cast<int>(FormTime::between)) QTest::keyClick(time, Qt::Key_Down);
  ASSERT_TRUE(view->folderBox()->isVisible());
  ASSERT_TRUE(view->fromBox()->isVisible());
  // Positions are mapped into the view first, since y values of controls with different parents
  // could not be compared.
  const auto top = [&](const QWidget* control) { return control->mapTo(view, QPoint(0, 0)).y(); };
  const auto fitsIn = [&] {
    // The right edge of a control is its left edge plus its width. With x 400 and width 160 it
    // ends at 560, which fits a view 560 wide and fails one of 559.
    for (const QWidget* control : {static_cast<QWidget*>(view->folderBox()), static_cast<QWidget*>(time),
                                   static_cast<QWidget*>(view->toBox())})
      if (control->mapTo(view, QPoint(control->width(), 0)).x() > view->width()) return false;
    return true;
  };

  frame->resize(1600, 900);
  // Both conditions are waited for together, as the view can have its new width before the row has
  // been arranged again.
  ASSERT_TRUE(test::waitForQtCondition([&] { return view->width() > 1400 && top(time) == top(scope); }))
      << view->width();
  EXPECT_EQ(top(view->fromBox()), top(scope));
  EXPECT_TRUE(fitsIn());

  frame->resize(560, 700);
  ASSERT_TRUE(test::waitForQtCondition([&] { return top(time) > top(scope); })) << view->width();
  // The Between fields may share the Time list's row or stand below it, but must not stay above
  // it.
  EXPECT_GE(top(view->fromBox()), top(time));
  EXPECT_TRUE(fitsIn());
  EXPECT_EQ(view->folderBox()->width(), 160) << "a third of the rest, never below 160";
}

// A run from a saved search names it as its job's origin; Go to Origin of the Jobs view opens it in the
// editor, asking first about the unsaved work it replaces.
TEST_F(FrameSearchPresetsTest, GoToOriginOfASavedSearchsRunOpensItInTheEditor) {
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(folder.write("app.log", "ok\ndisk full\n")));
  frame->openFiles(open);
  typeQuery("disk full");
  nextName = SavedSearchName{u"Disk", u""};
  ASSERT_TRUE(view->saveAs());
  const std::u16string id = view->binding()->boundId();
  QTest::mouseClick(view->searchButton(), Qt::LeftButton);
  // Session 0 means that no run was started, and the state text printed on failure then gives the
  // reason.
  ASSERT_NE(view->lastSession(), 0u) << view->stateLabel()->text().toStdString();
  // Reset unties the editor from "Disk". Typing alone would have left it bound and marked as
  // changed, and the origin would then lead to the search already open.
  QTest::mouseClick(view->resetButton(), Qt::LeftButton);
  typeQuery("other work");
  ASSERT_EQ(view->binding()->bound(), nullptr);

  QAction* showJobs = test::openedMenuItem(*frame->menuBar(), 40329);
  ASSERT_NE(showJobs, nullptr);
  showJobs->trigger();
  CJobsView* jobs = frame->components().jobs_->jobsView();
  ASSERT_NE(jobs, nullptr);
  // The job's row reaches the model through the event loop, so it must be there before a row can
  // be selected for the context menu.
  ASSERT_TRUE(test::waitForQtCondition([&] { return jobs->model()->rowCount() == 1; }));
  jobs->selectRow(0);
  QString originText;
  bool originEnabled = false;
  // The runner keeps the item's text and state for the checks and chooses it when enabled. For a
  // greyed item it returns 0, which chooses nothing.
  jobs->menuRunner = [&](QMenu& menu, QPoint) {
    for (QAction* action : menu.actions())
      if (ui::menuCommandOf(action) == CJobsView::kMenuGoToOrigin) {
        originText = action->text();
        originEnabled = action->isEnabled();
      }
    return originEnabled ? static_cast<int>(CJobsView::kMenuGoToOrigin) : 0;
  };
  answer = 0;  // the question about "other work" is closed: nothing is replaced
  jobs->showContextMenu(QPoint(0, 0));
  EXPECT_TRUE(originEnabled) << originText.toStdString();
  EXPECT_TRUE(originText.contains(QStringLiteral("Disk"))) << originText.toStdString();
  // Exactly one question also shows that saving, running and resetting before this point asked
  // nothing.
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions.back(), u"Save the current search first?");
  EXPECT_EQ(view->queryBox()->text(), QStringLiteral("other work"));

  answer = CAdvancedSearchView::kAnswerDiscard;
  jobs->showContextMenu(QPoint(0, 0));
  EXPECT_EQ(frame->components().bottomPanel_->toolPanel()->currentKey(), u"advanced");
  EXPECT_EQ(view->binding()->boundId(), id);
  EXPECT_EQ(view->queryBox()->text(), QStringLiteral("disk full"));
  EXPECT_EQ(view->presetList()->currentText(), QStringLiteral("Disk"));
  EXPECT_EQ(view->stateLabel()->text(), QStringLiteral("Loaded “Disk”"));

  // Once the saved search is deleted, its origin is greyed.
  answer = CAdvancedSearchView::kAnswerSave;
  // This runner replaces the recording one and picks Delete at once. The answer was set first,
  // because a question may be asked during the click.
  view->presetMenuRunner = [](QMenu&) { return CAdvancedSearchView::kPresetDelete; };
  QTest::mouseClick(view->presetMenuButton(), Qt::LeftButton);
  ASSERT_EQ(view->binding()->bound(), nullptr);
  jobs->showContextMenu(QPoint(0, 0));
  // The flag was left true by the previous opening and is written when the item is found. False
  // therefore shows that the item is still in the menu, but disabled.
  EXPECT_FALSE(originEnabled);
}

// The description box stops at 2,000 characters as the name box stops at 120: a longer paste keeps the
// first 2,000, the line under the box says so, and OK gives what the box shows.
TEST(SavedSearchNameDlgTest, ThePastedDescriptionStopsAtItsLimitAndSaysSo) {
  CSavedSearchNameDlg dialog(nullptr, u"Save Search As", u"Disk", u"", checkSavedSearchName, u"");
  // A child of a window that is not shown reports itself as not visible, so without this the note
  // could never pass the visibility check after the paste.
  dialog.show();
  EXPECT_FALSE(dialog.descriptionNote()->isVisible());
  // The text is 50 characters over the limit, so a paste that was refused whole and one that was
  // cut to 2,000 give different results.
  QApplication::clipboard()->setText(QString(2050, QLatin1Char('d')));
  dialog.descriptionBox()->setFocus();
  dialog.descriptionBox()->paste();
  EXPECT_EQ(dialog.descriptionBox()->toPlainText().size(), 2000);
  EXPECT_TRUE(dialog.descriptionNote()->isVisible());
  EXPECT_TRUE(dialog.descriptionNote()->text().contains(QStringLiteral("2,000")));
  // Typing at the limit adds nothing.
  QTest::keyClicks(dialog.descriptionBox(), QStringLiteral("xyz"));
  EXPECT_EQ(dialog.descriptionBox()->toPlainText().size(), 2000);
  dialog.accept();
  EXPECT_EQ(dialog.chosen().description.size(), 2000u);
}

TEST(SavedSearchNameDlgTest, RefusesBadNamesInPlaceAndKeepsTheDescriptionsLineBreaks) {
  CSavedSearchNameDlg dialog(nullptr, u"Save Search As", u"   ", u"first\nsecond", checkSavedSearchName, u"");
  EXPECT_EQ(dialog.descriptionBox()->toPlainText(), QStringLiteral("first\nsecond"));
  dialog.accept();
  // Rejected is also the value a QDialog starts with, so accept() must have returned without
  // finishing the dialog. The name of three spaces counts as no name.
  EXPECT_EQ(dialog.result(), QDialog::Rejected) << "still open";
  EXPECT_EQ(dialog.noteLabel()->text(), QStringLiteral("Give the saved search a name"));
  // One character over the limit is cut by the box itself, so no note or refusal is needed for a
  // long name.
  dialog.nameBox()->setText(QString(121, QLatin1Char('n')));
  EXPECT_EQ(dialog.nameBox()->text().size(), 120) << "the box takes at most 120 characters";
  dialog.nameBox()->setText(QStringLiteral("ok name"));
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.chosen().name, u"ok name");
  EXPECT_EQ(dialog.chosen().description, u"first\nsecond");
}

// In a Forensic Mode session the name dialog says that what it names lasts for the session only.
TEST(SavedSearchNameDlgTest, InForensicModeTheCaptionEndsInSessionOnlyOnce) {
  test::TempFolder folder;
  // The session mode holds for the whole process, so the destructor restores Normal even when a
  // check ends the test early. Being declared after the folder and before the dialog, it runs once
  // the dialog is gone and while the folder still exists.
  struct NormalAgain {
    ~NormalAgain() { startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {}); }
  } normalAgain;
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, folder.wide("data"), {});
  CSavedSearchNameDlg dialog(nullptr, u"Save Metric Set As", u"a", u"", checkSavedSearchName, u"");
  // The caller passes the plain title and the dialog adds the ending. Comparing the full text also
  // catches an ending added twice.
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Save Metric Set As (Session Only)"));
}

}  // namespace
}  // namespace qv::app
