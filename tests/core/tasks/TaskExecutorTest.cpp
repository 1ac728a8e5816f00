/*
 * Runs `TaskExecutor` on real threads and checks order, delays, shutdown, priorities and the
 * logging of failed tasks. A task returns true to be queued again behind the work already waiting,
 * and false when it is finished. `Recorder` gathers what the workers ran, and `Gate` holds a
 * worker so that a test can fill the queue before anything moves; both guard their state with a
 * mutex because the test thread and the workers share them. The tests mostly wait for recorded
 * entries or flags, so they do not depend on how fast a worker is.
 */
#include "core/tasks/TaskExecutor.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/log/AppLog.h"
#include "core/tasks/IoCancellation.h"
#include "core/time/SteadyClock.h"
#include "core/time/TimeUnits.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

// What ran, in order, and when (milliseconds since the recorder was made).
class Recorder {
 public:
  // The time is taken under the lock, so entries and times are in the same order.
  void add(std::string what) {
    std::lock_guard lock(mutex_);
    entries_.push_back(
        {std::move(what), std::chrono::duration<double, std::milli>(Clock::now() - start_).count()});
    changed_.notify_all();
  }
  // Gives up after 10 seconds and returns false, so a lost task fails the test and does not hang
  // it.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 10s, [&] { return entries_.size() >= count; });
  }
  // Returns a copy, so the caller can compare it while workers go on adding.
  std::vector<std::string> names() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& entry : entries_) names.push_back(entry.first);
    return names;
  }
  // Throws for an entry not yet recorded, so call `waitFor` first.
  double at(std::size_t index) {
    std::lock_guard lock(mutex_);
    return entries_.at(index).second;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, double>> entries_;
  // Make the recorder before posting delayed tasks: the clock then starts first, and a measured
  // time cannot be shorter than the delay.
  Clock::time_point start_ = Clock::now();
};

// Holds a worker until opened.
class Gate {
 public:
  // A gate never closes again, and `wait` tests the flag, so opening it before anyone waits is not
  // lost.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST(TaskExecutorTest, RunsInPostingOrderAndRequeuesBehindLaterWork) {
  TaskExecutor executor(0, false);  // a count of 0 still starts one worker
  Recorder recorder;
  Gate gate;
  // Holds the only worker until the other tasks are queued; otherwise the slices could run before
  // the later tasks are posted.
  executor.post([&] {
    gate.wait();
    recorder.add("gate");
    return false;
  });
  int slices = 0;
  // The first slice returns true and goes behind "throws" and "last", which gives slice1, throws,
  // last, slice2, slice3. The third returns false and ends it.
  executor.post([&] {
    recorder.add("slice" + std::to_string(++slices));
    return slices < 3;
  });
  executor.post([&]() -> bool {
    recorder.add("throws");
    // The exception must neither stop the worker nor queue the task again.
    throw std::runtime_error("task failure");
  });
  executor.post([&] {
    recorder.add("last");
    return false;
  });
  gate.open();
  // Six entries: the gate, three slices, "throws" and "last".
  ASSERT_TRUE(recorder.waitFor(6));
  // The one worker has handed back the last slice before it runs the relay, so a task queued again by
  // mistake runs before the marker the relay posts.
  executor.post([&] {
    executor.post([&] {
      recorder.add("marker");
      return false;
    });
    return false;
  });
  ASSERT_TRUE(recorder.waitFor(7));
  EXPECT_EQ(recorder.names(),
            (std::vector<std::string>{"gate", "slice1", "throws", "last", "slice2", "slice3", "marker"}));

  const auto report = executor.shutdown(1000);
  EXPECT_TRUE(report.stoppedInTime);
  // Each queued closure would hold a reference, so a count of 1 proves that both were destroyed.
  auto witness = std::make_shared<int>(0);
  executor.post([witness] { return false; });
  executor.postAfter([witness] { return false; }, 0);
  EXPECT_EQ(witness.use_count(), 1);  // dropped at once, never queued
}

TEST(TaskExecutorTest, DelayedTasksKeepTheirDelayAndTheirOrder) {
  TaskExecutor executor(1, false);
  Recorder recorder;
  executor.postAfter(
      [&] {
        recorder.add("150ms");
        return false;
      },
      150);
  executor.postAfter(
      [&] {
        recorder.add("10ms");
        return false;
      },
      10);
  ASSERT_TRUE(recorder.waitFor(2));
  EXPECT_EQ(recorder.names(), (std::vector<std::string>{"10ms", "150ms"}));
  // Checked from below only, as a busy machine may run a task late.
  EXPECT_GE(recorder.at(0), 10.0);
  EXPECT_GE(recorder.at(1), 150.0);

  // Both due while the worker is busy: they join the queue in the order they were added.
  Gate entered, gate;
  executor.post([&] {
    entered.open();
    gate.wait();
    return false;
  });
  entered.wait();  // the worker is busy before the delays start counting
  // The task added first has the longer delay, 20 ms against 5, so an order by due time would be
  // the reverse of the one expected.
  executor.postAfter(
      [&] {
        recorder.add("added first");
        return false;
      },
      20);
  executor.postAfter(
      [&] {
        recorder.add("added second");
        return false;
      },
      5);
  // The worker is let go by a delay of another executor that ends after both of these.
  TaskExecutor opener(1, false);
  // Its 21 ms start after both others were posted, so both are due by the time the gate opens.
  opener.postAfter(
      [&] {
        gate.open();
        return false;
      },
      21);
  ASSERT_TRUE(recorder.waitFor(4));
  EXPECT_EQ(recorder.names()[2], "added first");
  EXPECT_EQ(recorder.names()[3], "added second");
}

TEST(TaskExecutorTest, DeadlineSaturatesInsteadOfWrapping) {
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  // Adding so long a delay to the current time would overflow a signed 64-bit value; the result
  // stays at the maximum instead.
  EXPECT_EQ(deadlineAfterMs(kMaxDeadlineMs), kMax);
  EXPECT_EQ(deadlineAfterMs(kMax), kMax);
  // A delay of zero or less means now, never a moment in the past, so the deadline lies between
  // two readings of the clock.
  for (std::int64_t ms : {0, -5}) {
    const std::int64_t before = steadyNowNs();
    const std::int64_t deadline = deadlineAfterMs(ms);
    EXPECT_GE(deadline, before);
    EXPECT_LE(deadline, steadyNowNs());
  }
  const std::int64_t before = steadyNowNs();
  EXPECT_GE(deadlineAfterMs(1000), before + kNanosPerSecond);
}

TEST(TaskExecutorTest, ShutdownCancelsABlockedReadAndNamesWhatStillRuns) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);  // nobody ever writes
  std::atomic<bool> reading{false};
  std::atomic<IoCancellation*> readerIo{nullptr};
  std::atomic<bool> readCancelled{false};
  std::mutex readEndedMutex;
  std::condition_variable readEndedChanged;
  bool readEnded = false;
  std::atomic<bool> stopSlow{false};
  std::atomic<bool> slowStarted{false};
  TaskExecutor executor(2, false);
  executor.post(
      [&] {
        // Stored before `reading` is set. The test thread checks `reading` first, so it never
        // follows a null pointer.
        readerIo = currentIoCancellation();
        reading = true;
        std::uint8_t buffer[16];
        auto got = readCancellable(fds[0], buffer, "test: read");
        {
          // The flag changes under the mutex, so the releasing thread cannot miss the notification
          // between its check and its wait.
          std::lock_guard lock(readEndedMutex);
          readCancelled = !got && got.error().kind == ErrorKind::Cancelled;
          readEnded = true;
        }
        readEndedChanged.notify_all();
        return false;
      },
      "blocked read");
  executor.post(
      [&] {
        slowStarted = true;
        while (!stopSlow) std::this_thread::sleep_for(1ms);
        return false;
      },
      "slow slice");
  // Both workers are taken, so this task never starts and must not appear among those still
  // running.
  executor.post([] { return false; }, "queued behind");
  while (!slowStarted || !reading || !readerIo.load()->waiting()) std::this_thread::yield();

  // The slow slice goes on until the time-out has named it: the blocked read is cancelled only after.
  std::thread release([&] {
    std::unique_lock lock(readEndedMutex);
    // The limit of 60 seconds lets the slow slice end even if the read is never cancelled, so the
    // test can fail without hanging.
    readEndedChanged.wait_for(lock, 60s, [&] { return readEnded; });
    stopSlow = true;
  });
  // Neither task ends by itself within the 100 ms, so both are named. The blocked read is then
  // cancelled, which in turn frees the slow slice.
  const auto report = executor.shutdown(100);
  release.join();
  EXPECT_FALSE(report.stoppedInTime);
  EXPECT_TRUE(report.ioCancelled);
  std::vector<std::string> names = report.stillRunning;
  // Sorted because the order in which running tasks are named is not part of the check.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"blocked read", "slow slice"}));
  EXPECT_GE(report.elapsedMs, 100);
  EXPECT_LT(report.elapsedMs, 10'000);  // bounded: not waiting on the pipe for ever
  EXPECT_TRUE(readCancelled);

  // A second shutdown finds nothing to stop and returns at once, with no time spent and nothing
  // cancelled.
  const auto again = executor.shutdown(100);
  EXPECT_TRUE(again.stoppedInTime);
  EXPECT_FALSE(again.ioCancelled);
  EXPECT_EQ(again.elapsedMs, 0);
  EXPECT_TRUE(again.stillRunning.empty());
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST(TaskExecutorTest, BackgroundWorkersRunAtTheLowestPriority) {
  struct Priority {
    int nice = 0;
    int policy = 0;
  };
  // Linux keeps niceness and policy per thread, so the thread id is used; the process id would
  // describe the main thread.
  const auto threadPriority = [] {
    const auto tid = ::syscall(SYS_gettid);
    return Priority{::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)),
                    ::sched_getscheduler(static_cast<pid_t>(tid))};
  };
  TaskExecutor background(1, true);
  TaskExecutor normal(1, false);
  std::promise<Priority> backgroundPriority;
  std::promise<Priority> normalPriority;
  background.post([&] {
    backgroundPriority.set_value(threadPriority());
    return false;
  });
  normal.post([&] {
    normalPriority.set_value(threadPriority());
    return false;
  });
  const Priority low = backgroundPriority.get_future().get();
  const Priority usual = normalPriority.get_future().get();
  EXPECT_EQ(low.nice, 19);
  EXPECT_EQ(low.policy, SCHED_IDLE);
  // Compared with the test's own thread and not with 0, as the whole test run may have been
  // started at another priority.
  EXPECT_EQ(usual.nice, threadPriority().nice);
  EXPECT_EQ(usual.policy, threadPriority().policy);
}

TEST(TaskExecutorTest, WorkersCarryANameAndAThrowingTaskIsLogged) {
  const auto threadName = [] {
    // Linux limits a thread name to 16 bytes, the closing NUL included.
    char name[16] = {};
    ::pthread_getname_np(::pthread_self(), name, sizeof name);
    return std::string(name);
  };
  // The log is shared by the whole process, and other tests log errors too. Remembering the last
  // sequence number limits the later search to entries made after it.
  const std::uint64_t before =
      AppLog::instance().entriesSince(0, LogCategory::Application, LogLevel::Error).lastSequence;
  TaskExecutor background(1, true);
  TaskExecutor normal(1, false);
  std::promise<std::string> backgroundName;
  std::promise<std::string> normalName;
  background.post([&] {
    backgroundName.set_value(threadName());
    return false;
  });
  // Posted ahead of the name task on a single worker, so the failure has been dealt with once the
  // name arrives.
  normal.post([]() -> bool { throw std::runtime_error("disk gone"); }, "hash files");
  normal.post([&] {
    normalName.set_value(threadName());
    return false;
  });
  EXPECT_EQ(backgroundName.get_future().get(), "bg-worker");
  EXPECT_EQ(normalName.get_future().get(), "worker");

  std::vector<std::u16string> errors;
  for (const LogEntry& entry :
       AppLog::instance().entriesSince(before, LogCategory::Application, LogLevel::Error).entries)
    errors.push_back(entry.text);
  // The entry joins the name given to `post` with the exception's text: "hash files" and "disk
  // gone".
  EXPECT_NE(std::find(errors.begin(), errors.end(), u"A background task failed: hash files: disk gone"),
            errors.end());
}

}  // namespace
}  // namespace qv
