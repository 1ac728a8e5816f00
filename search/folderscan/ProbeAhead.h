#pragma once
// Opens and probes the next queued files of a folder scan on helper threads, so that the scan finds
// them ready when it takes them. The scan still takes every file itself, one at a time and in queue
// order, and decides everything about it (ledger, counters, problems) then: a probe made ahead only
// saves the wait for its reads and its format detection. Nothing is shared but this object's state.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/base/Result.h"
#include "formats/probe/SourceProbe.h"
#include "sources/file/FileSource.h"

namespace qv::scan {

class ProbeAhead {
 public:
  // An opened file and its probe, or the error of whichever came first. A file the probe read whole
  // keeps its bytes in `sample`, for its scan (scanSource).
  struct Probed {
    Result<std::unique_ptr<FileSource>> source = makeError(ErrorKind::Cancelled, "ProbeAhead");
    Result<SourceProbe> probe = makeError(ErrorKind::Cancelled, "ProbeAhead");
    SourceSample sample;
  };

  // Opens and probes `path` as a folder scan takes a file.
  static Probed probeFile(const std::u16string& path, const ProbeOptions& options);
  // What a scan of a probed file reads: the bytes the probe read whole, else the file itself (`source`,
  // the probed file's, which it borrows or takes).
  static std::unique_ptr<ByteSource> scanSource(SourceSample sample, ByteSource& source);
  static std::unique_ptr<ByteSource> scanSource(SourceSample sample, std::unique_ptr<FileSource> source);

  // `depth` bounds the files probed and not yet taken, so that open descriptors and samples stay few.
  ProbeAhead(ProbeOptions options, std::size_t threads, std::size_t depth);
  ~ProbeAhead();  // abandons what was not taken and joins the threads
  ProbeAhead(const ProbeAhead&) = delete;
  ProbeAhead& operator=(const ProbeAhead&) = delete;

  // False when `depth` files are outstanding already. Paths must be asked for in the order they will
  // be taken.
  bool request(const std::u16string& path);
  bool full() const;
  // The probe of `path` when it was asked for, waiting for it; the requests before it are dropped.
  // None when `path` was never asked for.
  std::optional<Probed> take(const std::u16string& path);

 private:
  struct Slot {
    std::u16string path;
    bool started = false;
    bool done = false;
    Probed result;
    std::exception_ptr failure;  // thrown by the probe; rethrown where the file is taken
  };

  void work();

  const ProbeOptions options_;
  const std::size_t depth_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;      // a request came, or the end
  std::condition_variable finished_;  // a probe finished
  std::deque<std::shared_ptr<Slot>> slots_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace qv::scan
