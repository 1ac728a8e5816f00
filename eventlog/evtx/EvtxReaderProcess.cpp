/*
 * Reads saved logs through a reader process, or within this process when so set, behind the same
 * calls. Opening a log takes an idle reader or starts a new one, and releasing it keeps the
 * process for another log if it is still fit. Requests go out through send and answers come in
 * through receive; the first failure there ends the process and stays in failed_, so later
 * requests get the same error without touching the socket. The settings and the idle readers are
 * shared by all threads, each group behind its own mutex.
 */
#include "eventlog/evtx/EvtxReaderProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "core/system/PrivateProgram.h"
#include "eventlog/channel/EventLogError.h"
#include "eventlog/evtx/EvtxLibrary.h"
#include "eventlog/evtx/EvtxReaderLimits.h"

extern char** environ;

namespace qv {
namespace {

// Asked for on both ends; the kernel may grant less, and nothing in the framing depends on the
// size.
constexpr int kSocketBufferBytes = 1 << 20;
constexpr const char* kEvtxReaderProgram = "varnek-evtx-reader";
// The code, the count and the padded flag: 4 + 8 + 1 bytes.
constexpr std::uint32_t kOpenedBytes = 13;
constexpr std::size_t kMostIdleReaders = 2;
// A reader is renewed now and then: the library leaks a little on some damaged logs.
constexpr std::uint32_t kMostLogsPerReader = 256;

// Guards the path and the in-process switch together, so that open copies both under one lock.
std::mutex& executableMutex() {
  static std::mutex mutex;
  return mutex;
}

std::string& executablePath() {
  static std::string path;
  return path;
}

bool& readInProcess() {
  static bool inProcess = false;
  return inProcess;
}

std::mutex& idleMutex() {
  static std::mutex mutex;
  return mutex;
}

// The reader starts with default signal handling and nothing blocked, whatever the calling thread has:
// an inherited ignored or blocked SIGXCPU would void its processor-time limit.
struct SpawnAttributes {
  posix_spawnattr_t attributes{};
  posix_spawn_file_actions_t actions{};
  SpawnAttributes(int childSocket) {
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // Without these flags the mask and the default set given above would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The pair is close-on-exec; the duplicate is not, so this descriptor outlives the exec.
    posix_spawn_file_actions_adddup2(&actions, childSocket, kEvtxReaderSocket);
    // The actions run in the order added, so this must follow the dup2, whose source it may close.
    // Standard error, descriptor 2, stays as inherited.
    posix_spawn_file_actions_addclosefrom_np(&actions, kEvtxReaderSocket + 1);
  }
  ~SpawnAttributes() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
};

Result<pid_t> spawnReader(const std::string& executable, int childSocket) {
  std::string role(kEvtxReaderRole);
  std::string program = executable;
  char* argv[] = {program.data(), role.data(), nullptr};
  // envp points into these strings, so they must stay alive and unchanged until the spawn returns.
  std::vector<std::string> environment = evtxReaderEnvironment(environ);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  SpawnAttributes spawn(childSocket);
  pid_t pid = -1;
  if (::posix_spawn(&pid, executable.c_str(), &spawn.actions, &spawn.attributes, argv, envp.data()) != 0)
    return evtxReaderError(kEvtxReaderStartCode);
  return pid;
}

// Turns a wait status into an error code. SIGXCPU means the processor time ran out; another
// signal, say 11, gives kEvtxReaderSignalBase + 11. Exit 3 and exit 5 have codes of their own,
// while exit 4 gives kEvtxReaderExitBase + 4.
std::uint32_t endCode(int status) {
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    if (signal == SIGXCPU) return kEvtxReaderCpuCode;
    return kEvtxReaderSignalBase + static_cast<std::uint32_t>(signal);
  }
  const int exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
  if (exitCode == kEvtxReaderOutOfMemoryExit) return kEvtxReaderMemoryCode;
  if (exitCode == kEvtxReaderNoLibraryExit) return kEvtxReaderLibraryCode;
  return kEvtxReaderExitBase + static_cast<std::uint32_t>(exitCode);
}

}  // namespace

void setEvtxReaderExecutable(std::string path) {
  std::lock_guard lock(executableMutex());
  executablePath() = std::move(path);
}

void setEvtxReaderInProcess(bool inProcess) {
  std::lock_guard lock(executableMutex());
  readInProcess() = inProcess;
}

std::string evtxReaderExecutable() {
  std::lock_guard lock(executableMutex());
  return executablePath();
}

std::string evtxReaderBeside(const std::string& programPath) {
  // Where no separate reader program is found, the given program itself serves; the role argument
  // passed at the spawn tells it what to do.
  return sys::privateProgramBeside(programPath, kEvtxReaderProgram).value_or(programPath);
}

EvtxReaderProcess::~EvtxReaderProcess() {
  endReader();
}

// May run after fail, or for a log read in this process: socket_ and pid_ are -1 then and nothing
// happens.
void EvtxReaderProcess::endReader() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  if (pid_ > 0) {
    // The reader keeps nothing worth a clean end, and one stuck in the library never reads the close.
    ::kill(pid_, SIGKILL);
    // Collects the status, without which the ended process would stay a zombie.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
}

Result<std::unique_ptr<EvtxReaderProcess>> EvtxReaderProcess::start(const std::string& executable) {
  int sockets[2] = {-1, -1};
  // Close-on-exec keeps this end out of other programs started meanwhile; a copy there would hide
  // our close from the reader.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
    return evtxReaderError(kEvtxReaderStartCode);
  for (const int socket : sockets) {
    (void)::setsockopt(socket, SOL_SOCKET, SO_SNDBUF, &kSocketBufferBytes, sizeof(kSocketBufferBytes));
    (void)::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &kSocketBufferBytes, sizeof(kSocketBufferBytes));
  }
  // The child's end is closed here right after the spawn, whether it worked or not: while a copy
  // stayed open, the reader's end would never show as a closed socket.
  const auto pid = spawnReader(executable, sockets[1]);
  ::close(sockets[1]);
  if (!pid) {
    ::close(sockets[0]);
    return pid.error();
  }
  return std::unique_ptr<EvtxReaderProcess>(new EvtxReaderProcess(*pid, sockets[0], executable));
}

Result<std::unique_ptr<EvtxReaderProcess>> EvtxReaderProcess::open(const std::string& path,
                                                                   std::uint64_t paddedSize) {
  bool inProcess = false;
  std::string executable;
  {
    // Copied out so that the lock is not held while a process starts and a log opens.
    std::lock_guard lock(executableMutex());
    inProcess = readInProcess();
    executable = executablePath();
  }
  if (inProcess) return openHere(path, paddedSize);
  if (executable.empty()) return evtxReaderError(kEvtxReaderStartCode);
  // Only a failed reader is replaced below, and only once: a log that ends an idle reader is tried
  // again in a new one, whose failure is then returned. A log the idle reader merely refused is
  // not sent again.
  std::unique_ptr<EvtxReaderProcess> reader = takeIdle(executable);
  // An idle reader may have been ended from outside while it waited: the log then gets a new one.
  if (reader != nullptr && !reader->openLog(path, paddedSize) && reader->failed_) reader.reset();
  if (reader == nullptr) {
    auto started = start(executable);
    if (!started) return started.error();
    reader = std::move(*started);
    (void)reader->openLog(path, paddedSize);  // its outcome is read below
  }
  if (reader->failed_) return *reader->failed_;
  if (reader->openRefusal_) {
    // The log's own refusal leaves the reader sound.
    const Error refusal = *reader->openRefusal_;
    release(std::move(reader));
    return refusal;
  }
  return reader;
}

// To be used with idleMutex held. Readers still in the list at a normal process exit are ended by
// their destructors.
std::vector<std::unique_ptr<EvtxReaderProcess>>& EvtxReaderProcess::idleReaders() {
  static std::vector<std::unique_ptr<EvtxReaderProcess>> readers;
  return readers;
}

std::unique_ptr<EvtxReaderProcess> EvtxReaderProcess::takeIdle(const std::string& executable) {
  std::lock_guard lock(idleMutex());
  auto& idle = idleReaders();
  for (auto it = idle.begin(); it != idle.end(); ++it) {
    if ((*it)->executable_ != executable) continue;
    // Moved out before the erase, which would otherwise destroy the reader and kill its process.
    std::unique_ptr<EvtxReaderProcess> reader = std::move(*it);
    idle.erase(it);
    return reader;
  }
  return nullptr;
}

Result<std::unique_ptr<EvtxReaderProcess>> EvtxReaderProcess::openHere(const std::string& path,
                                                                       std::uint64_t paddedSize) {
  // As a reader process that could not load it ends.
  if (evtxLibrary() == nullptr) return evtxReaderError(kEvtxReaderLibraryCode);
  // There is no process and no socket; here_ being set is what sends the later reads down the
  // local path.
  std::unique_ptr<EvtxReaderProcess> reader(new EvtxReaderProcess(-1, -1, std::string()));
  reader->here_ = std::make_unique<EvtxLogReader>();
  if (const std::uint32_t code = reader->here_->open(path, paddedSize); code != 0)
    return eventLogError(code, "EvtOpenLog");
  reader->opens_ = 1;
  reader->count_ = reader->here_->recordCount();
  reader->paddedRead_ = reader->here_->readPaddedCopy();
  return reader;
}

// Takes the reader over in any case: one that is not kept is ended by its destructor. A kept one
// still holds its last log open until the next Open, and one that has opened 256 logs is not kept.
void EvtxReaderProcess::release(std::unique_ptr<EvtxReaderProcess> reader) {
  // A log read in this process holds no reader worth keeping.
  if (reader == nullptr || reader->here_ || reader->failed_ || reader->opens_ >= kMostLogsPerReader) return;
  std::unique_ptr<EvtxReaderProcess> ended;  // ended outside the lock: ending waits for the process
  // Declared after `ended`, so it is destroyed first and the mutex is free before the wait.
  std::lock_guard lock(idleMutex());
  if (idleReaders().size() < kMostIdleReaders)
    idleReaders().push_back(std::move(reader));
  else
    ended = std::move(reader);
}

// Clears what the reader's previous log left, so that a refusal or failure cannot show the old
// count.
Status EvtxReaderProcess::openLog(const std::string& path, std::uint64_t paddedSize) {
  ++opens_;
  count_ = 0;
  paddedRead_ = false;
  openRefusal_.reset();
  EvtxFrameWriter request;
  request.begin(EvtxFrame::Open);
  request.put(paddedSize);
  // The request limit of 65,536 bytes less 8 for the padded size leaves 65,528 for the path; a
  // longer one is cut there.
  request.putBytes(path.data(),
                   std::min<std::size_t>(path.size(), kEvtxMaxRequestBytes - sizeof(paddedSize)));
  request.end();
  if (auto sent = send(request.bytes()); !sent) return sent;
  if (auto got = receive(EvtxFrame::Opened, kOpenedBytes); !got) return got;
  EvtxPayloadReader answer(stream_.payload());
  const auto code = answer.get<std::uint32_t>();
  const auto count = answer.get<std::uint64_t>();
  const auto padded = answer.get<std::uint8_t>();
  // The limit given to receive is only an upper one, so a payload that is too short is caught here
  // by its missing fields.
  if (!code || !count || !padded || *count > INT32_MAX) return fail(kEvtxReaderMalformedCode);
  if (*code != 0) {
    // Kept apart from failed_: the refusal concerns this log, and the reader can go on to another.
    openRefusal_ = eventLogError(*code, "EvtOpenLog");
    return *openRefusal_;
  }
  count_ = static_cast<std::size_t>(*count);
  paddedRead_ = paddedSize != 0 && *padded != 0;
  return {};
}

Status EvtxReaderProcess::recordIds(std::vector<std::optional<std::uint64_t>>& ids) {
  if (here_) {
    here_->recordIds(ids);
    return {};
  }
  ids.clear();
  EvtxFrameWriter request;
  request.begin(EvtxFrame::Ids);
  request.end();
  if (auto sent = send(request.bytes()); !sent) return sent;
  ids.reserve(count_);
  for (;;) {
    // Either IdBatch or IdsEnd may come, so no type is named; the largest batch takes 4 + 4,096 *
    // 9 = 36,868 bytes.
    if (auto got = receive(std::nullopt, 4 + kEvtxMaxIdBatch * kEvtxIdEntryBytes); !got) return got;
    if (stream_.head().type == EvtxFrame::IdsEnd && stream_.head().length == 0) break;
    if (stream_.head().type != EvtxFrame::IdBatch) return fail(kEvtxReaderMalformedCode);
    EvtxPayloadReader batch(stream_.payload());
    const auto first = batch.get<std::uint32_t>();
    const std::size_t entries = batch.rest().size() / kEvtxIdEntryBytes;
    // Batches must join without gap or overlap: after 4,096 identifiers the next one has to start
    // at 4,096. The count from the open bounds how far ids can grow.
    if (!first || *first != ids.size() || batch.rest().size() % kEvtxIdEntryBytes != 0 ||
        ids.size() + entries > count_)
      return fail(kEvtxReaderMalformedCode);
    for (std::size_t i = 0; i < entries; ++i) {
      // These reads cannot fail, as entries was worked out from the bytes present.
      const auto read = batch.get<std::uint8_t>();
      const auto id = batch.get<std::uint64_t>();
      ids.push_back(*read != 0 ? std::optional<std::uint64_t>(*id) : std::nullopt);
    }
  }
  // An IdsEnd that comes early would leave records without an entry.
  if (ids.size() != count_) return fail(kEvtxReaderMalformedCode);
  return {};
}

// Fills records in the order of indices. After an error only the entries answered so far hold new
// data.
Status EvtxReaderProcess::readRecords(std::span<const std::uint32_t> indices,
                                      std::vector<EvtxRecordXml>& records) {
  records.resize(indices.size());
  if (indices.empty()) return {};
  // Refused before anything is sent, since the reader would end itself over such a request.
  if (indices.size() > kEvtxMaxRecordsAsked)
    return makeError(ErrorKind::InvalidArgument, "EvtxReader::readRecords");
  if (here_) {
    for (std::size_t i = 0; i < indices.size(); ++i) {
      records[i].id = here_->readRecord(indices[i], records[i].xml);
      // A record past the size limit leaves its text behind; cleared, it looks the same as an
      // unreadable one from a reader process.
      if (!records[i].id) records[i].xml.clear();
    }
    return {};
  }
  EvtxFrameWriter request;
  request.begin(EvtxFrame::Records);
  request.put(static_cast<std::uint32_t>(indices.size()));
  for (const std::uint32_t index : indices) request.put(index);
  request.end();
  if (auto sent = send(request.bytes()); !sent) return sent;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // One frame is taken per index, so a completed call leaves no answer behind for the next
    // request to stumble on.
    if (auto got = receive(EvtxFrame::Record, kEvtxMaxReplyBytes); !got) return got;
    EvtxPayloadReader answer(stream_.payload());
    const auto index = answer.get<std::uint32_t>();
    const auto read = answer.get<std::uint8_t>();
    const auto id = answer.get<std::uint64_t>();
    const std::string_view xml = answer.rest();
    if (!index || !read || *index != indices[i] || xml.size() % sizeof(char16_t) != 0 ||
        (*read == 0 && !xml.empty()))
      return fail(kEvtxReaderMalformedCode);
    EvtxRecordXml& record = records[i];
    record.id = *read != 0 ? std::optional<std::uint64_t>(*id) : std::nullopt;
    record.xml.resize(xml.size() / sizeof(char16_t));
    // Copied bytewise because the text starts 13 bytes into the payload and need not be aligned
    // for char16_t, and because the next read invalidates the payload.
    std::memcpy(record.xml.data(), xml.data(), xml.size());
  }
  return {};
}

Status EvtxReaderProcess::send(const std::string& bytes) {
  if (failed_) return *failed_;
  // No code is given, so that fail takes the reason from the way the process ended.
  if (!stream_.writeAll(bytes)) return fail(std::nullopt);
  return {};
}

Status EvtxReaderProcess::receive(std::optional<EvtxFrame> type, std::uint32_t maxLength) {
  if (failed_) return *failed_;
  // The wait starts anew for each frame, so an answer of many batches may take longer in all.
  switch (stream_.readFrame(maxLength, kEvtxReaderAnswerMs)) {
    case EvtxStreamResult::Frame:
      if (!type || stream_.head().type == *type) return {};
      return fail(kEvtxReaderMalformedCode);
    case EvtxStreamResult::Closed:
      return fail(std::nullopt);
    case EvtxStreamResult::TimedOut:
      return fail(kEvtxReaderSilentCode);
    case EvtxStreamResult::Malformed:
      return fail(kEvtxReaderMalformedCode);
  }
  return fail(kEvtxReaderMalformedCode);
}

// Ends the reader and records why. An empty `code` means the connection broke, and the exit status
// supplies the reason: a reader stopped by SIGXCPU gives kEvtxReaderCpuCode.
Error EvtxReaderProcess::fail(std::optional<std::uint32_t> code) {
  // Closed before the wait below, so that a reader still waiting for a request sees the close and
  // ends.
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  if (pid_ > 0) {
    // A reader that closed its end has ended or is ending: its status says how. One that broke the
    // protocol or went silent is killed first.
    if (code) ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (!code) code = endCode(status);
  }
  // The fallback serves only when there is neither a code nor a process to ask.
  failed_ = evtxReaderError(code.value_or(kEvtxReaderMalformedCode));
  return *failed_;
}

}  // namespace qv
