/*
 * Drives a DocumentSession over a file source that fails on demand and checks what each look at
 * the path reports. The flags are shared between the test and every duplicate of the source, so
 * one switch reaches all handles the session took from it. Each test sets a fault, looks, clears
 * it or lets the session reopen the path, and looks again.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <string>

#include "core/system/UniqueHandle.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "documents/session/SessionTestSupport.h"
#include "sources/file/FileIdentity.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// A file source whose size query or reads the test can make fail.
class FaultySource final : public FileSource {
 public:
  // Atomic, because a test may flip a flag while another thread is reading through a duplicate.
  struct Faults {
    std::atomic<bool> size{false};
    std::atomic<bool> busyReads{false};
    std::atomic<bool> dead{false};  // every read and size query fails, as on a dropped share
  };
  FaultySource(int fd, std::shared_ptr<Faults> faults)
      : FileSource(UniqueHandle(fd), false), faults_(std::move(faults)) {}

  Result<std::uint64_t> size() override {
    if (faults_->size || faults_->dead) return makeError(ErrorKind::IoError, "FaultySource::size", EIO);
    return FileSource::size();
  }
  Result<std::uint64_t> readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    // Checked before busyReads, so a dead source reports a hard error even when both flags are
    // set.
    if (faults_->dead) return makeError(ErrorKind::IoError, "FaultySource::readAt", EIO);
    if (faults_->busyReads) return makeError(ErrorKind::ShareBusy, "FaultySource::readAt");
    return FileSource::readAt(offset, buffer);
  }
  Result<std::unique_ptr<FileSource>> duplicate() override {
    // Hands on the same Faults object; with one of its own, a duplicate would go on reading while
    // the original fails.
    return std::unique_ptr<FileSource>(std::make_unique<FaultySource>(::dup(handle()), faults_));
  }

 private:
  std::shared_ptr<Faults> faults_;
};

class DocumentFollowFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_.write("app.log", "first line of the log\nsecond line\n");
    session_ = std::make_unique<DocumentSession>(3, utf8ToUtf16(path_), DocumentOptions{});
    // Opened with a source made here, as the session needs the faulty one from the start.
    ASSERT_TRUE(session_->open(std::make_unique<FaultySource>(::open(path_.c_str(), O_RDONLY), faults_),
                               harness_.executor(), harness_.callback()));
  }
  ObserveResult look() { return session_->refresh(fileIdentityOf(session_->path())); }

  test::TempFolder folder_;
  test::SessionHarness harness_;
  std::shared_ptr<FaultySource::Faults> faults_ = std::make_shared<FaultySource::Faults>();
  std::string path_;
  // Declared last and so destroyed first, while the harness and the folder it works with still
  // exist.
  std::unique_ptr<DocumentSession> session_;
};

TEST_F(DocumentFollowFaultsTest, ASizeThatCannotBeReadIsAStateToldOnce) {
  faults_->size = true;
  EXPECT_TRUE(look().changed);
  EXPECT_EQ(session_->liveStatus(), LiveStatus::Unreadable);
  EXPECT_EQ(session_->lastEvent(), LiveEvent::AccessLost);
  // The fault is unchanged, so a second look has nothing new to tell.
  EXPECT_FALSE(look().changed);

  faults_->size = false;
  // The temporary stream closes at the end of the statement, so the 6 bytes are in the file before
  // the next look.
  std::ofstream(path_, std::ios::binary | std::ios::app) << "third\n";
  const ObserveResult back = look();
  EXPECT_TRUE(back.changed);
  EXPECT_EQ(back.appended, 6u);
  EXPECT_EQ(session_->liveStatus(), LiveStatus::Live);
  EXPECT_EQ(session_->lastEvent(), LiveEvent::AccessRecovered);
}

// While the share is still reading the signature's bytes, growth is not taken on trust.
TEST_F(DocumentFollowFaultsTest, GrowthWaitsUntilTheTailSignatureCanBeRead) {
  const std::uint64_t before = session_->size();
  std::ofstream(path_, std::ios::binary | std::ios::app) << "third\n";
  // The size query still works, so the growth is visible; only the bytes that would confirm it
  // cannot be read.
  faults_->busyReads = true;
  EXPECT_FALSE(look().changed);
  EXPECT_EQ(session_->size(), before);
  EXPECT_EQ(session_->generation(), 1u);

  faults_->busyReads = false;
  const ObserveResult seen = look();
  EXPECT_EQ(seen.appended, 6u);
  EXPECT_FALSE(seen.restarted);
}

// After an offline spell the document reopens its path; the job must read through the reopened file
// too, although the generation stays (the bytes still mean the same).
TEST_F(DocumentFollowFaultsTest, AfterAnOfflineSpellTheJobReadsTheReopenedFile) {
  // The first two lines are indexed before the handles die, so what is indexed later can only come
  // from the reopened file.
  ASSERT_TRUE(harness_.waitForIndex(*session_));
  PathObservation offline;
  offline.error = EHOSTDOWN;
  EXPECT_TRUE(session_->refresh(offline).changed);
  faults_->dead = true;  // the old handles stay dead
  std::ofstream(path_, std::ios::binary | std::ios::app) << "third\nfourth\n";
  const ObserveResult back = look();
  EXPECT_EQ(session_->lastEvent(), LiveEvent::NetworkBack);
  // The 13 new bytes are counted although the old source is still dead, so they were read through
  // a file opened anew from the path.
  EXPECT_EQ(back.appended, 13u);
  EXPECT_EQ(session_->generation(), 1u);
  ASSERT_TRUE(harness_.waitForIndex(*session_));
  EXPECT_EQ(session_->lineNumberAt(session_->size() - 1), 4u);
}

}  // namespace
}  // namespace qv
