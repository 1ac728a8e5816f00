/*
 * Follows one path from disk to engine: a stored definition is loaded into the engine, a scanner
 * is attached to an open document, and the matches it collects are handed over with onLiveMatches.
 * The log grows only after the index is finished and the scanner attached, so the matches come
 * from the live path.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "alerts/engine/AlertEngine.h"
#include "alerts/live/DocumentLiveAlerts.h"
#include "alerts/store/AlertDefinitionStore.h"
#include "core/text/utf/Utf.h"
#include "documents/session/SessionTestSupport.h"
#include "sources/file/FileIdentity.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// A saved alert over an open log: lines appended to the log become one alert event of the engine, with
// the document's file name, the matches counted and the first match's place and excerpt.
TEST(LiveMatchesToEventsTest, AppendedLinesFireTheStoredAlert) {
  test::TempFolder folder;
  const std::string before = "started\n";
  const std::string path = folder.write("app.log", before);
  AlertDefinitionStore store(folder.wide("Alerts"));
  store.load();
  AlertDefinition alert = test::diskFullAlert(1, utf8ToUtf16(path));
  alert.triggerKind = TriggerKind::everyMatch;
  ASSERT_TRUE(store.save(alert));

  const std::vector<std::unique_ptr<IAlertAction>> actions;
  AlertEngine engine(actions, 100);
  engine.setDefinitions(store.definitions());
  ASSERT_EQ(engine.liveRuleCount(), 1u);

  test::SessionHarness harness;
  auto session = createDocumentSession(1, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  ASSERT_TRUE(harness.waitForIndex(doc));
  const auto scanner = applyLiveAlerts(doc, engine.definitions(), nullptr);
  ASSERT_TRUE(scanner);

  const std::string appended = "ok\nDISK FULL on /var\ndisk full on /srv\n";
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // refresh looks. Binary mode keeps each newline one byte, which the offset check relies on.
  std::ofstream(path, std::ios::binary | std::ios::app) << appended;
  doc.refresh(fileIdentityOf(doc.path()));
  ASSERT_TRUE(harness.waitFor(doc, [&] {
    // The position is read under the job's mutex. Taking matches before it reaches the document's
    // size could miss appended lines.
    std::lock_guard lock(doc.job()->mutex);
    return doc.job()->alertPosition == doc.size();
  }));

  std::vector<AlertEvent> events = engine.onLiveMatches(u"app.log", scanner->takeMatches(), 1, false);
  std::uint64_t count = 0;
  // The sum is checked because the number of events is left open.
  for (const AlertEvent& event : events) count += event.count;
  EXPECT_EQ(count, 2u);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front().file, u"app.log");
  // "started" and "ok" with their newlines take 8 and 3 bytes, so the first match lies at 11.
  EXPECT_EQ(events.front().location.offset, before.size() + appended.find("DISK FULL"));
  EXPECT_NE(events.front().location.text.find(u"DISK FULL"), std::u16string::npos);
  EXPECT_EQ(engine.recentEvents().size(), events.size());
}

}  // namespace
}  // namespace qv
