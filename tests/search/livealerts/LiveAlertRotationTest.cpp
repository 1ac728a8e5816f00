// A followed log rotated again and again while a line that an alert matches is written right before each
// rotation: by rename (the writer renames at once, before the session has looked), by copy and truncate
// (once the session has seen the line's size), and by a rename that compression follows (the renamed
// file loses its name too). Every line fires once, in the order written.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "search/livealerts/LiveAlertScanner.h"
#include "sources/file/FileIdentity.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

constexpr int kRotations = 100;
constexpr std::uint32_t kRotatedAlert = 7;
constexpr std::uint32_t kEndAlert = 8;

void append(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

// The number after "MATCH-" in an excerpt, or -1.
int matchNumber(const std::u16string& excerpt) {
  const std::string text = utf16ToUtf8(excerpt);
  const std::size_t at = text.find("MATCH-");
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + 6));
}

// What the session (the window's side) has seen, published for the writer.
struct Seen {
  std::atomic<std::uint64_t> size{0};
  std::atomic<std::uint64_t> restarts{0};
  std::atomic<bool> writerDone{false};
  std::atomic<bool> writerStuck{false};
};

// Waits until `done` holds or a minute has passed; the session's looks go on meanwhile.
template <typename Done>
bool waitForReader(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

void writeAndRotate(const std::string& path, Seen& seen) {
  for (int i = 0; i < kRotations; ++i) {
    std::string text;
    for (int k = 0; k < i % 7; ++k)
      text += "rotation " + std::to_string(i) + " line " + std::to_string(k) + "\n";
    append(path, text + "MATCH-" + std::to_string(i) + " written just before the rotation\n");
    const std::uint64_t restarts = seen.restarts.load();
    const std::string rotated = path + "." + std::to_string(i);
    switch (i % 3) {
      case 0:
        std::filesystem::rename(path, rotated);
        std::ofstream(path, std::ios::binary).flush();
        break;
      case 1: {
        // Copy and truncate loses what was written after the size was last seen: that is waited for.
        const std::uint64_t size = std::filesystem::file_size(path);
        if (!waitForReader([&] { return seen.size.load() >= size; })) return seen.writerStuck.store(true);
        std::filesystem::copy_file(path, rotated);
        std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
        break;
      }
      default:
        std::filesystem::rename(path, rotated + ".gz");
        std::ofstream(path, std::ios::binary).flush();
        std::filesystem::remove(rotated + ".gz");
        break;
    }
    // The next lines go to a file the session follows; a file it never saw cannot be read.
    if (!waitForReader([&] { return seen.restarts.load() > restarts; })) return seen.writerStuck.store(true);
  }
  append(path, "END-OF-TEST\n");
  seen.writerDone.store(true);
}

TEST(LiveAlertRotationTest, EveryLineWrittenBeforeOneOfAHundredRotationsFiresOnce) {
  using Node = PredicateNode;
  test::TempFolder folder;
  test::SessionHarness harness;
  const std::string path = folder.write("app.log", "first line\n");
  auto made = createDocumentSession(1, utf8ToUtf16(path), {}, harness.executor(), harness.callback());
  ASSERT_TRUE(made);
  DocumentSession& doc = **made;
  ASSERT_TRUE(harness.waitForIndex(doc));
  auto scanner = std::make_shared<LiveAlertScanner>(
      std::vector<LiveAlertCondition>{{kRotatedAlert, Node::group({Node::textNode(u"MATCH-", true)}), 0, 1},
                                      {kEndAlert, Node::group({Node::textNode(u"END-OF-TEST", true)}), 0, 1}},
      doc.format(), 0);
  doc.setLiveAlerts(scanner);

  Seen seen;
  std::thread writer(writeAndRotate, path, std::ref(seen));
  std::vector<LiveAlertMatch> matches;
  bool ended = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(300);
  while (!ended && !seen.writerStuck.load() && std::chrono::steady_clock::now() < deadline) {
    if (doc.refresh(fileIdentityOf(doc.path())).restarted) seen.restarts.fetch_add(1);
    seen.size.store(doc.size());
    doc.takeChanges();
    for (LiveAlertMatch& match : scanner->takeMatches()) {
      ended |= match.alertId == kEndAlert;
      if (match.alertId == kRotatedAlert) matches.push_back(std::move(match));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  writer.join();
  ASSERT_FALSE(seen.writerStuck.load());
  ASSERT_TRUE(ended);

  // The end line comes after every rotated line, so all of them have been evaluated by now.
  std::uint64_t fired = 0;
  int last = -1;
  for (const LiveAlertMatch& match : matches) {
    fired += match.count;
    const int first = matchNumber(match.first.excerpt);
    EXPECT_GT(first, last) << "a line fired twice or out of order";
    last = matchNumber(match.last.excerpt);
    EXPECT_GE(last, first);
  }
  EXPECT_EQ(fired, static_cast<std::uint64_t>(kRotations));
  EXPECT_EQ(last, kRotations - 1);
}

}  // namespace
}  // namespace qv
