#include "ipc/instance/InstanceCoordinator.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "core/forensic/ForensicSession.h"
#include "core/log/AppLog.h"
#include "core/system/ProcessIds.h"
#include "core/text/utf/Utf.h"
#include "ipc/instance/ObjectNames.h"
#include "ipc/pipe/PipeClient.h"
#include "ipc/pipe/PipeMessages.h"
#include "ipc/runtime/RuntimeFolder.h"
#include "ipc/support/RuntimeFolderFixture.h"

namespace qv {
namespace {

using namespace std::chrono_literals;

IpcCommand openFiles(std::u16string path) {
  IpcCommand command;
  command.kind = IpcKind::OpenFiles;
  command.paths = {std::move(path)};
  return command;
}

// Counts the requests the server reports, so that a test can wait for them without sleeping.
struct RequestSignal {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;

  std::function<void()> callback() {
    return [this] {
      {
        std::lock_guard lock(mutex);
        ++count;
      }
      changed.notify_all();
    };
  }
  bool waitFor(int wanted) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 20s, [&] { return count >= wanted; });
  }
};

class InstanceCoordinatorTest : public test::RuntimeFolderFixture {
 protected:
  // Takes the requests as the window does, until `wanted` came: what a start handed over is answered as
  // taken, which its sender waits for.
  std::future<std::vector<IpcCommand>> takeAsTheWindow(InstanceCoordinator& primary, std::size_t wanted) {
    return std::async(std::launch::async, [this, &primary, wanted] {
      std::vector<IpcCommand> taken;
      while (taken.size() < wanted && signal.waitFor(static_cast<int>(taken.size()) + 1)) {
        for (IpcCommand& command : primary.takeRequests()) {
          if (command.answer) command.answer->set(std::string(kIpcCarriedOut));
          taken.push_back(std::move(command));
        }
      }
      return taken;
    });
  }
  // A primary with a running server.
  std::unique_ptr<InstanceCoordinator> startPrimary(const char16_t* app = u"Varnek") {
    auto primary = std::make_unique<InstanceCoordinator>(app);
    EXPECT_EQ(primary->elect({}, 1000), ElectionResult::Primary);
    EXPECT_TRUE(primary->startServer(signal.callback()));
    return primary;
  }
  RequestSignal signal;
};

TEST_F(InstanceCoordinatorTest, ALaterStartForwardsItsCommandsToThePrimary) {
  auto primary = startPrimary();
  auto window = takeAsTheWindow(*primary, 2);
  InstanceCoordinator later(u"Varnek");
  EXPECT_TRUE(later.primaryExists());
  EXPECT_EQ(later.elect({openFiles(u"/var/log/a.log"), openFiles(u"/var/log/b.log")}, 5000),
            ElectionResult::Forwarded);
  const auto taken = window.get();
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(taken[0].paths, std::vector<std::u16string>{u"/var/log/a.log"});
  EXPECT_EQ(taken[1].paths, std::vector<std::u16string>{u"/var/log/b.log"});
  EXPECT_EQ(taken[0].clientProcessId, sys::currentProcessId());
  EXPECT_TRUE(primary->takeRequests().empty());
  EXPECT_FALSE(later.startServer([] {}));     // only the primary serves
  EXPECT_FALSE(primary->startServer([] {}));  // and only once
}

TEST_F(InstanceCoordinatorTest, TwoContendersAtOnceMakeExactlyOnePrimary) {
  InstanceCoordinator first(u"Varnek");
  InstanceCoordinator second(u"Varnek");
  std::promise<void> go;
  auto ready = go.get_future().share();
  auto a = std::async(std::launch::async, [&] { return ready.wait(), first.elect({}, 1000); });
  auto b = std::async(std::launch::async, [&] { return ready.wait(), second.elect({}, 1000); });
  go.set_value();
  const ElectionResult ra = a.get();
  const ElectionResult rb = b.get();
  EXPECT_NE(ra, rb);
  EXPECT_TRUE(ra == ElectionResult::Primary || rb == ElectionResult::Primary);
  EXPECT_TRUE(ra == ElectionResult::Forwarded || rb == ElectionResult::Forwarded);
}

TEST_F(InstanceCoordinatorTest, TheLockGoesWithItsHolder) {
  InstanceCoordinator probe(u"Varnek");
  EXPECT_FALSE(probe.primaryExists());
  {
    auto primary = std::make_unique<InstanceCoordinator>(u"Varnek");
    ASSERT_TRUE(primary->tryAcquire());
    EXPECT_TRUE(probe.primaryExists());
    EXPECT_FALSE(probe.tryAcquire());
    EXPECT_FALSE(probe.primaryExists() && probe.tryAcquire());
  }
  EXPECT_FALSE(probe.primaryExists());
  EXPECT_TRUE(probe.tryAcquire());
  // Another scope is another instance.
  InstanceCoordinator other(u"Varnek.test");
  EXPECT_FALSE(other.primaryExists());
}

// A Forensic Mode session lists what it made in the runtime folder and leaves none of it behind; a lock
// file it found there stays, and the election of the next start goes on as before.
TEST_F(InstanceCoordinatorTest, AForensicSessionLeavesNothingInTheRuntimeFolder) {
  struct NormalAtEnd {
    ~NormalAtEnd() { startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {}); }
  } normalAtEnd;
  const std::string folder = runtime().path("Varnek");
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, runtime().wide("data"), {});
  auto primary = startPrimary();
  const std::u16string lock = primary->mutexName();
  const std::u16string socket = primary->pipeName();
  for (int waited = 0; !std::filesystem::exists(utf16ToUtf8(socket)) && waited < 2000; ++waited)
    std::this_thread::sleep_for(10ms);
  auto window = takeAsTheWindow(*primary, 1);
  auto later = std::make_unique<InstanceCoordinator>(u"Varnek");
  EXPECT_EQ(later->elect({openFiles(u"/var/log/a.log")}, 5000), ElectionResult::Forwarded);
  window.get();

  const ForensicWriteLog log = forensicWriteSnapshot();
  std::vector<std::u16string> listed;
  for (const ForensicWriteEntry& entry : log.entries) {
    EXPECT_EQ(entry.disposition, OutputPlace::Allowed);
    EXPECT_EQ(entry.what, u"runtime folder");
    listed.push_back(entry.where);
  }
  EXPECT_EQ(listed, (std::vector<std::u16string>{utf8ToUtf16(folder), lock, socket}));
  EXPECT_EQ(log.total, 0u);  // neither kept in memory nor refused

  primary.reset();
  EXPECT_FALSE(std::filesystem::exists(utf16ToUtf8(socket)));
  EXPECT_TRUE(later->tryAcquire()) << "the next start takes the lock the session gave up";
  EXPECT_TRUE(InstanceCoordinator(u"Varnek").primaryExists());
  later.reset();  // made by `later`, in this session too: removed with it
  removeSessionRuntimeFolder();
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_EQ(InstanceCoordinator(u"Varnek").elect({}, 1000), ElectionResult::Primary)
      << "the folder is made again";

  // A lock file that was there before the session is not the session's to remove.
  startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
  ASSERT_TRUE(InstanceCoordinator(u"Varnek").tryAcquire());
  startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, runtime().wide("data"), {});
  ASSERT_TRUE(InstanceCoordinator(u"Varnek").tryAcquire());
  removeSessionRuntimeFolder();
  EXPECT_TRUE(std::filesystem::exists(utf16ToUtf8(lock)));
}

TEST_F(InstanceCoordinatorTest, AFailedForwardTakesOverWhenThePrimaryLetsGo) {
  auto holder = std::make_unique<InstanceCoordinator>(u"Varnek");
  ASSERT_TRUE(holder->tryAcquire());
  // A primary that is closing: it refuses the command and gives up the lock.
  const std::string path = utf16ToUtf8(holder->pipeName());
  UniqueHandle listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener.get(), 4), 0);
  auto closing = std::async(std::launch::async, [&] {
    UniqueHandle client(::accept(listener.get(), nullptr, nullptr));
    (void)readPipeMessage(client.get(), 5000, -1, kIpcMaxMessageBytes);
    holder.reset();
    (void)writePipeMessage(client.get(), encodeIpcStatusReply(1), 1000);
  });
  InstanceCoordinator later(u"Varnek");
  EXPECT_EQ(later.elect({openFiles(u"/x")}, 5000), ElectionResult::Primary);
  closing.get();
}

TEST_F(InstanceCoordinatorTest, AForwardThatNobodyTakesFails) {
  InstanceCoordinator holder(u"Varnek");
  ASSERT_TRUE(holder.tryAcquire());  // holds the lock, serves nothing
  InstanceCoordinator later(u"Varnek");
  EXPECT_EQ(later.elect({}, 100), ElectionResult::Forwarded);  // nothing to hand over
  EXPECT_EQ(later.elect({openFiles(u"/x")}, 100), ElectionResult::Failed);
  EXPECT_EQ(later.electionResult(), ElectionResult::Failed);
  EXPECT_FALSE(later.startServer([] {}));
}

// A window on its way out holds its lock without a socket for a while: a start that waits for it takes
// the lock once it is free, and one whose window never answers is told so rather than passing for one.
TEST_F(InstanceCoordinatorTest, AWaitingStartTakesTheLockOfAClosingPrimaryOrIsUnanswered) {
  auto holder = std::make_unique<InstanceCoordinator>(u"Varnek");
  ASSERT_TRUE(holder->tryAcquire());
  InstanceCoordinator never(u"Varnek");
  EXPECT_EQ(never.elect({openFiles(u"/x")}, 100, 600ms), ElectionResult::Unanswered);
  // The start waits on its own thread while the window goes: whichever comes first, the lock freed or
  // the start's first probe, the start ends as the window.
  InstanceCoordinator later(u"Varnek");
  auto elected = std::async(std::launch::async, [&] { return later.elect({openFiles(u"/x")}, 100, 20s); });
  holder.reset();
  EXPECT_EQ(elected.get(), ElectionResult::Primary);
}

// What a start handed over and the window had not taken when it began to close is refused as the
// closing window's, so that the start asks the next one.
TEST_F(InstanceCoordinatorTest, AHandOverLeftQueuedByAClosingWindowIsRefusedAsClosing) {
  auto primary = startPrimary();
  auto stopper = std::async(std::launch::async, [&] {
    if (signal.waitFor(1)) primary->stop();
  });
  auto sent = sendIpcCommand(primary->pipeName(), openFiles(u"/x"), 5000);
  stopper.get();
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error(), makeError(ErrorKind::Cancelled, "ipc: the window is closing"));
}

TEST_F(InstanceCoordinatorTest, MalformedAndOversizeMessagesAreRefusedAndNeverQueued) {
  auto primary = startPrimary();
  const auto exchange = [&](std::vector<std::uint8_t> bytes) -> Result<std::vector<std::uint8_t>> {
    auto connection = connectIpcPipe(primary->pipeName(), std::chrono::steady_clock::now() + 5s);
    if (!connection) return connection.error();
    if (Status sent = writePipeMessage(connection->socket.get(), bytes, 20000); !sent) return sent.error();
    return readPipeMessage(connection->socket.get(), 20000, -1, 64);
  };
  auto garbage = exchange({'n', 'o', 't', ' ', 'a', ' ', 'c', 'o', 'm', 'm', 'a', 'n', 'd'});
  ASSERT_TRUE(garbage) << garbage.error();
  EXPECT_EQ(*garbage, encodeIpcStatusReply(1));

  std::vector<std::uint8_t> huge = encodeIpcCommand(openFiles(u"/x"));
  huge.resize(kIpcMaxMessageBytes + 1, 'a');
  auto oversize = exchange(huge);
  if (oversize) {
    EXPECT_EQ(*oversize, encodeIpcStatusReply(1));  // else the server hung up mid-write
  }

  auto window = takeAsTheWindow(*primary, 1);
  auto good = sendIpcCommand(primary->pipeName(), openFiles(u"/good"), 5000);
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ(*good, sys::currentProcessId());
  const auto taken = window.get();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_EQ(taken[0].paths[0], u"/good");
}

TEST_F(InstanceCoordinatorTest, AClientThatSendsNothingIsRefusedAndTheNextIsServed) {
  auto primary = startPrimary();
  auto silent = connectIpcPipe(primary->pipeName(), std::chrono::steady_clock::now() + 5s);
  ASSERT_TRUE(silent);
  auto reply = readPipeMessage(silent->socket.get(), 20000, -1, 64);
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(*reply, encodeIpcStatusReply(1));
  silent->socket.reset();
  auto window = takeAsTheWindow(*primary, 1);
  EXPECT_TRUE(sendIpcCommand(primary->pipeName(), openFiles(u"/next"), 5000));
  EXPECT_EQ(window.get().size(), 1u);
}

TEST_F(InstanceCoordinatorTest, APeerOfAnotherUserIsRefused) {
  auto primary = std::make_unique<InstanceCoordinator>(u"Varnek");
  ASSERT_EQ(primary->elect({}, 1000), ElectionResult::Primary);
  primary->setPeerIdentityReader([](int fd) -> Result<PeerIdentity> {
    auto real = readPeerIdentity(fd);
    if (!real) return real.error();
    return PeerIdentity{real->processId, real->userId + 1};
  });
  ASSERT_TRUE(primary->startServer(signal.callback()));
  auto sent = sendIpcCommand(primary->pipeName(), openFiles(u"/x"), 2000);
  EXPECT_FALSE(sent);
  EXPECT_TRUE(primary->takeRequests().empty());
}

TEST_F(InstanceCoordinatorTest, AServerOfAnotherUserIsNotTalkedTo) {
  auto primary = startPrimary();
  const PeerIdentityReader stranger = [](int fd) -> Result<PeerIdentity> {
    auto real = readPeerIdentity(fd);
    if (!real) return real.error();
    return PeerIdentity{real->processId, real->userId + 1};
  };
  auto connection = connectIpcPipe(primary->pipeName(), std::chrono::steady_clock::now() + 2s, stranger);
  ASSERT_FALSE(connection);
  EXPECT_EQ(connection.error(),
            makeError(ErrorKind::AccessDenied, "ipc: server is not owned by the current user"));
  const PeerIdentityReader unreadable = [](int) -> Result<PeerIdentity> {
    return makeError(ErrorKind::IoError, "test");
  };
  std::uint32_t pid = 0;
  EXPECT_FALSE(isPipeServerOwnedByCurrentUser(-1, pid, unreadable));
}

TEST_F(InstanceCoordinatorTest, AFullQueueRefusesTheCommandInsteadOfLosingIt) {
  auto primary = startPrimary();
  for (std::size_t i = 0; i < kIpcQueueLimit; ++i) ASSERT_TRUE(primary->enqueue(openFiles(u"/queued")));
  auto sent = sendIpcCommand(primary->pipeName(), openFiles(u"/late"), 5000);
  ASSERT_FALSE(sent);
  EXPECT_STREQ(sent.error().context, "ipc: rejected");
  EXPECT_EQ(primary->takeRequests().size(), kIpcQueueLimit);
  auto window = takeAsTheWindow(*primary, 1);
  EXPECT_TRUE(sendIpcCommand(primary->pipeName(), openFiles(u"/later"), 5000));
  EXPECT_EQ(window.get().size(), 1u);
}

IpcCommand toolCall() {
  IpcCommand command;
  command.kind = IpcKind::ToolCall;
  command.queryName = u"search_get";
  command.queryArguments = "{}";
  return command;
}

TEST_F(InstanceCoordinatorTest, AQueryIsAnsweredByTheWindow) {
  auto primary = startPrimary();
  auto window = std::async(std::launch::async, [&] {
    if (!signal.waitFor(1)) return;
    for (IpcCommand& command : primary->takeRequests()) {
      ASSERT_TRUE(command.answer);
      EXPECT_FALSE(command.answer->isAbandoned());
      command.answer->set("{\"found\":3}");
      command.answer->set("ignored");
    }
  });
  auto answer = sendIpcQuery(primary->pipeName(), toolCall(), 5000);
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "{\"found\":3}");
  window.get();
}

TEST_F(InstanceCoordinatorTest, AQueryWaitingForItsAnswerHoldsNoOtherClient) {
  auto primary = startPrimary();
  IpcCommand slowCall = toolCall();
  slowCall.queryName = u"process_sample";
  auto slow =
      std::async(std::launch::async, [&] { return sendIpcQuery(primary->pipeName(), slowCall, 20000); });
  ASSERT_TRUE(signal.waitFor(1));
  std::vector<IpcCommand> held = primary->takeRequests();
  ASSERT_EQ(held.size(), 1u);
  // The window answers the second client while the first still waits for its answer.
  auto window = std::async(std::launch::async, [&] {
    if (!signal.waitFor(2)) return;
    for (IpcCommand& command : primary->takeRequests()) command.answer->set("{\"fast\":true}");
  });
  auto fast = sendIpcQuery(primary->pipeName(), toolCall(), 20000);
  window.get();
  ASSERT_TRUE(fast) << fast.error();
  EXPECT_EQ(*fast, "{\"fast\":true}");
  EXPECT_EQ(slow.wait_for(0s), std::future_status::timeout);
  held[0].answer->set("{\"slow\":true}");
  auto slowAnswer = slow.get();
  ASSERT_TRUE(slowAnswer) << slowAnswer.error();
  EXPECT_EQ(*slowAnswer, "{\"slow\":true}");
}

TEST_F(InstanceCoordinatorTest, AQueryWithoutAnAnswerTimesOutAndALateAnswerChangesNothing) {
  auto primary = std::make_unique<InstanceCoordinator>(u"Varnek");
  ASSERT_EQ(primary->elect({}, 1000), ElectionResult::Primary);
  primary->setAnswerWait(300ms);
  ASSERT_TRUE(primary->startServer(signal.callback()));
  auto answer = sendIpcQuery(primary->pipeName(), toolCall(), 5000);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), makeError(ErrorKind::TimedOut, "ipc: the primary did not answer in time"));
  auto taken = primary->takeRequests();
  ASSERT_EQ(taken.size(), 1u);
  EXPECT_TRUE(taken[0].answer->isAbandoned());
  taken[0].answer->set("too late");
  std::string text;
  EXPECT_FALSE(taken[0].answer->waitFor(0ms, text));
}

TEST_F(InstanceCoordinatorTest, AQueryPendingWhileTheServerStopsIsToldSo) {
  auto primary = startPrimary();
  auto stopper = std::async(std::launch::async, [&] {
    if (signal.waitFor(1)) primary->stop();
  });
  auto answer = sendIpcQuery(primary->pipeName(), toolCall(), 5000);
  stopper.get();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), makeError(ErrorKind::Cancelled, "ipc: the primary is closing"));
}

// A window that closes keeps its socket until it lets go of the lock: a query waiting then, and every
// request after, is refused as closing at once, never after the client's whole wait (which the long
// answer wait below would be), and nothing more reaches the window.
TEST_F(InstanceCoordinatorTest, AClosingWindowRefusesEveryRequestAtOnce) {
  auto primary = std::make_unique<InstanceCoordinator>(u"Varnek");
  ASSERT_EQ(primary->elect({}, 1000), ElectionResult::Primary);
  primary->setAnswerWait(600s);
  ASSERT_TRUE(primary->startServer(signal.callback()));
  auto closer = std::async(std::launch::async, [&] {
    if (signal.waitFor(1)) primary->refuseRequests();
  });
  auto waiting = sendIpcQuery(primary->pipeName(), toolCall(), 600'000);
  closer.get();
  ASSERT_FALSE(waiting);
  EXPECT_EQ(waiting.error(), makeError(ErrorKind::Cancelled, "ipc: the primary is closing"));

  auto later = sendIpcQuery(primary->pipeName(), toolCall(), 600'000);
  ASSERT_FALSE(later);
  EXPECT_EQ(later.error(), makeError(ErrorKind::Cancelled, "ipc: the primary is closing"));
  auto opened = sendIpcCommand(primary->pipeName(), openFiles(u"/x"), 600'000);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), makeError(ErrorKind::Cancelled, "ipc: the window is closing"));
  EXPECT_EQ(primary->takeRequests().size(), 1u) << "only the query queued before the window closed";
  std::lock_guard lock(signal.mutex);
  EXPECT_EQ(signal.count, 1);
}

TEST_F(InstanceCoordinatorTest, AnEndpointThatTakesNoQueriesSaysSo) {
  auto primary = std::make_unique<InstanceCoordinator>(u"Varnek");
  ASSERT_EQ(primary->elect({}, 1000), ElectionResult::Primary);
  ASSERT_TRUE(primary->startServer([] {}, [](const IpcCommand& c) { return !isIpcQueryKind(c.kind); }));
  auto answer = sendIpcQuery(primary->pipeName(), toolCall(), 5000);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(),
            makeError(ErrorKind::Unsupported, "ipc: the running Varnek does not answer queries"));
  EXPECT_TRUE(primary->takeRequests().empty());
}

TEST_F(InstanceCoordinatorTest, NoServerMeansTimedOutOrNoEndpoint) {
  InstanceCoordinator nobody(u"Varnek");
  auto sent = sendIpcCommand(nobody.pipeName(), openFiles(u"/x"), 0);
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().kind, ErrorKind::TimedOut);
  EXPECT_STREQ(sent.error().context, "ipc: connect");
  auto asked = sendIpcQuery(nobody.pipeName(), toolCall(), 100);
  ASSERT_FALSE(asked);
  EXPECT_EQ(asked.error(), makeError(ErrorKind::NotFound, "ipc: no endpoint"));
}

TEST_F(InstanceCoordinatorTest, AStaleSocketOfACrashedPrimaryIsReplaced) {
  InstanceCoordinator names(u"Varnek");
  {
    const std::string path = utf16ToUtf8(names.pipeName());
    UniqueHandle dead(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    ASSERT_EQ(::bind(dead.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  auto primary = startPrimary();
  auto window = takeAsTheWindow(*primary, 1);
  EXPECT_TRUE(sendIpcCommand(primary->pipeName(), openFiles(u"/x"), 5000));
  window.get();
  primary.reset();
  EXPECT_FALSE(std::filesystem::exists(utf16ToUtf8(names.pipeName())));
}

TEST_F(InstanceCoordinatorTest, ARuntimeFolderOthersCanEnterIsRefused) {
  const std::string folder = runtime().path("Varnek");
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  auto refused = ipcRuntimeFolder();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), makeError(ErrorKind::AccessDenied, "ipc: runtime folder is not private"));
  InstanceCoordinator coordinator(u"Varnek");
  EXPECT_TRUE(coordinator.pipeName().empty());
  EXPECT_FALSE(coordinator.tryAcquire());
  EXPECT_FALSE(coordinator.primaryExists());
  const std::uint64_t before = AppLog::instance().entriesSince(0, std::nullopt, LogLevel::Trace).lastSequence;
  EXPECT_EQ(coordinator.elect({}, 100), ElectionResult::Failed);  // not "another window took it"
  // The window goes on without taking requests, and the log says why.
  const auto logged = AppLog::instance().entriesSince(before, LogCategory::Application, LogLevel::Error);
  ASSERT_EQ(logged.entries.size(), 1u);
  EXPECT_EQ(logged.entries[0].text,
            u"Single-instance pipe disabled: its owner-only access list could not be built (error 0)");
  ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
  EXPECT_TRUE(ipcRuntimeFolder());
  ASSERT_EQ(::rmdir(folder.c_str()), 0);
  ASSERT_EQ(::symlink(runtime().path().c_str(), folder.c_str()), 0);
  EXPECT_FALSE(ipcRuntimeFolder());  // a link is not the folder itself
}

TEST(ObjectNames, LinkedWindowNamesAreOneFileNameComponent) {
  const std::u16string id(32, u'c');
  EXPECT_EQ(sanitizeObjectName(windowInstanceScope(u"Varnek", id)), u"Varnek_w_" + id);
  EXPECT_EQ(sanitizeObjectName(u"a/b..\u00e9-\u4e2d_x y"), u"a_b__\u00e9-\u4e2d_x_y");
  const std::u16string lock = instanceLockPath(u"/run/user/1/Varnek", u"Varnek.w.x");
  EXPECT_EQ(lock,
            u"/run/user/1/Varnek/Varnek_w_x-" + utf8ToUtf16(std::to_string(sys::currentUserId())) + u".lock");
}

}  // namespace
}  // namespace qv
