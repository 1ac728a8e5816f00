/*
 * Tests a broker that appends to, reads, lists and removes journals in one folder by plain name,
 * and creates export files at absolute paths. Appending keeps a limited set of files open between
 * calls, so removing a journal also has to give up its open handle. A broker keeps the forensic
 * mode under which it was built, even after the session ends; without permission to write it still
 * reads, and it counts dropped appends. Further tests cover the folder listing functions and
 * wildcard matching, which work without a broker.
 */
#include "core/files/PersistenceBroker.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <thread>

#include "core/base/Format.h"
#include "core/files/FolderListing.h"
#include "core/forensic/ForensicOutputRoot.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

// Gathers the lines the broker delivers. A failed read marks the test as failed but still returns
// the lines seen so far, so the caller's comparison runs as well.
std::vector<std::string> linesOf(const PersistenceBroker& broker, std::u16string_view name,
                                 std::uint64_t* skipped = nullptr) {
  std::vector<std::string> lines;
  Status read = broker.forEachLine(
      name,
      [&](std::string_view line) {
        // Stores a copy, so the result does not depend on how long the viewed bytes stay valid.
        // Returning true asks for the next line.
        lines.emplace_back(line);
        return true;
      },
      skipped);
  EXPECT_TRUE(read);
  return lines;
}

TEST(PersistenceBrokerTest, RefusesNamesThatCouldLeaveTheFolder) {
  struct Case {
    std::u16string name;
    bool plain;
  };
  // The longest accepted name has 128 characters. "..." is an ordinary name, unlike "." and "..",
  // while both kinds of slash, a colon, a tab and an embedded NUL are refused.
  const Case cases[] = {
      {std::u16string(128, u'a'), true},
      {u"what?.jsonl", true},
      {u"...", true},
      {std::u16string(129, u'a'), false},
      {u"", false},
      {u".", false},
      {u"..", false},
      {u"../escape.jsonl", false},
      {u"a/b", false},
      {u"a\\b", false},
      {u"c:x", false},
      {u"a\tb", false},
      {std::u16string(u"a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPlainFileName(c.name), c.plain) << toUtf8(c.name);

  TempFolder temp;
  PersistenceBroker broker(temp.wide("journals"), true);
  const Error notAName{ErrorKind::InvalidArgument, 0, "persistence: not a file name"};
  Status appended = broker.append(u"../escape.jsonl", "x\n");
  ASSERT_FALSE(appended);
  EXPECT_EQ(appended.error(), notAName);
  EXPECT_STREQ(appended.error().context, "persistence: not a file name");
  // From the folder "journals" the refused name would have led here, one level above it.
  EXPECT_FALSE(std::filesystem::exists(temp.path("escape.jsonl")));
  EXPECT_EQ(broker.readTail(u"..").error(), notAName);
  EXPECT_EQ(broker.remove(u"a/b").error(), notAName);
  EXPECT_EQ(broker.forEachLine(u"", [](std::string_view) { return true; }).error(), notAName);
}

TEST(PersistenceBrokerTest, AppendsFromSeveralThreadsNeverInterleave) {
  TempFolder temp;
  PersistenceBroker broker(temp.wide("journals"), true);
  constexpr int kThreads = 8;
  constexpr int kLinesEach = 400;
  // Dots appear only in the padding, which makes a torn line easy to detect. For "3:17" plus 300
  // dots the length is 304 and the first dot must be at index 4; text mixed in from another append
  // would shift it.
  const std::string padding(300, '.');
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kLinesEach; ++i) {
        EXPECT_TRUE(
            broker.append(u"trace.jsonl", std::to_string(t) + ":" + std::to_string(i) + padding + "\n"));
      }
    });
  }
  for (auto& thread : threads) thread.join();

  std::set<std::string> seen;
  for (const std::string& line : linesOf(broker, u"trace.jsonl")) {
    ASSERT_TRUE(line.ends_with(padding) && line.find('.') == line.size() - padding.size()) << line;
    seen.insert(line);
  }
  // Thread and line number make each text unique, so 8 * 400 = 3200 distinct lines mean that none
  // was lost.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kLinesEach));
  EXPECT_EQ(broker.counters().appends, static_cast<std::uint64_t>(kThreads * kLinesEach));
  EXPECT_EQ(broker.counters().failures, 0u);
}

TEST(PersistenceBrokerTest, ReadsWholeLinesAndTails) {
  TempFolder temp;
  PersistenceBroker broker(temp.wide(), true);
  // Five kinds of line: a plain one, an empty one, one ending in CR LF, one of 20,000 characters
  // and a last one without a line feed. The empty line is left out without being counted, the CR
  // before a feed is removed, the long line is skipped and counted, and the last one is delivered
  // with its CR.
  temp.write("j.jsonl", "a\n\nb\r\n" + std::string(20000, 'x') + "\nc\r");
  std::uint64_t skipped = 0;
  EXPECT_EQ(linesOf(broker, u"j.jsonl", &skipped), (std::vector<std::string>{"a", "b", "c\r"}));
  EXPECT_EQ(skipped, 1u);

  int visits = 0;
  // The second visit returns false (2 < 2) and ends the reading. Stopping early is still a
  // success.
  EXPECT_TRUE(broker.forEachLine(u"j.jsonl", [&](std::string_view) { return ++visits < 2; }));
  EXPECT_EQ(visits, 2);
  Status missing = broker.forEachLine(u"missing.jsonl", [](std::string_view) { return true; });
  EXPECT_EQ(missing.error(), (Error{ErrorKind::NotFound, ENOENT, "persistence: open for reading"}));

  temp.write("ten", "0123456789");
  // A file shorter than the tail is returned whole, even without a line feed.
  EXPECT_EQ(broker.readTail(u"ten").value(), "0123456789");
  temp.write("no-feed", std::string(40000, 'y'));
  // In a larger file the tail may start in the middle of a line. Without a line feed no later line
  // start can be found, so the result is empty.
  EXPECT_EQ(broker.readTail(u"no-feed").value(), "");

  std::string journal;
  // A line has 56 bytes plus the digits of its number, which makes 58,890 bytes in all. The tail
  // must therefore drop earlier lines and start exactly at the beginning of one.
  for (int i = 0; i < 1000; ++i)
    journal += "{\"n\":" + std::to_string(i) + ",\"pad\":\"" + std::string(40, 'p') + "\"}\n";
  temp.write("long.jsonl", journal);
  const std::string tail = broker.readTail(u"long.jsonl").value();
  ASSERT_FALSE(tail.empty());
  EXPECT_LE(tail.size(), kTailBytes);
  EXPECT_TRUE(tail.starts_with("{\"n\":"));
  EXPECT_TRUE(journal.ends_with(tail));
}

TEST(PersistenceBrokerTest, ClosesTheLeastRecentJournalFirst) {
  TempFolder temp;
  PersistenceBroker broker(temp.wide(), true);
  // After the ninth append j1, the least recently used, has lost its handle, while j9 still has
  // one.
  for (int i = 1; i <= 9; ++i) ASSERT_TRUE(broker.append(format(u"j{}", i), "x\n"));
  // A journal whose handle is still open keeps writing to the removed file; a closed one is reopened
  // by name and appears again.
  ::unlink(temp.path("j1").c_str());
  ::unlink(temp.path("j9").c_str());
  ASSERT_TRUE(broker.append(u"j1", "again\n"));
  ASSERT_TRUE(broker.append(u"j9", "again\n"));
  EXPECT_EQ(temp.read("j1"), "again\n");
  EXPECT_FALSE(std::filesystem::exists(temp.path("j9")));

  // Succeeds although the file is already gone from the folder, and gives up the handle held for
  // j9. The next append therefore creates a new file that contains only "fresh".
  ASSERT_TRUE(broker.remove(u"j9"));
  ASSERT_TRUE(broker.append(u"j9", "fresh\n"));
  EXPECT_EQ(temp.read("j9"), "fresh\n");
  EXPECT_EQ(broker.counters().removals, 1u);
}

TEST(PersistenceBrokerTest, CountsAnAppendThatCannotOpenItsJournal) {
  TempFolder temp;
  temp.write("taken", "a file where the folder should be");
  // The broker's folder path names a plain file, so opening a journal below it fails with ENOTDIR.
  // The attempt counts as a failure and not as an append.
  PersistenceBroker broker(temp.wide("taken"), true);
  Status appended = broker.append(u"trace.jsonl", "x\n");
  ASSERT_FALSE(appended);
  EXPECT_STREQ(appended.error().context, "persistence: open for append");
  EXPECT_EQ(appended.error().code, static_cast<std::uint32_t>(ENOTDIR));
  EXPECT_EQ(broker.counters().failures, 1u);
  EXPECT_EQ(broker.counters().appends, 0u);
  EXPECT_EQ(temp.read("taken"), "a file where the folder should be");
}

TEST(PersistenceBrokerTest, KeepsEverythingInMemoryWhenItMustNotWrite) {
  TempFolder temp;
  temp.write("kept.jsonl", "line\n");
  // Two ways to forbid writing: the constructor's flag here, and below a MemoryOnly session active
  // during construction. Both brokers are used only after Normal is restored, so the second must
  // have kept its mode.
  PersistenceBroker diskOff(temp.wide(), false);
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, temp.wide(), {});
  PersistenceBroker forensic(temp.wide(), true);
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
  EXPECT_EQ(forensic.forensicModeName(), u"memoryOnly");

  for (PersistenceBroker* broker : {&diskOff, &forensic}) {
    Status appended = broker->append(u"kept.jsonl", "more\n");
    ASSERT_FALSE(appended);
    EXPECT_EQ(appended.error(), (Error{ErrorKind::Unsupported, 0, "persistence: memory only"}));
    EXPECT_EQ(broker->counters().dropped, 1u);
    // The removal reports success but leaves the file, as the final check shows. The listing is
    // empty even though the journal can still be read by name.
    EXPECT_TRUE(broker->remove(u"kept.jsonl"));
    EXPECT_TRUE(broker->listFiles(u".jsonl").empty());
    EXPECT_EQ(linesOf(*broker, u"kept.jsonl"), std::vector<std::string>{"line"});  // reading still works
  }
  EXPECT_EQ(temp.read("kept.jsonl"), "line\n");
}

TEST(PersistenceBrokerTest, Listings) {
  TempFolder temp;
  PersistenceBroker broker(temp.wide(), true);
  for (const char* name : {"b.jsonl", "a.jsonl", "c.txt", ".hidden.jsonl"}) temp.write(name, "12345");
  // The folder and the link below also end in ".jsonl", yet the broker's listing has to leave both
  // out.
  std::filesystem::create_directories(temp.path("dir.jsonl"));
  ASSERT_EQ(::symlink(temp.path("a.jsonl").c_str(), temp.path("link.jsonl").c_str()), 0);

  std::vector<std::u16string> names;
  for (const auto& file : broker.listFiles(u".jsonl")) {
    names.push_back(file.name);
    EXPECT_EQ(file.size, 5u);
    EXPECT_GT(file.lastWriteTime, 130000000000000000);
  }
  // The result is sorted by name: "b.jsonl" was written first but comes last, and the dot sorts
  // before letters. Files with a leading dot are included.
  EXPECT_EQ(names, (std::vector<std::u16string>{u".hidden.jsonl", u"a.jsonl", u"b.jsonl"}));

  std::uint64_t visited = 0;
  // The question mark stands for exactly one character, so "a.jsonl" and "b.jsonl" match and
  // ".hidden.jsonl" does not. The callback stays below 10 visits and stops nothing.
  auto matched = listMatching(temp.wide(), u"?.jsonl", [&](const FileEntry&) { return ++visited < 10; });
  EXPECT_EQ(matched.value(), 2u);
  // Returning false ends the listing, but the entry just delivered is still counted, hence 1.
  EXPECT_EQ(listMatching(temp.wide(), u"*.jsonl", [](const FileEntry&) { return false; }).value(), 1u);
  // No match is a successful count of 0, whereas a folder that does not exist is an error.
  EXPECT_EQ(listMatching(temp.wide(), u"*.none", [](const FileEntry&) { return true; }).value(), 0u);
  auto missing = listMatching(temp.wide("missing"), u"*", [](const FileEntry&) { return true; });
  EXPECT_EQ(missing.error(), (Error{ErrorKind::NotFound, ENOENT, "listMatching"}));

  EXPECT_EQ(listDirectory(temp.wide(), false).value().size(), 5u);  // files, the folder and the link
  // The flag adds the entry with a leading dot, ".hidden.jsonl", to the five counted before.
  EXPECT_EQ(listDirectory(temp.wide(), true).value().size(), 6u);
  std::filesystem::create_directories(temp.path("empty"));
  EXPECT_TRUE(listDirectory(temp.wide("empty"), true).value().empty());
  EXPECT_STREQ(listDirectory(temp.wide("missing"), true).error().context, "listDirectory");

  struct Case {
    std::u16string_view name, pattern;
    bool matches;
  };
  // In "abcbc" against "a*bc" the star must not settle for the first "bc": it has to cover "bc" so
  // that the pattern ends with the name. Letter case counts, "?" needs a character to match, and
  // an empty pattern does not match "x".
  constexpr Case kPatterns[] = {
      {u"a.jsonl", u"*", true},
      {u"a.jsonl", u"*.jsonl", true},
      {u"a.JSONL", u"*.jsonl", false},
      {u"abc", u"a*c", true},
      {u"abcbc", u"a*bc", true},
      {u"ab", u"a?b", false},
      {u"", u"*", true},
      {u"x", u"", false},
  };
  for (const auto& c : kPatterns)
    EXPECT_EQ(matchesWildcard(c.name, c.pattern), c.matches) << toUtf8(c.pattern);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Follows an export file through its life in Normal mode, then checks creation under both
// restricting modes. For each of these a new broker is built inside the session, because the one
// made earlier keeps the mode of its own construction.
TEST(PersistenceBrokerExportTest, AReportFileAppearsAtCommitAndHonoursTheSession) {
  test::TempFolder temp;
  std::filesystem::create_directories(temp.path("case"));
  PersistenceBroker broker(temp.wide("data"), true);

  // Relative paths are refused before anything is made.
  auto relative = broker.createExportFile(u"report.txt");
  ASSERT_FALSE(relative);
  EXPECT_EQ(relative.error().kind, ErrorKind::InvalidArgument);

  auto file = broker.createExportFile(temp.wide("report.txt"));
  ASSERT_TRUE(file) << file.error().context;
  EXPECT_TRUE((*file)->write("line 1\r\n"));
  EXPECT_FALSE(std::filesystem::exists(temp.path("report.txt"))) << "only the commit puts it there";
  EXPECT_TRUE((*file)->commit());
  EXPECT_EQ(temp.read("report.txt"), "line 1\r\n");
  EXPECT_FALSE((*file)->write("more")) << "a committed file takes nothing";
  // A second commit is an error here, unlike FileExportSink, where a finished sink commits again
  // with success.
  const Status again = (*file)->commit();
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, ErrorKind::Internal);

  // Dropped uncommitted: the old report stays and no temporary is left.
  {
    auto dropped = broker.createExportFile(temp.wide("report.txt"));
    ASSERT_TRUE(dropped);
    EXPECT_TRUE((*dropped)->write("half"));
  }
  EXPECT_EQ(temp.read("report.txt"), "line 1\r\n");
  // The count also shows that the broker did not create its own folder "data": neither building it
  // nor exporting elsewhere needed one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp.path("")), {}), 2) << "report and case";

  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, temp.wide("data"), {});
  PersistenceBroker memoryOnly(temp.wide("data"), true);
  auto refused = memoryOnly.createExportFile(temp.wide("other.txt"));
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
  ASSERT_FALSE(refused);
  // The refusal applies although the target lies outside the data folder: in this mode there is no
  // place an export could go.
  EXPECT_EQ(refused.error().kind, ErrorKind::ForensicRefused);
  EXPECT_FALSE(std::filesystem::exists(temp.path("other.txt")));

  const auto root = validateOutputRoot(temp.wide("case"));
  ASSERT_TRUE(root.root);
  startForensicSession(PersistenceMode::RestrictedOutput, root.root, temp.wide("data"), {});
  PersistenceBroker restricted(temp.wide("data"), true);
  auto outside = restricted.createExportFile(temp.wide("outside.txt"));
  // Permission is decided at creation, so this file is never committed and is dropped when the
  // test ends.
  auto inside = restricted.createExportFile(temp.wide("case/inside.txt"));
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
  ASSERT_FALSE(outside);
  EXPECT_EQ(std::string(outside.error().context), "export: outside the output root");
  // The condition reads the error only when there is one; a successful result holds none to ask
  // for.
  EXPECT_TRUE(inside) << (inside ? "" : inside.error().context);
}

}  // namespace
}  // namespace qv
