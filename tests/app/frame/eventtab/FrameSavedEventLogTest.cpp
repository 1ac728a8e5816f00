// Saved .evtx logs in a real main window, opened as a user opens a file: their events, the Record
// pane's fields and XML, Copy Fields, a filter that selects, find with F3, and a damaged log that says
// what it skipped.

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/commands/CommandIds.h"
#include "app/entry/WindowRequests.h"
#include "app/eventtab/ISelectedEvent.h"
#include "app/findbar/CSearchBar.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FindBarOf.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/status/StatusComponent.h"
#include "app/toolpanel/ToolPanelComponent.h"
#include "app/topchrome/CTopChrome.h"
#include "app/topchrome/ToolbarButtons.h"
#include "app/views/eventlog/CEventLogView.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "app/views/recordpane/CLineView.h"
#include "app/views/recordpane/FieldListView.h"
#include "app/views/summary/CSummaryView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "cli/parse/CommandLineParser.h"
#include "core/text/utf/Utf.h"
#include "eventlog/evtx/EvtxChannel.h"
#include "eventlog/session/EventLogSession.h"
#include "eventlog/texts/EventRowTexts.h"
#include "support/files/JournalFiles.h"
#include "support/files/SharedFixtures.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class FrameSavedEventLogTest : public test::OpenFrameFixture {
 protected:
  // Opens the shared fixture as a file and waits until its history is read (or it reaches `until`).
  EventLogSession* openSaved(const char* name, EventLogState until = EventLogState::History) {
    const std::string path = test::sharedFixture(std::string("evtx/") + name);
    EXPECT_FALSE(path.empty()) << "the shared fixtures folder (../shared/fixtures) is missing";
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(path));
    frame->openFiles(open);
    const ViewState* view = frame->workspace()->activeView();
    if (view == nullptr) return nullptr;
    viewId = view->viewId;
    EventLogSession* session = frame->workspace()->findEntry(view->documentId);
    EXPECT_NE(session, nullptr);
    if (session == nullptr) return nullptr;
    EXPECT_TRUE(test::waitForQtCondition([&] { return session->state() == until; }))
        << utf16ToUtf8(session->stateText());
    return session;
  }
  ViewState& state() const { return *frame->workspace()->findView(viewId); }
  CEventLogView* shown() const { return frame->workspaceView()->findEventView(viewId); }
  // The selected event as the Record pane reads it.
  EventRecordDetails selectedEvent() const {
    return test::peerOf<ISelectedEvent>(*frame).selectedEventDetails();
  }

  std::uint32_t viewId = 0;
};

// Every saved log of the fixtures in its tab: each event's Message cell is the message the log's first
// read gives it, never an empty cell or a note that the event is gone, and its details read again. Logs
// saved from a selection of events number their records anew while each event keeps its own id.
TEST_F(FrameSavedEventLogTest, EverySavedLogShowsEachEventsMessage) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(test::sharedFixturesFolder() / "evtx"))
    if (entry.path().extension() == ".evtx") names.push_back(entry.path().filename().string());
  ASSERT_GE(names.size(), 5u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    EventLogSource source;
    source.kind = EventLogSourceKind::LogFile;
    source.path = utf8ToUtf16(test::sharedFixture("evtx/" + name));
    auto channel = openEvtxChannel(source);
    ASSERT_TRUE(channel);
    (*channel)->setFormatMessages(true);
    ASSERT_TRUE((*channel)->query(u"*", false));
    std::vector<ChannelEvent> firstRead;
    for (;;) {
      const auto got = (*channel)->nextFromQuery(firstRead, 64);
      ASSERT_TRUE(got);
      if (*got == 0) break;
    }
    EventLogSession* session = openSaved(name.c_str());
    ASSERT_NE(session, nullptr);
    session->requestAllMessages();
    const EventRowsShared& rows = *session->rows();
    ASSERT_TRUE(test::waitForQtCondition([&] { return rows.pendingMessages() == 0; }))
        << rows.pendingMessages();
    std::vector<const EventRow*> events;
    for (std::uint64_t i = 0; i < rows.count(); ++i)
      if (rows.row(i).isEvent()) events.push_back(&rows.row(i));
    ASSERT_EQ(events.size(), firstRead.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i]->recordId, firstRead[i].row.recordId);
      EXPECT_EQ(eventMessageCell(*events[i]), firstRead[i].row.message) << "record " << events[i]->recordId;
    }
    // The Record pane shows each event of a small log (the newest of a large one) as read again, never a
    // note that it is gone.
    constexpr std::uint64_t kEveryRowUpTo = 64;
    for (std::uint64_t i = rows.count() <= kEveryRowUpTo ? 0 : rows.count() - 1; i < rows.count(); ++i) {
      if (!rows.row(i).isEvent()) continue;
      const std::uint64_t recordId = rows.row(i).recordId;
      ASSERT_TRUE(shown()->goToRow(rows.firstSequence() + i));
      ASSERT_TRUE(test::waitForQtCondition([&] {
        const EventRecordDetails selected = selectedEvent();
        return selected.recordId == recordId && selected.record != nullptr;
      })) << "record "
          << recordId;
      EXPECT_EQ(selectedEvent().record->record.text.rfind(u"<Event ", 0), 0u) << "record " << recordId;
    }
    frame->dispatchCommand(cmd::kClose);
  }
}

// A folder named on the command line is said to be a folder, with its path, also when its name ends
// like a saved log's; no tab is made of it.
TEST_F(FrameSavedEventLogTest, AFolderOpenedAsAFileIsSaidToBeOne) {
  for (const char* name : {"logs", "Security.evtx"}) {
    SCOPED_TRACE(name);
    const std::string path = folder.path(name);
    ASSERT_TRUE(std::filesystem::create_directories(path));
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(path));
    frame->handleIpcCommand(open);
    EXPECT_EQ(frame->components().status_->statusText(),
              u"Cannot open " + utf8ToUtf16(path) + u": a folder, not a file");
    EXPECT_TRUE(frame->components().status_->statusIsProblem());
    EXPECT_EQ(frame->workspace()->activeView(), nullptr);
  }
}

// A saved log follows nothing: the toolbar's Live / Pause never says LIVE beside its HISTORY badge,
// nor after a click on it.
TEST_F(FrameSavedEventLogTest, TheToolbarDoesNotCallASavedLogLive) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  frame->show();
  ASSERT_NE(openSaved("sysmon.evtx"), nullptr);
  frame->components().status_->updateStatusStrip();
  QCoreApplication::processEvents();
  CTopChrome* chrome = frame->findChild<CTopChrome*>();
  ASSERT_NE(chrome, nullptr);
  const ToolbarButton& live = chrome->buttons()[kLiveButtonIndex];
  EXPECT_EQ(live.label, u"PAUSED");
  EXPECT_NE(chrome->tooltipText(kLiveButtonIndex).rfind(u"LIVE", 0), 0u);
  for (int click = 0; click < 2; ++click) {
    QTest::mouseClick(chrome, Qt::LeftButton, {}, chrome->buttons()[kLiveButtonIndex].rect.center());
    EXPECT_EQ(chrome->buttons()[kLiveButtonIndex].label, u"PAUSED") << "after click " << click + 1;
  }
}

TEST_F(FrameSavedEventLogTest, ASavedLogShowsItsEventsFieldsAndXml) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  EventLogSession* session = openSaved("sysmon.evtx");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->rows()->count(), 358u);
  EXPECT_EQ(session->stateText(), u"");
  ASSERT_TRUE(shown()->goToRow(5));
  ASSERT_TRUE(test::waitForQtCondition([&] { return selectedEvent().record != nullptr; }));
  const std::shared_ptr<const CurrentRecord> record = selectedEvent().record;
  EXPECT_EQ(record->record.text.rfind(u"<Event ", 0), 0u);
  EXPECT_NE(record->record.text.find(u"\n  <System>\n"), std::u16string::npos) << "the XML is indented";
  const RecordField* provider = record->parsed.fieldByName(u"Provider");
  ASSERT_NE(provider, nullptr);
  EXPECT_EQ(provider->value, u"Microsoft-Windows-Sysmon");
  EXPECT_NE(record->parsed.fieldByName(u"EventData"), nullptr);
  ASSERT_NE(record->parsed.fieldByRole(SemanticRole::Message), nullptr);
  // The Record pane's summary card: level and provider as its title, drawn once the pane shows.
  ASSERT_TRUE(record->summary && record->summary->ok);
  EXPECT_NE(record->summary->title.find(u"Microsoft-Windows-Sysmon"), std::u16string::npos);
  frame->dispatchCommand(40332);
  ASSERT_NE(frame->components().bottomPanel_->lineView(), nullptr);
  EXPECT_TRUE(test::waitForQtCondition(
      [&] { return !frame->components().bottomPanel_->lineView()->summaryView().items().empty(); }));

  frame->dispatchCommand(40152);
  const std::u16string copied = QGuiApplication::clipboard()->text().toStdU16String();
  EXPECT_NE(copied.find(u"Provider\tMicrosoft-Windows-Sysmon\r\n"), std::u16string::npos)
      << utf16ToUtf8(copied);
  EXPECT_NE(copied.find(u"\n  Image\t"), std::u16string::npos) << "event data one level in";

  // The Inspector (View > Inspector) shows the tab's source and its selected event.
  frame->dispatchCommand(40051);
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::panelOf<CInspectorPanel>(*frame)->view()->model().name == u"sysmon.evtx"; }));
  const InspectorModel& inspector = test::panelOf<CInspectorPanel>(*frame)->view()->model();
  ASSERT_FALSE(inspector.sections.empty());
  EXPECT_EQ(inspector.sections[0].rows[0].value, u"Saved event log (.evtx)");
  EXPECT_EQ(inspector.path, u"evtx://" + session->source().path);
}

TEST_F(FrameSavedEventLogTest, ShowOnlyEventIdKeepsJustThoseEvents) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  EventLogSession* session = openSaved("sysmon.evtx");
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(shown()->goToRow(0));
  ASSERT_TRUE(test::waitForQtCondition([&] { return selectedEvent().record != nullptr; }));
  const std::uint16_t eventId = session->rows()->row(shown()->caretRow()).eventId;
  std::uint64_t expected = 0;
  const EventRowsShared& all = *session->rows();
  for (std::uint64_t i = 0; i < all.count(); ++i) expected += all.row(i).eventId == eventId ? 1 : 0;
  ASSERT_LT(expected, all.count());
  frame->dispatchCommand(40159);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return session->state() == EventLogState::History && session->rows()->count() == expected;
  })) << session->rows()->count()
      << " of " << expected;
  for (std::uint64_t i = 0; i < session->rows()->count(); ++i)
    EXPECT_EQ(session->rows()->row(i).eventId, eventId);
}

TEST_F(FrameSavedEventLogTest, TheFindBarAndF3StepThroughTheEvents) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  frame->show();
  frame->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  EventLogSession* session = openSaved("Security_short_selected.evtx");
  ASSERT_NE(session, nullptr);
  CEventLogView* view = shown();
  ASSERT_NE(view, nullptr);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
  ASSERT_NE(test::findBarOf(*frame), nullptr);
  ASSERT_TRUE(test::findBarOf(*frame)->isOpen());
  QLineEdit* box = test::findBarOf(*frame)->queryBox()->lineEdit();
  QTest::keyClicks(box,
                   QString::fromStdU16String(std::u16string(session->providerName(session->rows()->row(0)))));
  QTest::keyClick(box, Qt::Key_Return);
  ASSERT_TRUE(test::waitForQtCondition([&] { return state().findState == FindState::Found; }))
      << utf16ToUtf8(state().findStatus);
  const std::uint64_t first = view->caretRow();
  QTest::keyClick(box, Qt::Key_F3);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return state().findState == FindState::Found && view->caretRow() != first;
  })) << utf16ToUtf8(state().findStatus);
}

TEST_F(FrameSavedEventLogTest, ADamagedLogSaysWhatItSkippedAndShowsTheRest) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  EventLogSession* session = openSaved("sample_with_a_bad_chunk_magic.evtx");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->rows()->count(), 267u);
  EXPECT_NE(utf16ToUtf8(session->stateText()).find("Chunk 7 of 16 is damaged"), std::string::npos)
      << utf16ToUtf8(session->stateText());
}

// A log that sends libevtx into a crash or a runaway allocation: its tab shows the error, the tab opened
// before it is untouched, and the next saved log opens as ever.
TEST_F(FrameSavedEventLogTest, AHostileLogShowsItsErrorAndTheOtherTabsGoOn) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  EventLogSession* sysmon = openSaved("sysmon.evtx");
  ASSERT_NE(sysmon, nullptr);
  const std::string path = test::sharedFixture("evtx/hostile/template-values.evtx");
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(path));
  frame->openFiles(open);
  EventLogSession* hostile = frame->workspace()->findEntry(frame->workspace()->activeView()->documentId);
  ASSERT_NE(hostile, nullptr);
  // The reader's error, or, where the library fails its allocations cleanly, the log read around them.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    return hostile->state() == EventLogState::Error || hostile->state() == EventLogState::History;
  }));
  if (hostile->state() == EventLogState::Error) {
    EXPECT_EQ(hostile->stateText().rfind(u"the event log is damaged or too large to read: ", 0), 0u)
        << utf16ToUtf8(hostile->stateText());
    EXPECT_EQ(hostile->rows()->count(), 0u);
  }

  // The other tab's reading goes on to the end of its log, whatever the hostile one did meanwhile.
  EXPECT_EQ(sysmon->state(), EventLogState::History);
  EXPECT_TRUE(test::waitForQtCondition([&] { return sysmon->rows()->count() == 358u; }))
      << sysmon->rows()->count();
  EventLogSession* next = openSaved("new-user-security.evtx");
  ASSERT_NE(next, nullptr);
  EXPECT_TRUE(test::waitForQtCondition([&] { return next->rows()->count() == 4u; })) << next->rows()->count();
}

TEST_F(FrameSavedEventLogTest, AJournalFileOpensAsATabOfItsEntries) {
  const std::string path = folder.path("system.journal");
  ASSERT_TRUE(test::writeJournalFile(path, {{"sshd", 3, "failed login", 10}, {"cron", 6, "job ran", 11}}));
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  open.paths.push_back(utf8ToUtf16(path));
  frame->openFiles(open);
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  EventLogSession* session = frame->workspace()->findEntry(view->documentId);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->rows()->count() == 2; }))
      << utf16ToUtf8(session->stateText());
  EXPECT_EQ(session->providerName(session->rows()->row(0)), u"sshd");
  EXPECT_EQ(session->rows()->row(0).level, 2);
  // The Inspector names what the file is.
  frame->dispatchCommand(40051);
  ASSERT_TRUE(test::waitForQtCondition(
      [&] { return test::panelOf<CInspectorPanel>(*frame)->view()->model().name == u"system.journal"; }));
  const InspectorModel& inspector = test::panelOf<CInspectorPanel>(*frame)->view()->model();
  ASSERT_FALSE(inspector.sections.empty());
  EXPECT_EQ(inspector.sections[0].rows[0].value, u"Saved journal file (.journal)");
}

TEST_F(FrameSavedEventLogTest, PropertiesShowTheSavedLogsFigures) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  EventLogSession* session = openSaved("new-user-security.evtx");
  ASSERT_NE(session, nullptr);
  frame->dispatchCommand(40163);
  QMessageBox* box = nullptr;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* found = qobject_cast<QMessageBox*>(widget); found != nullptr && found->isVisible())
        box = found;
    }
    return box != nullptr;
  }));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Properties"));
  const std::u16string text = box->informativeText().toStdU16String();
  EXPECT_NE(text.find(u"\nEvents in the log: 4\n"), std::u16string::npos) << utf16ToUtf8(text);
  EXPECT_NE(text.find(u"\nURI: evtx://"), std::u16string::npos);
  box->close();
}

// The local journal as the command line opens it ("varnek eventlog open Journal"): a LIVE tab.
TEST_F(FrameSavedEventLogTest, TheJournalOpensAsALiveTab) {
  IpcCommand open;
  open.kind = IpcKind::OpenEventLog;
  open.eventSource = u"eventlog://local/Journal";
  open.eventHistory = u"last:20";
  frame->openEventLog(open);
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  EventLogSession* session = frame->workspace()->findEntry(view->documentId);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->state() == EventLogState::Live; }))
      << utf16ToUtf8(session->stateText());
  EXPECT_LE(session->rows()->count(), 20u);
  EXPECT_EQ(session->options().history.count, 20u);
}

// A folder of journal files ("varnek eventlog open DIR", as the command line hands it over) is followed
// LIVE: entries appended to its file and a file written into it later show in the tab, and the toolbar's
// LIVE button pauses and resumes the tab.
TEST_F(FrameSavedEventLogTest, AJournalFolderIsFollowedLive) {
  const std::string journal = folder.path("journal");
  ASSERT_EQ(::mkdir(journal.c_str(), 0700), 0);
  if (!test::writeJournalFile(journal + "/a.journal", {{"sshd", 3, "failed login", 10}}))
    GTEST_SKIP() << "systemd-journal-remote is missing";
  auto parsed = parseCommandLine(std::vector<std::u16string>{u"eventlog", u"open", utf8ToUtf16(journal)});
  ASSERT_TRUE(std::holds_alternative<cli::ParsedCommandLine>(parsed));
  const std::vector<IpcCommand> requests = windowRequests(std::get<cli::ParsedCommandLine>(parsed));
  ASSERT_EQ(requests.size(), 1u);
  frame->handleIpcCommand(requests[0]);
  const ViewState* view = frame->workspace()->activeView();
  ASSERT_NE(view, nullptr);
  viewId = view->viewId;
  EventLogSession* session = frame->workspace()->findEntry(view->documentId);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(test::waitForQtCondition([&] { return session->state() == EventLogState::Live; }))
      << utf16ToUtf8(session->stateText());
  const auto providers = [&] {
    std::vector<std::u16string> names;
    for (std::size_t i = 0; i < session->rows()->count(); ++i) {
      if (session->rows()->row(i).isEvent())
        names.emplace_back(session->providerName(session->rows()->row(i)));
    }
    return names;
  };
  EXPECT_TRUE(test::waitForQtCondition([&] { return providers().size() == 1; }));
  ASSERT_TRUE(
      test::writeJournalFile(journal + "/a.journal", {{"su", 5, "session opened", 12}}, 1'700'000'050));
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return providers() == std::vector<std::u16string>{u"sshd", u"su"};
  })) << session->rows()->count();
  ASSERT_TRUE(test::writeJournalFile(journal + "/b.journal", {{"cron", 6, "job ran", 11}}, 1'700'000'100));
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return providers() == std::vector<std::u16string>{u"sshd", u"su", u"cron"};
  })) << session->rows()->count();
  EXPECT_EQ(session->state(), EventLogState::Live);
  // The LIVE button is the tab's: a click pauses it, a second one follows again.
  EXPECT_TRUE(frame->tabLive(viewId));
  frame->dispatchCommand(40061);
  EXPECT_FALSE(frame->tabLive(viewId));
  frame->dispatchCommand(40061);
  EXPECT_TRUE(frame->tabLive(viewId));

  // The new file's entry, numbered from 1 as the first file's was, arrives whole: no false clear before
  // it, its message read, and its details are the entry's, not a note that it is gone.
  const EventRowsShared& rows = *session->rows();
  for (std::uint64_t i = 0; i < rows.count(); ++i)
    EXPECT_NE(rows.row(i).marker, static_cast<std::uint8_t>(EventMarkerKind::LogCleared));
  session->requestAllMessages();
  EXPECT_TRUE(test::waitForQtCondition([&] {
    return rows.pendingMessages() == 0 && eventMessageCell(rows.row(rows.count() - 1)) == u"job ran";
  })) << utf16ToUtf8(eventMessageCell(rows.row(rows.count() - 1)));
  ASSERT_TRUE(shown()->goToRow(rows.firstSequence() + rows.count() - 1));
  EXPECT_TRUE(test::waitForQtCondition([&] { return selectedEvent().message == u"job ran"; }))
      << utf16ToUtf8(selectedEvent().message);
}

// The Record pane's Fields list gives the values the room the pane has: every value that fits beside the
// field names is whole, at the window's width and after it grew, and no empty column keeps the room.
TEST_F(FrameSavedEventLogTest, TheFieldValuesFollowTheRecordPanesWidth) {
  VARNEK_REQUIRE_SHARED_FIXTURES();
  frame->show();
  EventLogSession* session = openSaved("sysmon.evtx");
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(shown()->goToRow(5));
  ASSERT_TRUE(test::waitForQtCondition([&] { return selectedEvent().record != nullptr; }));
  frame->dispatchCommand(40332);
  CLineView* pane = frame->components().bottomPanel_->lineView();
  ASSERT_NE(pane, nullptr);
  pane->setView(RecordViewKind::Fields);
  FieldListView& list = pane->fieldList();
  ASSERT_TRUE(test::waitForQtCondition([&] { return list.isVisible() && list.model()->rowCount() > 10; }));
  const auto checkValues = [&](const char* when) {
    const int columns = list.model()->columnCount();
    const auto textWidth = [&](const QString& text) {
      return list.fontMetrics().horizontalAdvance(text) +
             2 * list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 2;
    };
    // The names keep their column; any other column needs only what its texts and heading take.
    int valueColumn = -1;
    int others = list.columnWidth(0);
    int total = 0;
    for (int c = 0; c < columns; ++c) {
      total += list.columnWidth(c);
      if (list.model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Value")) {
        valueColumn = c;
      } else if (c > 0) {
        int need = list.horizontalHeader()->sectionSizeHint(c);
        for (int row = 0; row < list.model()->rowCount(); ++row)
          need = std::max(need, textWidth(list.model()->index(row, c).data().toString()));
        others += need;
      }
    }
    ASSERT_GE(valueColumn, 0) << when;
    EXPECT_EQ(total, list.viewport()->width()) << when << ": the columns fill the list";
    const int room = list.viewport()->width() - others;
    EXPECT_GE(list.columnWidth(valueColumn), room) << when << ": the values have the room the others leave";
    int checked = 0;
    for (int row = 0; row < list.model()->rowCount(); ++row) {
      const QString value = list.model()->index(row, valueColumn).data().toString();
      const int need = textWidth(value);
      if (value.isEmpty() || need > room) continue;
      ++checked;
      EXPECT_GE(list.columnWidth(valueColumn), need)
          << when << ": " << list.model()->index(row, 0).data().toString().toStdString() << " = "
          << value.toStdString();
    }
    EXPECT_GT(checked, 10) << when;
  };
  checkValues("at first");
  const int before = list.viewport()->width();
  frame->resize(frame->width() + 400, frame->height());
  ASSERT_TRUE(test::waitForQtCondition([&] { return list.viewport()->width() > before; }));
  checkValues("wider");
}

}  // namespace
}  // namespace qv::app
