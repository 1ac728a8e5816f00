// The status strip, the title and the Inspector of a real window over a real log: what they show must
// be the document's own facts, whole where it fits, in the colours of the theme in force.

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/commands/CommandIds.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/EventFilterAnswers.h"
#include "app/frame/support/FramePeers.h"
#include "app/status/CStatusStrip.h"
#include "app/status/StatusComponent.h"
#include "app/status/StatusField.h"
#include "app/views/inspector/CInspectorPanel.h"
#include "app/views/inspector/CInspectorView.h"
#include "core/base/Format.h"
#include "core/forensic/ForensicSession.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "eventlog/session/EventLogSession.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/resolution/CustomProfiles.h"
#include "metrics/definition/MetricDefinition.h"
#include "sources/text/TextEncoding.h"
#include "support/files/TempFolder.h"
#include "support/window/FrameTestPaths.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"
#include "ui/theme/ReadableColour.h"
#include "ui/theme/Theme.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Generates small logs in a temporary folder, opens them in a real window through the frame's open
// calls, and compares what the strip, title and Inspector say with what the session reports.
// Reading and indexing go on while the event loop runs, so tests poll a condition, often
// refreshing the strip on each try, before they compare. The forensic session is state outside the
// window: tests that start one set it back to Normal before their first assertion. The log has one
// record a second, so 300 lines run from 08:00:01 to 08:05:00.
std::string timedLog(int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i)
    text += fmt::format("2024-03-11T08:{:02}:{:02}Z INFO  [main] request {} served\n", i / 60, i % 60, i);
  return text;
}

// Null when the strip has no such field. The pointer leads into the strip's own list, so a test
// that refreshes the strip afterwards copies the field first.
const StatusField* fieldOf(const CStatusStrip& strip, std::int32_t id) {
  for (const StatusField& field : strip.fields())
    if (field.id == id) return &field;
  return nullptr;
}

// The placeholder keeps a missing field apart from an empty one and lets a comparison fail with
// readable text instead of a null access.
std::u16string textOf(const CStatusStrip& strip, std::int32_t id) {
  const StatusField* field = fieldOf(strip, id);
  return field != nullptr ? field->text : u"(none)";
}

// The section is matched before the label, so an equal label in another section is not taken for
// the row. The result points into the model and is looked up again after the model may have
// changed.
const InspectorRow* rowOf(const InspectorModel& model, InspectorSectionId section,
                          std::u16string_view label) {
  for (const InspectorSection& shown : model.sections) {
    if (shown.id != section) continue;
    for (const InspectorRow& row : shown.rows)
      if (row.label == label) return &row;
  }
  return nullptr;
}

// The strip's fields hold a ColourRef and the theme a QColor. Alpha is dropped, and the casts lose
// nothing because each channel is 0 to 255.
ColourRef colourRefOf(const QColor& colour) {
  return rgb(static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
             static_cast<std::uint8_t>(colour.blue()));
}

// The window is made by create() and not in a SetUp, because the forensic tests have to start
// their session before the window exists.
class FrameStatusTest : public ::testing::Test {
 protected:
  void create(QRect rect = QRect(0, 0, 1600, 800)) {
    // The request is filled in before the frame is constructed from it.
    test::useTestDataFolder(start, folder);
    start.restoreSession = false;
    start.global.internalSyntheticEvents = true;  // the event tab's status reads a generated channel
    frame = std::make_unique<CMainFrame>(start);
    ASSERT_TRUE(frame->createWindow(rect));
    frame->show();
    // Handling one event can post others, so a few rounds are run. This does not wait for
    // background reading; the tests poll for that.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  // Opens the log and waits until its line index and its record times are complete.
  DocumentSession* openTimedLog() {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write("app.log", timedLog(300))));
    frame->openFiles(open);
    DocumentSession* session = frame->activeDocument();
    if (session == nullptr) return nullptr;
    // The line index and the record times are two separate results, and the first can be complete
    // without the second. The strip is refreshed on every try because the index state is read from
    // its text.
    const bool settled = test::waitForQtCondition([&] {
      frame->components().status_->updateStatusStrip();
      return textOf(*strip(), kFieldLineIndex) == u"Indexed" &&
             session->timeSpan(false).state == TimeSpanState::complete;
    });
    // A fatal assertion needs a function returning void, so a timeout is recorded here with both
    // field texts and the session is still returned.
    EXPECT_TRUE(settled) << "index '" << utf16ToUtf8(textOf(*strip(), kFieldLineIndex)) << "', times '"
                         << utf16ToUtf8(textOf(*strip(), kFieldTimeRange)) << "'";
    return session;
  }

  CStatusStrip* strip() const { return frame->statusStrip(); }

  // Opens a small log; the title and the strip follow the new tab.
  void openLogInFrameForTitle() {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write("app.log", "one line\n")));
    frame->openFiles(open);
    frame->components().status_->updateWindowTitle();
    frame->components().status_->updateStatusStrip();
  }

  // The field's place is asked for at the moment of the click, since it moves with the texts
  // beside it. A field without a place fails here and no click is sent.
  void clickField(std::int32_t id) {
    const std::optional<QRect> box = strip()->fieldRect(id);
    ASSERT_TRUE(box.has_value()) << "field " << id << " is not shown";
    QTest::mouseClick(strip(), Qt::LeftButton, Qt::NoModifier, box->center());
  }

  // Every field the fitting gave a place is drawn whole.
  void expectNothingThatFitsIsCut() {
    // Starts at 1 because field 0 is the message, which may be cut. An empty display text means
    // the fitting left the field out, so there is nothing to compare.
    for (std::size_t i = 1; i < strip()->fields().size(); ++i) {
      const std::u16string shown = strip()->displayText(i);
      if (shown.empty()) continue;
      EXPECT_EQ(strip()->paintedText(i), shown) << "field " << strip()->fields()[i].id;
    }
  }

  test::TempFolder folder;
  WindowStartRequest start;
  // Destroyed before the request and the folder, as members go in reverse order, so the log files
  // outlive the window that has them open.
  std::unique_ptr<CMainFrame> frame;
};

TEST_F(FrameStatusTest, TheStripShowsTheFactsOfAFullyIndexedLog) {
  create();
  DocumentSession* session = openTimedLog();
  ASSERT_NE(session, nullptr);
  const ViewState* view = frame->activeView();
  ASSERT_NE(view, nullptr);
  const Result<CaretPosition> caret = session->caretPosition(view->caret);
  // The position can be compared only when the line number is already known and the column is set,
  // so both are required first.
  ASSERT_TRUE(caret && caret->lineNumberKnown && caret->column != 0);
  EXPECT_EQ(textOf(*strip(), kFieldPosition),
            format(u"Ln {}, Col {}", formatThousands(caret->lineNumber), formatThousands(caret->column)));
  // Only the beginning is compared, which leaves the field free to add more after the size.
  EXPECT_EQ(textOf(*strip(), kFieldSize).substr(0, formatByteSize(session->size()).size()),
            formatByteSize(session->size()));
  EXPECT_EQ(textOf(*strip(), kFieldEncoding), encodingDisplayName(session->encoding()));
  EXPECT_EQ(textOf(*strip(), kFieldFormat),
            std::u16string(builtinFormatInfo(session->formatReference().kind).shortName));
  EXPECT_EQ(textOf(*strip(), kFieldLineEndings), session->lineEndings());
  const StatusField* index = fieldOf(*strip(), kFieldLineIndex);
  ASSERT_NE(index, nullptr);
  EXPECT_FALSE(index->clickable) << "a complete index offers nothing to build";
}

// A log opened live shows its end, and the position names the last line there; lines written to it
// later move the caret on with the end.
TEST_F(FrameStatusTest, ALiveLogsPositionIsItsLastLineAndFollowsTheEnd) {
  create();
  DocumentSession* session = openTimedLog();
  ASSERT_NE(session, nullptr);
  // Refreshes the strip on every call, so a poll sees the present caret and not the text of an
  // earlier refresh.
  const auto position = [&] {
    frame->components().status_->updateStatusStrip();
    return textOf(*strip(), kFieldPosition);
  };
  // The difference of the two logs is the last line with its line feed: 52 characters and 1 make
  // 53. The caret after the last character is at column 53 too, counting from 1.
  const std::u16string lastLine =
      u"Ln 300, Col " + formatThousands(timedLog(300).size() - timedLog(299).size());
  EXPECT_TRUE(test::waitForQtCondition([&] { return position() == lastLine; })) << utf16ToUtf8(position());
  // The member holds a FollowState, not a yes or no, so it is compared with Live.
  EXPECT_EQ(frame->activeView()->paused, FollowState::Live);

  // The temporary stream is closed at the end of the statement, so the line is in the file before
  // the wait begins. Binary append keeps the earlier bytes and writes a single line feed.
  std::ofstream(folder.path("app.log"), std::ios::binary | std::ios::app)
      << "2024-03-11T09:00:00Z INFO  [main] one more\n";
  // A search from position 0 backwards matches the beginning only. The column is left open because
  // the new line has another length.
  EXPECT_TRUE(test::waitForQtCondition([&] { return position().rfind(u"Ln 301, Col ", 0) == 0; }))
      << utf16ToUtf8(position());
}

TEST_F(FrameStatusTest, FieldsThatFitAreWholeInTheColoursOfEitherTheme) {
  create();
  ASSERT_NE(openTimedLog(), nullptr);
  for (const CommandId theme : {cmd::kThemeLight, cmd::kThemeDark}) {
    SCOPED_TRACE(theme == cmd::kThemeDark ? "dark" : "light");
    frame->dispatchCommand(theme);
    QCoreApplication::processEvents();
    const ui::Theme& colours = ui::currentTheme();
    ASSERT_EQ(colours.dark, theme == cmd::kThemeDark);
    expectNothingThatFitsIsCut();
    ASSERT_TRUE(strip()->fieldRect(kFieldLive).has_value());
    // Index 1 is the field right after the message; the painted text is read, so a cut would show.
    EXPECT_EQ(strip()->paintedText(1), u"● LIVE");
    EXPECT_EQ(fieldOf(*strip(), kFieldLive)->colour,
              colourRefOf(ui::readableOn(colours.success, colours.panel)));
    // The check above computes its expected colour with the same function, so it would pass even
    // if that colour were hard to read. This one measures the result against the panel.
    EXPECT_GE(ui::contrastRatio(ui::readableOn(colours.success, colours.panel), colours.panel), 4.5);

    const QImage image = strip()->grab().toImage();
    const QRect message = *strip()->fieldRect(kFieldMessage);
    // The pixel lies near the strip's lower edge, in the message's column, where the background is
    // expected and not text.
    EXPECT_EQ(image.pixelColor(message.center().x(), image.height() - 3).rgb(), colours.panel.rgb());
  }
}

TEST_F(FrameStatusTest, ALongMessageIsCutAndTheFieldsKeepTheirPlaces) {
  create();
  ASSERT_NE(openTimedLog(), nullptr);
  // Ids are kept instead of pointers, as setting a message may rebuild the fields. Comparing the
  // two vectors checks the order as well as the set.
  std::vector<std::int32_t> shownBefore;
  for (const StatusField* field : strip()->shownFields()) shownBefore.push_back(field->id);
  // 400 characters are more than the message's room, so the message itself has to give way.
  frame->setStatus(std::u16string(400, u'x'), false);
  std::vector<std::int32_t> shownAfter;
  for (const StatusField* field : strip()->shownFields()) shownAfter.push_back(field->id);
  EXPECT_EQ(shownAfter, shownBefore);
  expectNothingThatFitsIsCut();
  EXPECT_TRUE(strip()->paintedText(0).ends_with(u"…"));
}

TEST_F(FrameStatusTest, TheInspectorStatesTheFormatAndTimesOfTheDocument) {
  create();
  DocumentSession* session = openTimedLog();
  ASSERT_NE(session, nullptr);
  clickField(kFieldSize);  // shows the Inspector
  const InspectorModel* model = &test::panelOf<CInspectorPanel>(*frame)->view()->model();
  ASSERT_EQ(model->hasDocument, 1);
  const std::u16string formatName =
      formatReferenceName(session->formatReference(), session->options().customFormats.get());
  const InspectorRow* format = rowOf(*model, InspectorSectionId::Product, u"Format");
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->value, formatName);
  // The row must give the name for people, not the reference with its prefix. The test fails only
  // if the prefix stands at the very beginning.
  EXPECT_NE(format->value.find(u"builtin:"), 0u);
  const InspectorRow* resolution = rowOf(*model, InspectorSectionId::Product, u"Resolution");
  ASSERT_NE(resolution, nullptr);
  EXPECT_TRUE(resolution->value.starts_with(u"Auto-detected"));
  const InspectorRow* records = rowOf(*model, InspectorSectionId::TimeRange, u"Records");
  ASSERT_NE(records, nullptr);
  // One record for each generated line, which shows that the times of the whole log were read.
  EXPECT_EQ(records->value, u"300 with a date and time");
  EXPECT_NE(rowOf(*model, InspectorSectionId::TimeRange, u"From"), nullptr);

  // View As the same format: chosen now, and said so.
  frame->dispatchCommand(static_cast<std::uint16_t>(40401 + session->formatReference().kind));
  model = &test::panelOf<CInspectorPanel>(*frame)->view()->model();
  // Nothing is refreshed inside this poll, unlike the strip's polls, so it passes only if the
  // Inspector updates itself. The row is looked up on each try because an update may replace it.
  EXPECT_TRUE(test::waitForQtCondition([&] {
    resolution = rowOf(*model, InspectorSectionId::Product, u"Resolution");
    return resolution != nullptr && resolution->value == u"View As (this session)";
  })) << "the Inspector follows the choice by itself";
  resolution = rowOf(*model, InspectorSectionId::Product, u"Resolution");
  format = rowOf(*model, InspectorSectionId::Product, u"Format");
  ASSERT_TRUE(resolution != nullptr && format != nullptr);
  EXPECT_EQ(resolution->value, u"View As (this session)");
  EXPECT_TRUE(format->detail.starts_with(u"chosen"));
  EXPECT_EQ(format->value, formatName);
  EXPECT_TRUE(textOf(*strip(), kFieldFormat).ends_with(u" *"));
}

TEST_F(FrameStatusTest, AnEventLogTabAndAMetricsTabFeedTheirOwnFields) {
  create();
  IpcCommand open;
  open.kind = IpcKind::OpenEventLog;
  EventLogSource source;
  // A history of 50 events and a rate of 0 give a count that stops at 50, so the wait below has a
  // fixed end.
  source.channel = u"Varnek-Synthetic/history=50/rate=0/render-us=0/message-us=0";
  open.eventSource = eventLogSourceUri(source);
  frame->openEventLog(open);
  const ViewState* view = frame->activeView();
  ASSERT_NE(view, nullptr);
  const EventLogSession* session = frame->workspace()->findEntry(view->documentId);
  ASSERT_NE(session, nullptr);
  // The history's last rows can arrive before the read that brought them has ended: LIVE comes after.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    frame->components().status_->updateStatusStrip();
    return session->rows()->count() == 50 && textOf(*strip(), kFieldSize).starts_with(u"50 events") &&
           textOf(*strip(), kFieldLive) == u"● LIVE";
  })) << utf16ToUtf8(textOf(*strip(), kFieldSize))
      << " " << utf16ToUtf8(textOf(*strip(), kFieldLive));
  EXPECT_EQ(textOf(*strip(), kFieldFormat), u"All events");
  EXPECT_EQ(fieldOf(*strip(), kFieldEncoding), nullptr) << "an event log has no encoding";
  {
    // Set up before the click, because the dialog is modal and the click does not return until it
    // is closed.
    test::ModalAnswers answers({test::cancelEventFilter()});
    clickField(kFieldFormat);
    EXPECT_EQ(answers.unanswered(), 0u) << "the filter field opens the event filter dialog";
  }

  SourceDescriptor metrics;
  metrics.kind = qv::DocumentKind::Metrics;
  metrics.metricSet.title = u"Machine";
  MetricDefinition cpu;
  cpu.object = u"Processor";
  cpu.counter = u"% Processor Time";
  cpu.instance = u"_Total";
  cpu.name = u"CPU";
  cpu.unit = MetricUnit::Percent;
  // The key is derived from the definition, so it is set after the other members.
  cpu.key = instanceIdentity(cpu);
  metrics.metricSet.metrics = {cpu};
  // The source is attached to the workspace directly, past the frame's open calls, so the frame
  // has to be told to refresh its view before the fields are read.
  ASSERT_TRUE(frame->workspace()->attachSource(metrics, {}).hasValue());
  frame->refreshWorkspaceView();
  EXPECT_EQ(textOf(*strip(), kFieldSize), u"1 metric · every 1 s");
  EXPECT_EQ(textOf(*strip(), kFieldFormat), u"Performance Counters");
  EXPECT_EQ(textOf(*strip(), kFieldLive), u"● LIVE");
}

TEST_F(FrameStatusTest, ForensicModeShowsItsBannerInTheTitleAndTheStrip) {
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, folder.wide("data"), {});
  create();
  frame->components().status_->updateWindowTitle();
  frame->components().status_->updateStatusStrip();
  const std::u16string title = ui::fromQString(frame->windowTitle());
  const StatusField* banner = fieldOf(*strip(), kFieldForensic);
  // A copy, because the next session refreshes the strip and the pointer would then lead to
  // replaced fields.
  const std::optional<StatusField> memoryOnly = banner != nullptr ? std::optional(*banner) : std::nullopt;

  // With an output root the banner names it, and so does the title of a document.
  const std::u16string root = folder.wide("evidence");
  startForensicSession(PersistenceMode::RestrictedOutput, OutputRootPair{root, root}, folder.wide("data"),
                       {});
  openLogInFrameForTitle();
  const std::u16string restrictedTitle = ui::fromQString(frame->windowTitle());
  const StatusField* restricted = fieldOf(*strip(), kFieldForensic);
  const std::optional<StatusField> restrictedField =
      restricted != nullptr ? std::optional(*restricted) : std::nullopt;
  // Back to Normal before the first assertion: a fatal one leaves the test at once, and the tests
  // after it would then run in forensic mode. What they compare was copied above.
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});

  // With no document open the bracketed banner is followed by the program's name alone; with one
  // open, the file's name comes next.
  EXPECT_EQ(title, u"[FORENSIC MODE (MEMORY ONLY) \u2014 NO LOCAL VARNEK PERSISTENCE] Varnek");
  ASSERT_TRUE(memoryOnly.has_value());
  EXPECT_EQ(memoryOnly->text, u"FORENSIC MODE (MEMORY ONLY) \u2014 NO LOCAL VARNEK PERSISTENCE");
  EXPECT_EQ(memoryOnly->compactText, u"FORENSIC \u2014 MEMORY ONLY");
  EXPECT_EQ(memoryOnly->colour,
            colourRefOf(ui::readableOn(ui::currentTheme().error, ui::currentTheme().panel)));
  EXPECT_TRUE(memoryOnly->tooltip.starts_with(u"Forensic Mode - Memory Only\n"));

  const std::u16string restrictedBanner =
      u"FORENSIC MODE (RESTRICTED OUTPUT) \u2014 OUTPUT RESTRICTED TO " + root;
  EXPECT_TRUE(restrictedTitle.starts_with(u"[" + restrictedBanner + u"] app.log \u2014 "));
  ASSERT_TRUE(restrictedField.has_value());
  EXPECT_EQ(restrictedField->text, restrictedBanner);
  EXPECT_EQ(restrictedField->compactText, u"FORENSIC \u2014 RESTRICTED OUTPUT");
  EXPECT_NE(restrictedField->tooltip.find(u"\nThis session: "), std::u16string::npos);
}

}  // namespace

TEST_F(FrameStatusTest, TheForensicFieldsMenuCopiesTheOutputRootAndOffersItsCommands) {
  const std::u16string root = folder.wide("evidence");
  startForensicSession(PersistenceMode::RestrictedOutput, OutputRootPair{root, root}, folder.wide("data"),
                       {});
  create();
  frame->components().status_->updateStatusStrip();
  const std::optional<QRect> field = strip()->fieldRect(kFieldForensic);
  std::vector<std::pair<std::u16string, bool>> offered;
  QRect shownAt;
  // The menu runs its own event loop inside the right click below, so the timer is set first and
  // fires while the menu is open. If no menu is up it returns, and the comparison with the
  // expected entries fails.
  QTimer::singleShot(50, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    // Read while the menu is open, since the key press below closes it.
    shownAt = menu->geometry();
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) offered.emplace_back(ui::fromQString(action->text()), action->isEnabled());
    // Index 1 in the full action list, separators counted, is the copy entry; Return then triggers
    // it as a user would.
    menu->setActiveAction(menu->actions().at(1));
    QTest::keyClick(menu, Qt::Key_Return);
  });
  // Right of the field's middle, so that neither the field's edge nor its centre is the click point.
  const QPoint click =
      field ? QPoint(field->center().x() + field->width() / 4, field->center().y()) : QPoint();
  // Without a field no click is sent, and the missing place is reported further down, after the
  // session has been set back.
  if (field) QTest::mouseClick(strip(), Qt::RightButton, Qt::NoModifier, click);
  const QPoint clickOnScreen = strip()->mapToGlobal(click);
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});

  ASSERT_TRUE(field.has_value());
  const std::vector<std::pair<std::u16string, bool>> expected = {
      {u"Forensic Session &Report...", true},
      {u"&Copy Output Root Path", true},
      {u"Generate Forensic &Launch Command...", true},
      {u"Forensic Mode &Help", true}};
  EXPECT_EQ(offered, expected);
  // The menu opens at the click point, which is its bottom right corner.
  EXPECT_LE(std::abs(shownAt.right() - clickOnScreen.x()), 1) << shownAt.right() << " " << clickOnScreen.x();
  EXPECT_LE(std::abs(shownAt.bottom() - clickOnScreen.y()), 1)
      << shownAt.bottom() << " " << clickOnScreen.y();
  EXPECT_EQ(ui::fromQString(QApplication::clipboard()->text()), root);
}

// The message a tab left goes when another tab comes forward.
TEST_F(FrameStatusTest, AnotherTabsMessageGoesWithTheTabSwitch) {
  create();
  for (const char* name : {"a.log", "b.log"}) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths.push_back(utf8ToUtf16(folder.write(name, "one line\n")));
    frame->openFiles(open);
  }
  QCoreApplication::processEvents();
  ASSERT_EQ(textOf(*strip(), kFieldMessage), u"Opened b.log");
  const ViewState* shown = frame->activeView();
  ASSERT_NE(shown, nullptr);
  // The id is copied because the view in front changes with the tab, and later checks must still
  // tell the two tabs apart.
  const std::uint32_t second = shown->viewId;

  // The second of two tabs is in front, so the next tab wraps round to the first, and the same key
  // brings the second back later.
  QTest::keyClick(frame.get(), Qt::Key_PageDown, Qt::ControlModifier);
  ASSERT_NE(frame->activeView(), nullptr);
  ASSERT_NE(frame->activeView()->viewId, second) << "the key did not switch the tab";
  EXPECT_EQ(textOf(*strip(), kFieldMessage), u"Ready");
  EXPECT_FALSE(frame->components().status_->statusIsProblem());

  // A message set while the first tab is in front goes with the switch back.
  frame->setStatus(u"Copied the line", false);
  QTest::keyClick(frame.get(), Qt::Key_PageDown, Qt::ControlModifier);
  EXPECT_EQ(frame->activeView()->viewId, second);
  EXPECT_EQ(textOf(*strip(), kFieldMessage), u"Ready");

  // So does the message of a tab that is closed, and a problem's colour with it.
  frame->setStatus(u"Cannot copy the line", true);
  // The second tab is in front again here, so it is the one closed, and the first comes forward.
  QTest::keyClick(frame.get(), Qt::Key_W, Qt::ControlModifier);
  ASSERT_NE(frame->activeView(), nullptr);
  ASSERT_NE(frame->activeView()->viewId, second) << "the key did not close the tab";
  EXPECT_EQ(textOf(*strip(), kFieldMessage), u"Ready");
  EXPECT_FALSE(frame->components().status_->statusIsProblem());
}

}  // namespace qv::app
