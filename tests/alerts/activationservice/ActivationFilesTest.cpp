/*
 * Follows the activation service across runs by creating one service after another on the same
 * folder and passing the current time in. Changes are held in memory as pending writes until flush
 * puts them into activations.json and the history file. The tests cover a restart, an unreadable
 * file, a failed write, the trimming of the history and a service that must not write.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "alerts/activation/ActivationsFile.h"
#include "alerts/activationservice/ActivationService.h"
#include "support/alerts/ActivationTestRules.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::kTestHour;
using test::targetOf;
using test::utcAt;

std::string activationFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Counts line ends, so blank lines in the history are counted as well.
std::size_t newlineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

class ActivationFilesTest : public ::testing::Test {
 protected:
  std::unique_ptr<ActivationService> makeService(bool writes = true) {
    auto service = std::make_unique<ActivationService>(folder.wide(), writes, test::centralRules());
    return service;
  }
  // Owned by the fixture and not by a service, so the files are still there for the next service
  // of the same test.
  test::TempFolder folder;
  std::int64_t two = utcAt("2026-11-13T14:00:00.000Z");
};

TEST_F(ActivationFilesTest, LeasesSurviveARestartOrEndWhileTheProgramWasNotRunning) {
  {
    auto service = makeService();
    ASSERT_TRUE(service->load(two));
    service->setTargets(
        {targetOf(ActivationTarget::monitor, u"hour"), targetOf(ActivationTarget::monitor, u"ever")}, two);
    // Durations are in milliseconds: this lease runs one hour, from 14:00 to 15:00, while 0 below
    // means no end.
    ASSERT_TRUE(service->startByUser(u"hour", 3'600'000, two));
    ASSERT_TRUE(service->startByUser(u"ever", 0, two));
    ASSERT_TRUE(service->startMonitorForClient(u"ever", 60'000, u"MCP stdio", two));
    EXPECT_TRUE(service->hasPendingWrites());
    ASSERT_TRUE(service->flush());
    EXPECT_FALSE(service->hasPendingWrites());
  }
  const auto stored = readActivationsFile(utf8ToUtf16(activationFileText(folder.path("activations.json"))));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->size(), 2u);  // the AI client's lease is never written

  // The first restart at 16:00 finds the one-hour lease over and the endless one still valid,
  // which gives two events. The flush then drops the expired lease from the file, so the second
  // restart has only the resumed one to report.
  for (int restart = 0; restart < 2; ++restart) {
    const std::int64_t four = utcAt("2026-11-13T16:00:00.000Z") + restart * kTestHour;
    auto service = makeService();
    ASSERT_TRUE(service->load(four));
    const auto history = service->sessionHistory();
    ASSERT_EQ(history.size(), restart == 0 ? 2u : 1u);
    if (restart == 0) {
      EXPECT_EQ(history[0].event, u"leaseExpired");
      EXPECT_EQ(history[0].note, u"ended while Varnek was not running");
    }
    EXPECT_EQ(history.back().event, u"leaseResumed");
    EXPECT_EQ(history.back().note, u"resumed after Varnek started");
    ASSERT_TRUE(service->flush());
    const auto kept = readActivationsFile(utf8ToUtf16(activationFileText(folder.path("activations.json"))));
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ((*kept)[0].targetId, u"ever");
  }
  // The last two terms are the events of the two restarts, 2 and 1. The first run wrote the other
  // five, and the history is only appended to, which gives 8 lines.
  EXPECT_EQ(newlineCount(activationFileText(folder.path("activation-history.jsonl"))),
            2u + 2u + 1u + 2u + 1u);
}

TEST_F(ActivationFilesTest, AFileItCannotReadIsKeptAndNothingIsWrittenThatRun) {
  // The text is valid JSON with a newer version, so overwriting it would destroy data that another
  // version of the program can read.
  const std::string newer = R"({"kind":"varnek.activations","schemaVersion":2,"leases":[]})";
  folder.write("activations.json", newer);
  auto service = makeService();
  const auto loaded = service->load(two);
  ASSERT_FALSE(loaded);
  const std::u16string& message = loaded.problem();
  EXPECT_EQ(message.rfind(u"the activations are not readable (", 0), 0u);
  EXPECT_NE(message.find(u") - kept unchanged; activations of this run are not saved"), std::u16string::npos);
  service->setTargets({targetOf(ActivationTarget::monitor, u"m")}, two);
  // The service goes on working in memory after the failed load; only saving is switched off, so
  // nothing becomes pending and the flush has nothing to fail at.
  ASSERT_TRUE(service->startByUser(u"m", 0, two));
  EXPECT_FALSE(service->hasPendingWrites());
  ASSERT_TRUE(service->flush());
  EXPECT_EQ(activationFileText(folder.path("activations.json")), newer);
  EXPECT_FALSE(std::filesystem::exists(folder.path("activation-history.jsonl")));
}

TEST_F(ActivationFilesTest, AFailedWriteKeepsTheTextForTheNextFlush) {
  auto service = std::make_unique<ActivationService>(folder.wide("sub"), true, test::centralRules());
  // A file now occupies the path of the service's folder, so the folder cannot be created and the
  // flush fails.
  folder.write("sub", "a file where the folder should be");
  service->setTargets({targetOf(ActivationTarget::monitor, u"m")}, two);
  ASSERT_TRUE(service->startByUser(u"m", 0, two));
  EXPECT_FALSE(service->flush());
  EXPECT_TRUE(service->hasPendingWrites());
  std::filesystem::remove(folder.path("sub"));
  // The lease was not started again, so the text written here is the one kept from the failed
  // attempt.
  ASSERT_TRUE(service->flush());
  EXPECT_TRUE(std::filesystem::exists(folder.path("sub/activations.json")));
}

TEST_F(ActivationFilesTest, TheHistoryIsCompactedAfterTenThousandLinesOfThisRun) {
  {
    std::ofstream old(folder.path("activation-history.jsonl"));
    // Every second line is followed by a blank one, which makes 8,000 + 4,000 line ends from an
    // earlier run.
    for (int i = 0; i < 8'000; ++i) old << "{\"old\":" << i << "}\n" << (i % 2 == 0 ? "\n" : "");
  }
  auto service = makeService();
  ActivationEvent event;
  event.event = u"active";
  event.targetId = u"m";
  for (int i = 0; i < 10'000; ++i) service->recordEvent(event);
  ASSERT_TRUE(service->flush());
  // Exactly 10,000 new lines do not trigger compaction yet, and the older lines do not count
  // towards that number.
  EXPECT_EQ(newlineCount(activationFileText(folder.path("activation-history.jsonl"))),
            8'000u + 4'000u + 10'000u);
  service->recordEvent(event);
  ASSERT_TRUE(service->flush());
  const std::string compacted = activationFileText(folder.path("activation-history.jsonl"));
  // The 10,001st event does: the file shrinks from over 22,000 line ends to 5,000 and loses its
  // blank lines.
  EXPECT_EQ(newlineCount(compacted), 5'000u);
  EXPECT_EQ(compacted.find("\n\n"), std::string::npos);
  // The history in memory has its own limit, independent of the file.
  EXPECT_EQ(service->sessionHistory().size(), kSessionHistoryEvents);
}

TEST_F(ActivationFilesTest, AServiceThatDoesNotWriteTouchesNoFile) {
  folder.write("activations.json", "not json");
  auto service = makeService(false);
  // The load succeeds despite the invalid content, whereas a writing service reports a file it
  // cannot read.
  EXPECT_TRUE(service->load(two));
  service->setTargets({targetOf(ActivationTarget::monitor, u"m")}, two);
  ASSERT_TRUE(service->startByUser(u"m", 0, two));
  ASSERT_TRUE(service->flush());
  EXPECT_EQ(activationFileText(folder.path("activations.json")), "not json");
  EXPECT_FALSE(std::filesystem::exists(folder.path("activation-history.jsonl")));
}

}  // namespace
}  // namespace qv
