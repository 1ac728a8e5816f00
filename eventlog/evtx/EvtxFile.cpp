#include "eventlog/evtx/EvtxFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "eventlog/channel/EventLogError.h"
#include "eventlog/evtx/EvtxLibrary.h"

namespace qv {
namespace {

constexpr std::uint32_t kNotAnEventLog = 15000;
constexpr char kEvtxFileSignature[8] = {'E', 'l', 'f', 'F', 'i', 'l', 'e', 0};

libevtx_file_t* asFile(void* file) {
  return static_cast<libevtx_file_t*>(file);
}

// Only a file that was opened has records, and opening needs the library.
const EvtxLibrary& evtxCalls() {
  return *evtxLibrary();
}

struct RecordHolder {
  libevtx_record_t* record = nullptr;
  ~RecordHolder() {
    if (record != nullptr) evtxCalls().recordFree(&record, nullptr);
  }
};

void dropError(libevtx_error_t*& error) {
  if (error != nullptr) evtxCalls().errorFree(&error);
}

}  // namespace

EvtxFile::~EvtxFile() {
  if (file_ == nullptr) return;
  libevtx_file_t* file = asFile(file_);
  evtxCalls().fileClose(file, nullptr);
  evtxCalls().fileFree(&file, nullptr);
}

Result<std::unique_ptr<EvtxFile>> EvtxFile::open(const std::string& path) {
  const EvtxLibrary* evtx = evtxLibrary();
  if (evtx == nullptr) return evtxReaderError(kEvtxReaderLibraryCode);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0)
    return eventLogError(errno == EACCES ? kEventAccessDeniedCode : 2, "EvtOpenLog");
  if (!S_ISREG(info.st_mode)) return eventLogError(kNotAnEventLog, "EvtOpenLog");
  // The file's signature, read here: the library's own look at it opens and reads the file through
  // several layers of its own, which costs a small log's query more than its records' framing.
  const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (probe < 0) return eventLogError(errno == EACCES ? kEventAccessDeniedCode : 2, "EvtOpenLog");
  char signature[sizeof kEvtxFileSignature] = {};
  ssize_t got;
  do {
    got = ::pread(probe, signature, sizeof signature, 0);
  } while (got < 0 && errno == EINTR);
  ::close(probe);
  if (got != static_cast<ssize_t>(sizeof signature) ||
      std::memcmp(signature, kEvtxFileSignature, sizeof signature) != 0)
    return eventLogError(kNotAnEventLog, "EvtOpenLog");
  libevtx_error_t* error = nullptr;
  std::unique_ptr<EvtxFile> opened(new EvtxFile);
  libevtx_file_t* file = nullptr;
  if (evtx->fileInitialize(&file, &error) != 1) {
    dropError(error);
    return eventLogError(kNotAnEventLog, "EvtOpenLog");
  }
  opened->file_ = file;
  if (evtx->fileOpen(file, path.c_str(), LIBEVTX_OPEN_READ, &error) != 1) {
    dropError(error);
    evtx->fileFree(&file, nullptr);
    opened->file_ = nullptr;
    return eventLogError(kNotAnEventLog, "EvtOpenLog");
  }
  int count = 0;
  if (evtx->numberOfRecords(file, &count, &error) != 1) {
    dropError(error);
    return eventLogError(kNotAnEventLog, "EvtOpenLog");
  }
  opened->count_ = count > 0 ? static_cast<std::size_t>(count) : 0;
  return opened;
}

std::unique_ptr<EvtxFile> EvtxFile::openPadded(const std::string& path, std::uint64_t paddedSize) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return nullptr;
  // The copy lives in memory only: a file in a temporary folder would put the log's records on this
  // computer's disk (a Forensic Mode session writes nothing there) and stay behind when the reader is
  // killed before it could remove it.
  const int descriptor = ::memfd_create("varnek-evtx", MFD_CLOEXEC);
  if (descriptor < 0) {
    std::fclose(in);
    return nullptr;
  }
  std::vector<unsigned char> buffer(1 << 16);
  std::uint64_t written = 0;
  bool ok = true;
  for (std::size_t got = 0; ok && (got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0;) {
    ok = ::write(descriptor, buffer.data(), got) == static_cast<ssize_t>(got);
    written += got;
  }
  std::fclose(in);
  ok = ok && written <= paddedSize && ::ftruncate(descriptor, static_cast<off_t>(paddedSize)) == 0;
  std::unique_ptr<EvtxFile> evtx;
  if (ok) {
    // The library opens by name and keeps its own handle; the copy goes with the last handle.
    if (auto opened = open("/proc/self/fd/" + std::to_string(descriptor))) evtx = std::move(*opened);
  }
  ::close(descriptor);
  return evtx;
}

std::optional<std::uint64_t> EvtxFile::recordId(std::size_t index) {
  libevtx_error_t* error = nullptr;
  RecordHolder holder;
  if (evtxCalls().recordByIndex(asFile(file_), static_cast<int>(index), &holder.record, &error) != 1) {
    dropError(error);
    return std::nullopt;
  }
  std::uint64_t id = 0;
  if (evtxCalls().recordIdentifier(holder.record, &id, &error) != 1) {
    dropError(error);
    return std::nullopt;
  }
  return id;
}

std::optional<std::uint64_t> EvtxFile::readRecord(std::size_t index, std::u16string& xml) {
  libevtx_error_t* error = nullptr;
  RecordHolder holder;
  if (evtxCalls().recordByIndex(asFile(file_), static_cast<int>(index), &holder.record, &error) != 1) {
    dropError(error);
    return std::nullopt;
  }
  std::uint64_t id = 0;
  if (evtxCalls().recordIdentifier(holder.record, &id, &error) != 1) {
    dropError(error);
    return std::nullopt;
  }
  // The library works out the XML's size by making it once without keeping it, which costs about as
  // much as making it: a record that fits the buffer kept for them is made once. One the buffer cannot
  // hold is refused by the library and made again at its size, and the buffer grows for the next.
  if (!scratch_) {
    scratch_ = std::make_unique<std::uint16_t[]>(kFirstScratchUnits);
    scratchUnits_ = kFirstScratchUnits;
  }
  const std::u16string_view made(reinterpret_cast<const char16_t*>(scratch_.get()), scratchUnits_);
  std::size_t end = std::u16string_view::npos;
  if (evtxCalls().xmlString(holder.record, scratch_.get(), scratchUnits_, &error) == 1)
    end = made.find(u'\0');
  dropError(error);
  if (end != std::u16string_view::npos) {
    xml.assign(made.substr(0, end));
  } else {
    std::size_t size = 0;
    if (evtxCalls().xmlStringSize(holder.record, &size, &error) != 1 || size == 0) {
      dropError(error);
      return std::nullopt;
    }
    xml.resize(size);
    if (evtxCalls().xmlString(holder.record, reinterpret_cast<std::uint16_t*>(xml.data()), size, &error) !=
        1) {
      dropError(error);
      return std::nullopt;
    }
    if (scratchUnits_ < kMostScratchUnits) {
      scratchUnits_ = std::min(kMostScratchUnits, std::max(size, 2 * scratchUnits_));
      scratch_ = std::make_unique<std::uint16_t[]>(scratchUnits_);
    }
  }
  while (!xml.empty() && (xml.back() == 0 || xml.back() == u'\n')) xml.pop_back();
  return id;
}

}  // namespace qv
