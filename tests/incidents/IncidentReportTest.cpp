/*
 * Checks the three ways an incident reaches its reader: the report text, the detail text and the
 * exported bundle folder. The first test renders an occurrence held in memory, without a store.
 * The others write payload lines and a manifest into a store in a temporary folder, then have the
 * details or the bundle read them back by incident id. Expected texts are mostly fragments, so the
 * order of the sections is not checked.
 */
#include "incidents/report/IncidentReport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/text/utf/Utf.h"
#include "core/time/LocalTime.h"
#include "incidents/report/IncidentBundle.h"
#include "incidents/store/IncidentStore.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Builds the shared incident without touching a store. The item's 2 records and 100 bytes are set
// by hand and need not agree with the payload a test writes. The ":" and "?" in the alert name are
// there so that a test can see them replaced in a folder name.
AlertOccurrence finishedIncident() {
  AlertOccurrence occurrence;
  occurrence.id = u"00000000000000a1";
  occurrence.alertId = u"alert";
  occurrence.alertNumber = 3;
  occurrence.alertVersion = 2;
  occurrence.alertName = u"Disk: full?";
  occurrence.severity = AlertSeverity::error;
  occurrence.triggered = 134'000'000'000'000'000;
  occurrence.lastMatch = occurrence.triggered;
  // Large enough to need a thousands separator: the report shows it as "1,234".
  occurrence.matchCount = 1234;
  occurrence.state = IncidentState::complete;
  occurrence.acknowledged = true;
  occurrence.acknowledgedAt = occurrence.triggered;
  occurrence.pinned = true;
  occurrence.conditionText = u"C1 \"disk full\"";
  occurrence.trigger.description = u"app.log - C1 \"disk full\"";
  occurrence.trigger.source = {u"app.log", u"/var/log/app.log", {}, 1, u"builtin:text", u"UTF-8"};
  // The second line starts with two spaces of its own, so the report's indent can be told apart
  // from the record's text.
  occurrence.trigger.record.text = u"disk full\n  at sda";
  occurrence.trigger.record.lines = 2;
  occurrence.trigger.record.trigger = true;
  OccurrenceItem item;
  // The index gives the item its number in the report and in the name "item-1 app.log.log".
  item.index = 1;
  item.request.recordsBefore = 1;
  item.label = u"app.log: 1 record before / 0 after";
  item.state = ItemState::complete;
  item.source = occurrence.trigger.source;
  item.records = 2;
  item.bytes = 100;
  item.payload = u"item-1.jsonl";
  occurrence.items.push_back(item);
  return occurrence;
}

TEST(IncidentReportTest, ReportNamesTheAlertStateTriggerAndEvidence) {
  const std::u16string report = incidentReportText(finishedIncident());
  // The "\n" inside the record becomes "\r\n" and each line gets four spaces, so "  at sda" ends
  // up six deep. The fragments for the last match and the acknowledgement stop where a time
  // follows, which keeps the test independent of the time zone.
  for (const char16_t* expected :
       {u"Varnek incident 00000000000000a1\r\n\r\n", u"Alert:       Disk: full? (#3, version 2) - Error\r\n",
        u"Matches:     1,234 (the last at ", u"State:       Complete, acknowledged ", u", pinned\r\n",
        u"  record:\r\n    disk full\r\n      at sda\r\n",
        u"  1. app.log: 1 record before / 0 after - Complete\r\n", u"     kept: 2 records (100 B)\r\n",
        u"     files: item-1 app.log.log, item-1.jsonl\r\n"})
    EXPECT_NE(report.find(expected), std::u16string::npos) << utf16ToUtf8(expected);

  // With a single match the report leaves out the "Matches:" line, and an empty item list is
  // stated in words instead of leaving the section blank.
  AlertOccurrence bare = finishedIncident();
  bare.matchCount = 1;
  bare.items.clear();
  const std::u16string bareReport = incidentReportText(bare);
  EXPECT_EQ(bareReport.find(u"Matches:"), std::u16string::npos);
  EXPECT_NE(bareReport.find(u"  (the alert keeps no evidence besides its trigger)\r\n"),
            std::u16string::npos);
  // Each of < > : | ? becomes its own underscore, so ">:" gives two, and the trailing dots and
  // space are dropped. A name with nothing left falls back to "incident".
  EXPECT_EQ(sanitizeFileName(u"a<b>:c|d?.. ", 40), u"a_b__c_d_");
  EXPECT_EQ(sanitizeFileName(u"...", 40), u"incident");
}

TEST(IncidentReportTest, ExportWritesACompleteBundleFolderUnderAFreeName) {
  test::TempFolder temp;
  IncidentStore store(temp.wide("Incidents"), 1000, 90, 1 << 30, nullptr);
  ASSERT_TRUE(store.open());
  const AlertOccurrence occurrence = finishedIncident();
  KeptRecord record;
  record.text = u"disk full";
  record.lines = 1;
  // The payload name is the one the item in finishedIncident() refers to, so the export finds its
  // lines.
  ASSERT_TRUE(store.writePayload(occurrence.id, u"item-1.jsonl", {recordLineJson(record)}));
  ASSERT_TRUE(store.writeManifest(occurrence));

  auto first =
      exportIncidentBundle(store, occurrence.id, temp.wide("out"), u"Varnek 1.0", occurrence.triggered);
  ASSERT_TRUE(first) << utf16ToUtf8(first.problem());
  // Two files come from the store, the manifest and the payload; the readable copy, README.txt and
  // bundle.json are added by the export and counted too.
  EXPECT_EQ(first->files, 5u);
  const std::string folder = utf16ToUtf8(first->folder);
  EXPECT_NE(folder.find("Varnek incident "), std::string::npos);
  EXPECT_NE(folder.find(" Disk_ full_"), std::string::npos);
  for (const char* name :
       {"manifest.json", "item-1.jsonl", "item-1 app.log.log", "README.txt", "bundle.json"})
    EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
  // Nothing may remain under the ".partial" name once the export has succeeded.
  EXPECT_FALSE(std::filesystem::exists(folder + ".partial"));
  std::ifstream bundle(folder + "/bundle.json");
  // The empty braces are the end-of-stream iterator, so the string takes the whole file.
  const std::string text((std::istreambuf_iterator<char>(bundle)), {});
  EXPECT_TRUE(text.starts_with("{\"kind\":\"varnek.incidentBundle\",\"schemaVersion\":1,")) << text;
  EXPECT_NE(text.find(R"({"name":"item-1 app.log.log","role":"readable","item":1})"), std::string::npos)
      << text;

  // The same incident into the same parent finds its name taken and gets " (2)". The last argument
  // is 0 here and the trigger time above, yet the base name is equal, so the name does not depend
  // on it.
  auto second = exportIncidentBundle(store, occurrence.id, temp.wide("out"), u"Varnek 1.0", 0);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->folder, first->folder + u" (2)");

  // A separate id keeps the finished incident's manifest as it is.
  AlertOccurrence capturing = occurrence;
  capturing.id = u"00000000000000a2";
  capturing.state = IncidentState::capturing;
  ASSERT_TRUE(store.writeManifest(capturing));
  const auto refused = exportIncidentBundle(store, capturing.id, temp.wide("out"), u"Varnek", 0);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.problem(),
            u"the incident is still capturing its evidence - export it when it has finished");
  EXPECT_EQ(refused.error().kind, ErrorKind::InvalidArgument);
}

// A kept record of several lines shows its first and how many follow; "line" stands alone only for a
// record of exactly two lines, also when the record's line count says less than its text.
TEST(IncidentReportTest, RecordPreviewCountsTheLinesAfterTheFirst) {
  test::TempFolder temp;
  IncidentStore store(temp.wide("Incidents"), 1000, 90, 1 << 30, nullptr);
  ASSERT_TRUE(store.open());
  const AlertOccurrence occurrence = finishedIncident();
  struct Case {
    std::uint32_t lines;
    const char16_t* shown;
  };
  // The number is the stated count less the first line, 5 - 1 = 4, but not below 1, because the
  // text does hold a second line.
  const Case cases[] = {{0, u"first 0  (+1 lines)\r\n"},
                        {1, u"first 1  (+1 lines)\r\n"},
                        {2, u"first 2  (+1 line)\r\n"},
                        {5, u"first 5  (+4 lines)\r\n"}};
  std::vector<std::string> lines;
  for (const Case& c : cases) {
    KeptRecord record;
    // The count is put into the text so that each case can be found in the one detail text they
    // share.
    record.text = u"first " + utf8ToUtf16(std::to_string(c.lines)) + u"\nsecond";
    record.lines = c.lines;
    lines.push_back(recordLineJson(record));
  }
  // All four records go into one payload. The item says 2 records, yet all four are previewed, so
  // the preview follows the payload.
  ASSERT_TRUE(store.writePayload(occurrence.id, u"item-1.jsonl", lines));
  ASSERT_TRUE(store.writeManifest(occurrence));
  const std::u16string details = incidentDetailText(store, occurrence.id);
  for (const Case& c : cases) EXPECT_NE(details.find(c.shown), std::u16string::npos) << utf16ToUtf8(details);
}

// An event-log item of 41 events: the details show 40 with their messages on one line and cut, the
// bundle copies all of them whole as a readable text beside the kept lines.
TEST(IncidentReportTest, EventsArePreviewedInTheDetailsAndCopiedWholeIntoTheBundle) {
  test::TempFolder temp;
  IncidentStore store(temp.wide("Incidents"), 1000, 90, 1 << 30, nullptr);
  ASSERT_TRUE(store.open());
  AlertOccurrence occurrence = finishedIncident();
  occurrence.items.clear();
  OccurrenceItem item;
  // The only item has index 2, which shows that the "2." in the details is the index and not the
  // position in the list.
  item.index = 2;
  item.request.kind = CaptureKind::eventLog;
  item.request.path = u"/cases/Security.evtx";
  item.request.beforeMs = 60'000;
  item.label = u"Security.evtx: 1 min before";
  item.state = ItemState::complete;
  item.source = {u"Security.evtx", u"/cases/Security.evtx", {}, 0, {}, {}};
  item.events = 41;
  item.payload = u"item-2.jsonl";
  occurrence.items.push_back(item);
  const std::u16string longMessage =
      u"An account failed\tto log on.\r\n\r\n  Subject:" + std::u16string(180, u'x');
  std::vector<std::string> lines;
  // Event n gets record id n + 1 and a time 41 - n seconds before the trigger, so the first is 41
  // seconds and the last 1 second earlier.
  for (std::uint32_t n = 0; n < 41; ++n) {
    KeptEvent event{n + 1,
                    occurrence.triggered - (41 - n) * 10'000'000LL,
                    2,
                    4625,
                    0,
                    u"Security-Auditing",
                    n == 0 ? longMessage : u"event " + utf8ToUtf16(std::to_string(n + 1)),
                    false,
                    false};
    lines.push_back(eventLineJson(event));
  }
  ASSERT_TRUE(store.writePayload(occurrence.id, u"item-2.jsonl", lines));
  ASSERT_TRUE(store.writeManifest(occurrence));

  const std::u16string firstTime = formatLocalTime(occurrence.triggered - 41 * 10'000'000LL, true, true);
  // Each run of tabs, line ends and spaces becomes one space. That leaves 37 characters before the
  // 180 x, 217 in all.
  const std::u16string collapsed = u"An account failed to log on. Subject:" + std::u16string(180, u'x');
  const std::u16string details = incidentDetailText(store, occurrence.id);
  EXPECT_NE(details.find(u"     files: item-2 Security.evtx.txt, item-2.jsonl\r\n"), std::u16string::npos)
      << utf16ToUtf8(details);
  // The preview keeps 157 characters and adds "...", 160 together; here that is the 37 characters
  // of text and 120 of the x.
  EXPECT_NE(details.find(u"  2. Security.evtx\r\n     " + firstTime +
                         u"  Error        Security-Auditing  4625  " + collapsed.substr(0, 157) + u"...\r\n"),
            std::u16string::npos)
      << utf16ToUtf8(details);
  EXPECT_NE(details.find(u"  4625  event 40\r\n     ... 1 more event\r\n"), std::u16string::npos);
  EXPECT_EQ(details.find(u"event 41"), std::u16string::npos);

  auto bundle = exportIncidentBundle(store, occurrence.id, temp.wide("out"), u"Varnek 1.0", 0);
  ASSERT_TRUE(bundle) << utf16ToUtf8(bundle.problem());
  // Binary mode keeps "\r\n" as written; text mode on Windows would turn it into "\n" and fail the
  // checks below.
  std::ifstream copy(utf16ToUtf8(bundle->folder) + "/item-2 Security.evtx.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(copy)), {});
  // The bundle's readable copy collapses white space as the preview does, but keeps all 217
  // characters and goes on to event 41.
  EXPECT_TRUE(text.starts_with(
      utf16ToUtf8(firstTime + u"  Error        Security-Auditing  4625  " + collapsed + u"\r\n")))
      << text;
  EXPECT_TRUE(text.ends_with("  4625  event 41\r\n")) << text;
}

}  // namespace
}  // namespace qv
