#pragma once
// One saved log read by a reader process of its own (EvtxReaderChild): the program's side of the socket
// (or, for the command-line front, the log read in this process).
// The reader's answers are outside input and checked as such; a reader that dies, goes past its limits or
// stops answering becomes this log's error, and every later call returns it.

#include <sys/types.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/base/Result.h"
#include "eventlog/evtx/EvtxFrameStream.h"
#include "eventlog/evtx/EvtxLogReader.h"

namespace qv {

// The executable started in the reader role: the program sets its own path at start; tests and
// benchmarks set the built program's.
void setEvtxReaderExecutable(std::string path);
std::string evtxReaderExecutable();
// The reader executable that comes with the program at `programPath`: beside it in a build tree, in
// ../libexec/varnek when installed; the program itself (which has the reader role too) when neither is
// there.
std::string evtxReaderBeside(const std::string& programPath);
// Logs read by libevtx in this process instead of a reader process of their own. Only for the
// command-line front, for which starting a reader costs more than reading a small log, and which guards
// the read itself: the reader's limits, and a fault or a limit reached hands the command over to the full
// program, whose reader process reads the log again and says what went wrong.
void setEvtxReaderInProcess(bool inProcess);

struct EvtxRecordXml {
  std::optional<std::uint64_t> id;  // nothing when the library could not read the record
  std::u16string xml;
};

class EvtxReaderProcess {
 public:
  EvtxReaderProcess(const EvtxReaderProcess&) = delete;
  EvtxReaderProcess& operator=(const EvtxReaderProcess&) = delete;
  ~EvtxReaderProcess();

  // A reader on `path`, an idle one of the same executable or a new one; `paddedSize` as
  // EvtxFile::openPadded, 0 for none. The log's own refusal has context "EvtOpenLog" (see EvtxFile::open).
  static Result<std::unique_ptr<EvtxReaderProcess>> open(const std::string& path, std::uint64_t paddedSize);
  // Keeps a sound reader for the next log (starting one costs far more than reading a small log); ends
  // it when enough are kept or it has read its share of logs.
  static void release(std::unique_ptr<EvtxReaderProcess> reader);

  std::size_t recordCount() const { return count_; }
  bool readPaddedCopy() const { return paddedRead_; }

  // Every record's identifier by index.
  Status recordIds(std::vector<std::optional<std::uint64_t>>& ids);
  // The records at `indices`, in that order, into `records` (resized to match).
  Status readRecords(std::span<const std::uint32_t> indices, std::vector<EvtxRecordXml>& records);

 private:
  EvtxReaderProcess(pid_t pid, int socket, std::string executable)
      : pid_(pid), socket_(socket), stream_(socket), executable_(std::move(executable)) {}

  static Result<std::unique_ptr<EvtxReaderProcess>> start(const std::string& executable);
  static Result<std::unique_ptr<EvtxReaderProcess>> openHere(const std::string& path,
                                                             std::uint64_t paddedSize);
  static std::unique_ptr<EvtxReaderProcess> takeIdle(const std::string& executable);
  static std::vector<std::unique_ptr<EvtxReaderProcess>>& idleReaders();
  Status openLog(const std::string& path, std::uint64_t paddedSize);

  // The next frame, which must be of `type` when one is given; on any failure the reader is ended and
  // its error kept.
  Status receive(std::optional<EvtxFrame> type, std::uint32_t maxLength);
  Status send(const std::string& bytes);
  // Ends the reader and keeps its error: `code`, or else what its end status tells.
  Error fail(std::optional<std::uint32_t> code);
  void endReader();

  pid_t pid_ = -1;
  int socket_ = -1;
  EvtxFrameStream stream_;
  std::string executable_;
  std::uint32_t opens_ = 0;
  std::size_t count_ = 0;
  bool paddedRead_ = false;
  std::optional<Error> failed_;
  std::optional<Error> openRefusal_;     // the last log's own refusal; the reader stays sound
  std::unique_ptr<EvtxLogReader> here_;  // the log read in this process: no reader process
};

}  // namespace qv
