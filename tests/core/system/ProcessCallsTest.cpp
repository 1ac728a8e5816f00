/*
 * Checks file locks, a wait that ends on pipe data or on an event, and the process id queries, all
 * within one process.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "core/system/EventHandle.h"
#include "core/system/FileCalls.h"
#include "core/system/FileLock.h"
#include "core/system/ProcessIds.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

TEST(ProcessCalls, LocksAreExclusiveAcrossOpenFiles) {
  test::TempFolder temp;
  temp.write("lock", "");
  // Opened twice on purpose: the lock belongs to the open file, not the process, so the second
  // descriptor is kept out even here.
  auto first = sys::openFile(temp.wide("lock"), O_RDWR, 0, "open");
  auto second = sys::openFile(temp.wide("lock"), O_RDWR, 0, "open");
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(sys::tryLockExclusive(first->get(), "lock").value());
  // A lock held elsewhere is a normal answer of false; only a bad descriptor, as below, is an
  // error.
  EXPECT_FALSE(sys::tryLockExclusive(second->get(), "lock").value());
  sys::unlockFile(first->get());
  EXPECT_TRUE(sys::tryLockExclusive(second->get(), "lock").value());
  EXPECT_FALSE(sys::tryLockExclusive(-1, "lock"));
}

TEST(ProcessCalls, AnEventWakesAWaitOnAQuietPipe) {
  int pipeFds[2];
  ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
  UniqueHandle readEnd(pipeFds[0]);
  UniqueHandle writeEnd(pipeFds[1]);
  auto event = sys::makeEventHandle("event");
  ASSERT_TRUE(event);

  // The signal may come before or after the wait begins, and must end it either way.
  std::thread waker([&] { EXPECT_TRUE(sys::signalEvent(event->get())); });
  EXPECT_EQ(sys::waitReadableOrEvent(readEnd.get(), event->get(), "wait").value(), sys::WakeReason::Event);
  waker.join();

  // Waits on a duplicate of the read end. `quiet` is never signalled, so only the byte in the pipe
  // can end this wait.
  UniqueHandle other(::dup(readEnd.get()));
  auto quiet = sys::makeEventHandle("event");
  ASSERT_TRUE(sys::writeAll(writeEnd.get(), "x", "write"));
  EXPECT_EQ(sys::waitReadableOrEvent(other.get(), quiet->get(), "wait").value(), sys::WakeReason::Readable);
}

TEST(ProcessCalls, ProcessIds) {
  EXPECT_EQ(sys::currentProcessId(), static_cast<std::uint64_t>(::getpid()));
  EXPECT_EQ(sys::currentUserId(), static_cast<std::uint32_t>(::getuid()));
  EXPECT_TRUE(sys::processExists(sys::currentProcessId()));
  // To `kill`, 0 means the caller's process group and -1, which ~0 narrows to, means every process
  // it may signal. Neither may pass for an existing process.
  EXPECT_FALSE(sys::processExists(0));
  EXPECT_FALSE(sys::processExists(4194304 + 7));  // above every pid Linux hands out
  EXPECT_FALSE(sys::processExists(~0ull));
}

}  // namespace
}  // namespace qv
