/*
 * Changes a real file on disk the way log writers and rotation do, and checks how a
 * DocumentSession follows it. Each test opens a file, waits for its index, alters the file, then
 * calls refresh with a fresh observation of a path; that call reports growth or a restart and
 * moves the live status, the last event and the generation. Growth keeps the generation, while
 * truncation, rewriting and replacement raise it and index the file again. Index checks wait for
 * the harness first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/log/AppLog.h"
#include "core/text/utf/Utf.h"
#include "core/time/TimeText.h"
#include "core/time/TimeValue.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "sources/watch/FileProbe.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// The temporary stream is closed when the statement ends, so the text is in the file before the
// caller looks.
void append(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::app) << text;
}

std::string lines(int from, int count) {
  std::string text;
  for (int i = from; i < from + count; ++i) text += "line " + std::to_string(i) + " of the followed log\n";
  return text;
}

// The newest entry of the application log about `path`.
std::u16string lastLogText(const std::u16string& path) {
  // The log is shared by the whole process, so entries about other paths are passed over; walking
  // backwards makes the first match the newest one.
  auto batch = AppLog::instance().entriesSince(0, LogCategory::Monitoring, LogLevel::Trace);
  for (auto it = batch.entries.rbegin(); it != batch.entries.rend(); ++it) {
    if (it->detail == path) return it->text;
  }
  return {};
}

class DocumentFollowTest : public ::testing::Test {
 protected:
  // Waits for the first index, so that a test's later changes meet a finished one. A failed ASSERT
  // in here ends only this helper, not the calling test.
  void open(const std::string& content, DocumentOptions options = {}) {
    path_ = folder_.write("app.log", content);
    auto made = createDocumentSession(7, utf8ToUtf16(path_), std::move(options), harness_.executor(),
                                      harness_.callback());
    ASSERT_TRUE(made);
    session_ = std::move(*made);
    ASSERT_TRUE(harness_.waitForIndex(*session_));
  }
  ObserveResult look() { return session_->refresh(fileIdentityOf(session_->path())); }
  // Needs a document with at least one byte, since size() - 1 wraps around at zero. Gives 0 when
  // the line number is not known.
  std::uint64_t lastLine() { return session_->lineNumberAt(session_->size() - 1).value_or(0); }

  test::TempFolder folder_;
  test::SessionHarness harness_;
  std::string path_;
  // Last member, so it is destroyed before the harness and the folder it depends on.
  std::unique_ptr<DocumentSession> session_;
};

TEST_F(DocumentFollowTest, GrowthIsSeenAndIndexed) {
  open(lines(0, 100));
  const std::uint64_t before = session_->size();
  append(path_, lines(100, 50));
  const ObserveResult seen = look();
  EXPECT_TRUE(seen.changed);
  EXPECT_FALSE(seen.restarted);
  EXPECT_EQ(seen.appended, session_->size() - before);
  EXPECT_EQ(session_->follow().appendedBytes(), seen.appended);
  // Appending leaves the old offsets valid, so the generation stays.
  EXPECT_EQ(session_->generation(), 1u);
  ASSERT_EQ(session_->follow().growth().size(), 1u);
  EXPECT_EQ(session_->follow().growth().at(0).from, before);
  ASSERT_TRUE(harness_.waitForIndex(*session_));
  EXPECT_EQ(lastLine(), 150u);

  EXPECT_FALSE(look().changed);  // nothing new
}

TEST_F(DocumentFollowTest, TruncationAndRewritingResetTheIndex) {
  open(lines(0, 100));
  // 10 lines after 100: the file is shorter than what was already read, which is enough to tell a
  // truncation.
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << lines(0, 10);
  ObserveResult seen = look();
  EXPECT_TRUE(seen.changed);
  EXPECT_TRUE(seen.restarted);
  EXPECT_EQ(session_->generation(), 2u);
  EXPECT_EQ(session_->lastEvent(), LiveEvent::Truncated);
  EXPECT_EQ(lastLogText(session_->path()), u"File was truncated - reading the new content");
  ASSERT_TRUE(harness_.waitForIndex(*session_));
  EXPECT_EQ(lastLine(), 10u);

  // Rewritten from scratch and already longer than before: its old last bytes no longer match.
  std::string rewritten = lines(500, 30);
  rewritten[rewritten.size() - 5] = 'X';
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << rewritten;
  seen = look();
  EXPECT_TRUE(seen.restarted);
  // The file went from 270 to 870 bytes, yet none of it counts as growth, because everything is
  // read again from the start.
  EXPECT_EQ(seen.appended, 0u);
  EXPECT_EQ(session_->generation(), 3u);
  ASSERT_TRUE(harness_.waitForIndex(*session_));
  EXPECT_EQ(lastLine(), 30u);

  // Down to nothing: the index restarts empty, live alerts start at the data start.
  std::ofstream(path_, std::ios::binary | std::ios::trunc);
  EXPECT_TRUE(look().restarted);
  EXPECT_EQ(session_->size(), 0u);
  EXPECT_EQ(session_->job()->alertPosition, 0u);
}

// The scanner remembers long lines; a rewrite that leaves the file longer must not show the old ones.
TEST_F(DocumentFollowTest, ARewrittenFileShowsNoRememberedLineOfTheOldContent) {
  open(std::string(40'000, 'a') + "\n");
  // Makes the scanner read and remember the long line; without this call there would be nothing
  // stale to find later.
  ASSERT_EQ(session_->scanner().lineAt(0)->contentEnd, 40'000u);
  // 50,007 bytes against 40,001 before, so the remembered line still lies within the new size and
  // has to be dropped because of the restart.
  std::ofstream(path_, std::ios::binary | std::ios::trunc) << "short\n" << std::string(50'000, 'b') << "\n";
  EXPECT_TRUE(look().restarted);
  auto first = session_->scanner().lineAt(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->contentEnd, 5u);
}

TEST_F(DocumentFollowTest, RotationByRenameIsFollowedAndTheOldFileRemembered) {
  open(lines(0, 100));
  const FileIdentity old = session_->identity();
  std::filesystem::rename(path_, path_ + ".1");
  // The old file still exists as ".1", so the new one is sure to have another identity.
  folder_.write("app.log", lines(1000, 5));
  const ObserveResult seen = look();
  EXPECT_TRUE(seen.changed);
  EXPECT_TRUE(seen.restarted);
  EXPECT_NE(session_->identity(), old);
  EXPECT_EQ(session_->liveState()->replacements.load(), 1u);
  EXPECT_EQ(session_->generation(), 2u);
  EXPECT_EQ(session_->lastEvent(), LiveEvent::Replaced);
  EXPECT_EQ(lastLogText(session_->path()), u"File was replaced (rotation) - following the new file");
  auto replaced = session_->follow().takeReplacedFiles();
  ASSERT_EQ(replaced.size(), 1u);
  EXPECT_EQ(replaced[0].identity, old);
  EXPECT_EQ(replaced[0].renamedTo, utf8ToUtf16(path_ + ".1"));
  // Taking the list empties it, so each replaced file is handed over once.
  EXPECT_TRUE(session_->follow().takeReplacedFiles().empty());
  ASSERT_TRUE(harness_.waitForIndex(*session_));
  EXPECT_EQ(lastLine(), 5u);
  std::vector<std::uint8_t> bytes;
  // Reads through the scanner to show that it, too, has moved to the new file and not just the
  // identity.
  ASSERT_TRUE(session_->scanner().readBytes(0, 9, bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "line 1000");
}

// More than the bytes after which an almost empty file's format is chosen again, in a format of its own.
std::string errorLines() {
  std::string text;
  const std::int64_t now = preciseNow();
  // Runs by size and not by count, so it passes the threshold whatever its value; the entries are
  // one second apart.
  for (int i = 0; text.size() < 2 * DocumentSession::kRedetectAfterBytes; ++i)
    text += formatIsoUtc(now + i * kTicksPerSecond) + " ERROR [main] c.e.Disk - disk " + std::to_string(i) +
            " full\n";
  return text;
}

// A rotation to an empty file, or a truncation, starts the file over almost empty: its format is chosen
// again once there is enough of it, however often that happens and whatever the content before was.
TEST_F(DocumentFollowTest, TheFormatIsFoundAgainAfterEveryRotationOrTruncationToAnEmptyFile) {
  // Each call replaces the ".1" left by the one before, so it can be repeated in the loop.
  const auto rename = [&] {
    std::filesystem::rename(path_, path_ + ".1");
    folder_.write("app.log", "");
  };
  open("");
  // Each pass starts with an empty file, from open or from the rename that ended the pass before.
  // Alternating the two ways shows that neither uses up the other's right to a new choice.
  for (const bool truncate : {true, false, true, false}) {
    SCOPED_TRACE(truncate ? "truncated" : "renamed");
    // The almost empty file's second choice is spent on text that is no log.
    append(path_, std::string(DocumentSession::kRedetectAfterBytes, 'x') + "\n");
    look();
    ASSERT_EQ(session_->detected().source, FormatSource::Fallback);
    if (truncate)
      std::ofstream(path_, std::ios::binary | std::ios::trunc).flush();
    else
      rename();
    // The look has to come while the file is empty. Were the error lines appended first, the
    // session would never see the empty state this test is about.
    ASSERT_TRUE(look().restarted);
    append(path_, errorLines());
    look();
    EXPECT_NE(session_->detected().source, FormatSource::Fallback);
    ASSERT_TRUE(session_->format());
    EXPECT_EQ(session_->format()->kind, kFormatAppLog);
    // Now the content before was a recognised log; its format must not carry over to the empty
    // file.
    rename();
    ASSERT_TRUE(look().restarted);
    EXPECT_EQ(session_->detected().source, FormatSource::Fallback);
  }
}

TEST_F(DocumentFollowTest, DeleteThenCreateIsAReplacementWithoutAPreviousFile) {
  open(lines(0, 100));
  std::filesystem::remove(path_);
  ObserveResult seen = look();
  EXPECT_TRUE(seen.changed);
  EXPECT_EQ(session_->liveStatus(), LiveStatus::Missing);
  EXPECT_EQ(lastLogText(session_->path()), u"File disappeared - waiting for it to appear");
  EXPECT_FALSE(look().changed);                       // still missing: said once
  // The content read so far stays available while the file is missing.
  EXPECT_EQ(session_->size(), lines(0, 100).size());  // the data stays

  folder_.write("app.log", lines(0, 3));
  seen = look();
  EXPECT_TRUE(seen.restarted);
  EXPECT_EQ(session_->liveStatus(), LiveStatus::Live);
  EXPECT_EQ(session_->lastEvent(), LiveEvent::Replaced);
  // The old file was deleted, not renamed, so there is no earlier file to offer.
  EXPECT_TRUE(session_->follow().takeReplacedFiles().empty());
  ASSERT_TRUE(harness_.waitForIndex(*session_));
  EXPECT_EQ(lastLine(), 3u);
}

TEST_F(DocumentFollowTest, FollowingTheOriginalIgnoresANewFileUnderTheName) {
  DocumentOptions options;
  options.followOriginal = true;
  open(lines(0, 10), options);
  const FileIdentity old = session_->identity();
  std::filesystem::rename(path_, path_ + ".1");
  folder_.write("app.log", lines(0, 500));
  // The path now names a different and larger file, which must count neither as growth nor as a
  // replacement.
  EXPECT_FALSE(look().changed);
  EXPECT_EQ(session_->identity(), old);
  EXPECT_EQ(session_->generation(), 1u);
  // The original goes on growing under its new name, and is still followed.
  append(path_ + ".1", lines(10, 5));
  // The look still observes the old path; the growth comes from the followed file itself, wherever
  // its name went.
  EXPECT_GT(look().appended, 0u);
}

// Following the original file, the watch goes where the file was renamed to: growth there is seen, a
// rename that leaves the path empty is no disappearance, and only a file without any name is missing.
// Back on the pathname, the next look follows the new file under the name.
TEST_F(DocumentFollowTest, TheOriginalIsFollowedUnderItsNewNamesUntilThePathnameIsFollowedAgain) {
  DocumentOptions options;
  options.followOriginal = true;
  open(lines(0, 10), options);
  EXPECT_EQ(session_->follow().rotationFollowMode(), DocumentFollower::kFollowOriginalFile);
  const FileIdentity original = session_->identity();
  // Compared in canonical form, since the same file may be spelled differently, for instance
  // through a linked temporary folder.
  const auto watched = [&] { return std::filesystem::path(toUtf8(session_->follow().watchPath())); };
  // Asks for the watch path at each call, because a rename moves it.
  const auto lookAtWatch = [&] { return session_->refresh(fileIdentityOf(session_->follow().watchPath())); };

  std::filesystem::rename(path_, path_ + ".1");
  const ObserveResult renamed = look();  // nothing under the name yet
  EXPECT_EQ(session_->liveStatus(), LiveStatus::Live);
  EXPECT_NE(session_->lastEvent(), LiveEvent::Missing);
  EXPECT_EQ(std::filesystem::canonical(watched()), std::filesystem::canonical(path_ + ".1"));
  EXPECT_EQ(renamed.appended, 0u);
  append(path_ + ".1", lines(10, 5));
  EXPECT_GT(lookAtWatch().appended, 0u);

  std::filesystem::rename(path_ + ".1", path_ + ".2");
  folder_.write("app.log", lines(0, 500));
  // This look starts from ".1", which no longer exists, and the session has to find the file again
  // as ".2".
  EXPECT_FALSE(lookAtWatch().restarted);
  EXPECT_EQ(std::filesystem::canonical(watched()), std::filesystem::canonical(path_ + ".2"));
  EXPECT_EQ(session_->identity(), original);

  session_->follow().setRotationFollowMode(DocumentFollower::kFollowPathname);
  // The watch is back on the pathname at once, before any look; the restart comes only with the
  // next one.
  EXPECT_EQ(session_->follow().watchPath(), session_->path());
  EXPECT_TRUE(lookAtWatch().restarted);
  EXPECT_EQ(session_->lastEvent(), LiveEvent::Replaced);
  EXPECT_EQ(session_->identity(), fileIdentityOf(session_->path()).identity);
  const std::vector<ReplacedFile> previous = session_->follow().takeReplacedFiles();
  // The file followed until now is reported as the previous one, under the last name it had.
  ASSERT_EQ(previous.size(), 1u);
  EXPECT_EQ(std::filesystem::canonical(toUtf8(previous[0].renamedTo)),
            std::filesystem::canonical(path_ + ".2"));
}

TEST_F(DocumentFollowTest, AnOriginalWithoutANameLeftIsMissing) {
  DocumentOptions options;
  options.followOriginal = true;
  open(lines(0, 10), options);
  std::filesystem::remove(path_);
  EXPECT_TRUE(look().changed);
  EXPECT_EQ(session_->liveStatus(), LiveStatus::Missing);
  // With no name left to watch, the watch returns to the document's path, where a new file could
  // appear.
  EXPECT_EQ(session_->follow().watchPath(), session_->path());
}

TEST_F(DocumentFollowTest, AnOfflineShareIsToldOnceAndItsReturnToo) {
  open(lines(0, 10));
  PathObservation offline;
  // A hand-made observation stands in for a share that cannot be reached; the error is what makes
  // this Offline and not Missing.
  offline.error = kNetworkPathNotFound;
  EXPECT_TRUE(session_->refresh(offline).changed);
  EXPECT_EQ(session_->liveStatus(), LiveStatus::Offline);
  EXPECT_EQ(lastLogText(session_->path()), u"Network source unavailable - checking again with backoff");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(session_->refresh(offline).changed);

  append(path_, lines(10, 2));
  const ObserveResult back = look();
  EXPECT_TRUE(back.changed);
  // Growth during the offline spell is picked up by the same look that reports the return.
  EXPECT_GT(back.appended, 0u);
  EXPECT_EQ(session_->liveStatus(), LiveStatus::Live);
  EXPECT_EQ(session_->lastEvent(), LiveEvent::NetworkBack);
  EXPECT_EQ(lastLogText(session_->path()), u"Network source is back");
}

TEST_F(DocumentFollowTest, AnOfflineShareThatComesBackWithoutTheFileMakesItMissing) {
  open(lines(0, 10));
  PathObservation offline;
  offline.error = kNetworkPathNotFound;
  session_->refresh(offline);
  std::filesystem::remove(path_);
  EXPECT_TRUE(look().changed);
  EXPECT_EQ(session_->liveStatus(), LiveStatus::Missing);
  // The path answers again, but without the file, so the later and more important news is Missing
  // and not NetworkBack.
  EXPECT_EQ(session_->lastEvent(), LiveEvent::Missing);
}

// A writer appends while the window looks now and then: every byte is counted once, in order, and
// the index ends with every line.
TEST_F(DocumentFollowTest, GrowthWhileWritingIsNeitherReadTwiceNorSkipped) {
  open(lines(0, 1));
  constexpr int kLines = 20000;
  std::atomic<bool> done{false};
  // Starts at 1 for the line already in the file; 200 batches of 100 bring it to 20,001. It is a
  // plain integer, so it may be read only after the join.
  std::uint64_t written = 1;
  std::thread writer([&] {
    std::ofstream out(path_, std::ios::binary | std::ios::app);
    for (int i = 1; i < kLines; i += 100, written += 100) {
      out << lines(i, 100);
      out.flush();
    }
    done = true;
  });
  std::uint64_t appended = 0;
  while (!done.load()) appended += look().appended;
  writer.join();
  // Bytes written after the loop's last look are still uncounted, so one more look follows once
  // the writer has ended.
  appended += look().appended;
  const std::uint64_t total = std::filesystem::file_size(path_);
  EXPECT_EQ(session_->size(), total);
  // The first line was there at opening and is not growth.
  EXPECT_EQ(appended, total - lines(0, 1).size());
  EXPECT_EQ(session_->follow().appendedBytes(), appended);
  for (std::size_t i = 1; i < session_->follow().growth().size(); ++i) {
    // Each range begins where the one before ended: a gap would mean skipped bytes, an overlap
    // bytes read twice.
    EXPECT_EQ(session_->follow().growth().at(i).from, session_->follow().growth().at(i - 1).to);
  }
  ASSERT_TRUE(harness_.waitForIndex(*session_));
  EXPECT_EQ(lastLine(), written);
}

}  // namespace
}  // namespace qv
