// The activity dialog over a service of its own: a long investigation is read from its journal in the
// background and shows its newest 2,000 events, and an event's details leave out what it does not have.

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ai/trace/InvestigationTraceService.h"
#include "app/aireports/CInvestigationActivityDlg.h"
#include "core/files/PersistenceBroker.h"
#include "core/tasks/TaskExecutor.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "ui/base/QtText.h"

namespace qv::app {
namespace {

// Checks how the activity dialog loads a long investigation and how one event is written out as
// text. The first test records events through a real trace service with its storage in a temporary
// folder, ends the investigation, and polls the dialog until the background read has delivered
// rows. The second calls eventDetailsText directly, without a dialog. Times count in steps of 100
// nanoseconds, so the 2,500,000 steps between start and finish in the second test read as 250 ms.
constexpr std::int64_t kStart = 134'168'328'000'000'000;  // 2026-03-01T10:00:00Z

TEST(InvestigationActivityDlgTest, ALongInvestigationIsReadInTheBackground) {
  test::TempFolder folder;
  TaskExecutor executor(1, true);
  // The service's clock reads this variable by reference. It is declared before the service, the
  // model and the dialog, and so outlives them all.
  std::int64_t now = kStart;
  auto service = std::make_shared<InvestigationTraceService>(
      InvestigationTraceService::Config{}, std::make_shared<PersistenceBroker>(folder.wide(), true), nullptr,
      [&now] { return now; });
  TraceOrigin origin;
  origin.relayPid = 9;
  const std::u16string id = service->findOrStartInvestigation(origin, false, {});
  for (int i = 0; i < 5000; ++i) {
    TraceEvent event;
    event.investigationId = id;
    // Each event starts one step after the last, which gives them an order. All 5,000 span only
    // half a millisecond, so they fall within the same second.
    event.started = ++now;
    event.tool = u"varnek_status";
    service->record(event);
  }
  service->endInvestigation(id);  // its kept events are freed: only the journal has them

  InvestigationActivityModel model;
  model.service = service;
  model.executor = &executor;
  model.storageNote = u"Kept on disk.";
  // Gives the same date and time whatever it is asked. The list's first column shows only the part
  // after the date, 10:00:00.
  model.timeText = [](std::int64_t) { return std::u16string(u"2026-03-01 10:00:00"); };
  CInvestigationActivityDlg dialog(nullptr, model);
  // Has to be checked before the wait below: the constructor returns while the events are still to
  // come, and this text is replaced once they are there.
  EXPECT_EQ(dialog.countLine()->text(), QStringLiteral("Reading the investigation..."));
  EXPECT_TRUE(dialog.descriptionText()->text().endsWith(QStringLiteral("rules. Kept on disk.")));
  ASSERT_TRUE(test::waitForQtCondition([&] {
    // Called again on each poll, also while the read is under way, so repeated calls must not add
    // rows twice: the list holds exactly 2,000 afterwards.
    dialog.refresh();
    return dialog.timelineList()->topLevelItemCount() > 0;
  }));
  EXPECT_EQ(dialog.timelineList()->topLevelItemCount(), 2000);
  EXPECT_EQ(dialog.countLine()->text(),
            QStringLiteral("The newest 2,000 of 5,000 events - Export Report... writes them all."));
  EXPECT_EQ(dialog.timelineList()->topLevelItem(0)->text(0), QStringLiteral("10:00:00"));
  // An investigation that has ended cannot be ended again, but its report can still be exported.
  EXPECT_FALSE(dialog.endButton()->isEnabled());
  EXPECT_TRUE(dialog.exportButton()->isEnabled());
  // The model holds a plain pointer to the executor, so the executor is shut down while the
  // dialog, the model and the service still exist.
  executor.shutdown(2000);
}

TEST(InvestigationActivityDlgTest, DetailsNameOnlyWhatTheEventHas) {
  TraceEvent event;
  event.investigationId = u"inv-00000000000000a1";
  event.seq = 3;
  event.tool = u"varnek_status";
  event.operation = ActivityKind::status;
  // The time function is empty here. That must do no harm, because an event without times gets no
  // Started or Took line, while status, decision and origin are printed even though the test never
  // set them.
  const std::u16string plain = eventDetailsText(event, {});
  EXPECT_EQ(plain,
            u"Event:       inv-00000000000000a1/3\r\nTool:        varnek_status (Status)\r\n"
            u"Status:      completed\r\nDecision:    allowed\r\nOrigin:      MCP over stdio\r\n");
  event.started = kStart;
  event.finished = kStart + 2'500'000;
  event.activity = u"checked";
  event.phase = u"poll";
  event.refs = {{u"search", u"7", u"", u"started"}};
  const std::u16string rich = eventDetailsText(event, [](std::int64_t) { return std::u16string(u"T"); });
  for (std::u16string_view line :
       {u"Started:     T\r\n", u"Took:        250 ms\r\n", u"Activity:    checked - poll\r\n",
        u"Refers to:   search 7 [search 7] - started\r\n"})
    EXPECT_NE(rich.find(line), std::u16string::npos) << ui::toQString(line).toStdString();
}

}  // namespace
}  // namespace qv::app
