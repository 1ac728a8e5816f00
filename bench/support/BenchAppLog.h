#pragma once
// The large application log a benchmark reads, named by VARNEK_BENCH_LOG: its path, size and the
// application-log format context of its first 64 KiB.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/text/utf/Utf.h"
#include "formats/profile/FormatContext.h"
#include "sources/file/FileSource.h"

namespace qv::bench {

struct BenchAppLog {
  std::string path;
  std::uint64_t size = 0;
  std::shared_ptr<const FormatContext> format;
  std::string error;  // why there is no log; empty when there is one
};

inline BenchAppLog openBenchAppLog() {
  BenchAppLog log;
  const char* path = std::getenv("VARNEK_BENCH_LOG");
  if (path == nullptr) {
    log.error = "set VARNEK_BENCH_LOG to a large app log";
    return log;
  }
  log.path = path;
  auto source = FileSource::open(utf8ToUtf16(log.path));
  if (!source) {
    log.error = "cannot open VARNEK_BENCH_LOG";
    return log;
  }
  log.size = (*source)->size().value();
  std::vector<std::uint8_t> head(64 * 1024);
  head.resize((*source)->readAt(0, head).value());
  log.format = makeSharedFormatContext(makeFormatContext(
      kFormatAppLog, utf8ToUtf16({reinterpret_cast<const char*>(head.data()), head.size()}), {}));
  return log;
}

}  // namespace qv::bench
