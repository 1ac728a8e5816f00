#include "alerts/live/DocumentLiveAlerts.h"

#include <gtest/gtest.h>

#include <fstream>

#include "alerts/store/AlertDefinitionStore.h"
#include "core/text/utf/Utf.h"
#include "documents/session/SessionTestSupport.h"
#include "sources/file/FileIdentity.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// An alert saved in the Alerts folder, a log opened as a document: lines appended to the log reach the
// alert as live matches, and only from the moment the alerts were set.
TEST(DocumentLiveAlertsTest, AnOpenedDocumentReportsMatchesOfItsAlertsOnAppendedLines) {
  test::TempFolder folder;
  const std::string before = "disk full before the alert\nstarted\n";
  const std::string path = folder.write("app.log", before);
  AlertDefinitionStore store(folder.wide("Alerts"));
  AlertDefinition alert = test::diskFullAlert(7, utf8ToUtf16(path));
  alert.id = u"a00000000000000a7";
  ASSERT_TRUE(store.writeFile(alert));
  store.load();
  ASSERT_EQ(store.definitions().size(), 1u);

  test::SessionHarness harness;
  auto session = createDocumentSession(1, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(session);
  DocumentSession& doc = **session;
  ASSERT_TRUE(harness.waitForIndex(doc));
  const auto scanner = applyLiveAlerts(doc, store.definitions(), nullptr);
  ASSERT_TRUE(scanner);

  const std::string appended = "ok\nDISK FULL on /var\nfine\ndisk full on /srv\n";
  std::ofstream(path, std::ios::binary | std::ios::app) << appended;
  doc.refresh(fileIdentityOf(doc.path()));
  ASSERT_TRUE(harness.waitFor(doc, [&] {
    std::lock_guard lock(doc.job()->mutex);
    return doc.job()->alertPosition == doc.size();
  }));

  const auto matches = scanner->takeMatches();
  std::uint64_t count = 0;
  for (const auto& match : matches) {
    EXPECT_EQ(match.alertId, 7u);
    count += match.count;
  }
  EXPECT_EQ(count, 2u);
  ASSERT_FALSE(matches.empty());
  EXPECT_EQ(matches.front().first.offset, before.size() + appended.find("DISK FULL"));
  EXPECT_EQ(matches.back().last.offset, before.size() + appended.find("disk full"));

  // The same alerts for a file they do not name: nothing is watched.
  const std::string other = folder.write("other.log", "disk full\n");
  auto otherSession =
      createDocumentSession(2, utf8ToUtf16(other), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(otherSession);
  EXPECT_FALSE(applyLiveAlerts(**otherSession, store.definitions(), nullptr));
}

}  // namespace
}  // namespace qv
