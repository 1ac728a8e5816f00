// The archive reader on arbitrary bytes: the first byte picks the kind (and so the file's suffix), the
// rest is the file. Containers are listed and their first listed member read to its end; streams are
// read to their end. Every outcome must be a value or an error, never a crash, hang or runaway memory;
// a failure is always one of the archive failure kinds and a kept failure answers every later read.
// A .tar.gz is listed also by the archive library with its own gzip filter, which our gzip decoder
// stands in for: where the filter fails ours fails, and where ours lists the whole archive the filter
// does too. Ours may fail alone only as damaged (it checks each member's CRC-32 and length, the filter
// does not) or as not the compression its name says.

#include <archive.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzInputFile.h"
#include "core/text/utf/Utf.h"
#include "sources/archive/ArchiveEntryListing.h"
#include "sources/archive/ArchiveStreamSource.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

constexpr std::array<const char*, 15> kSuffixes{"",         ".gz",  ".zst",    ".zip",     ".tar.gz",
                                                ".tar.zst", ".tar", ".rar",    ".7z",      ".xz",
                                                ".bz2",     ".lz4", ".tar.xz", ".tar.bz2", ".tar.lz4"};

qv::ArchiveLimits fuzzLimits() {
  qv::ArchiveLimits limits;
  limits.maxEntrySize = 64ull << 20;  // keeps each input quick; the ratio and header limits stay
  limits.maxHeaders = 10'000;
  return limits;
}

// The library's own pass over the headers of a .tar.gz, as many as the listing reads.
bool libraryFilterLists(const std::string& path) {
  archive* library = archive_read_new();
  archive_read_support_format_tar(library);
  archive_read_support_filter_gzip(library);
  bool ok = archive_read_open_filename(library, path.c_str(), 1 << 18) == ARCHIVE_OK;
  archive_entry* entry = nullptr;
  for (std::uint64_t headers = 0; ok && headers <= fuzzLimits().maxHeaders; ++headers) {
    const int result = archive_read_next_header(library, &entry);
    if (result == ARCHIVE_EOF) break;
    ok = result >= ARCHIVE_WARN;
  }
  archive_read_free(library);
  return ok;
}

void readToEnd(const std::u16string& path, std::u16string entry) {
  qv::ArchiveReadOptions options;
  options.entry = std::move(entry);
  options.limits = fuzzLimits();
  qv::ArchiveFailure failure = qv::ArchiveFailure::None;
  auto source = qv::ArchiveStreamSource::open(path, options, &failure);
  if (!source) {
    check(failure != qv::ArchiveFailure::None);
    check(source.error().kind == qv::archiveFailureErrorKind(failure) ||
          source.error().kind == qv::ErrorKind::InvalidArgument);
    return;
  }
  std::vector<std::uint8_t> buffer(1 << 16);
  std::uint64_t offset = 0;
  for (;;) {
    auto got = (*source)->readAt(offset, buffer);
    if (!got) {
      check((*source)->failure() != qv::ArchiveFailure::None);
      check(!(*source)->readAt(0, buffer));  // the failure is kept
      return;
    }
    if (*got == 0) break;
    offset += *got;
  }
  check(offset <= fuzzLimits().maxEntrySize);
  // A jump back re-decodes the same bytes.
  if (offset > 0) {
    std::uint8_t first = 0;
    auto again = (*source)->readAt(0, std::span(&first, 1));
    check(!again || *again == 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  int kind = 1 + data[0] % 14;
  const FuzzInputFile input("input" + std::string(kSuffixes[static_cast<std::size_t>(kind)]), data + 1,
                            size - 1);
  check(!input.path().empty());
  std::u16string path = qv::utf8ToUtf16(input.path());
  if (qv::isContainerKind(static_cast<qv::ArchiveKind>(kind))) {
    qv::ArchiveFailure failure = qv::ArchiveFailure::None;
    auto listing = qv::listArchiveEntries(path, u"", 0, 4, fuzzLimits(), {}, &failure);
    if (static_cast<qv::ArchiveKind>(kind) == qv::ArchiveKind::TarGz) {
      const bool filterLists = libraryFilterLists(input.path());
      if (!filterLists) check(!listing);
      if (listing && !listing->truncated) check(filterLists);
      if (!listing && filterLists) {
        check(failure == qv::ArchiveFailure::Damaged || failure == qv::ArchiveFailure::Unsupported);
      }
    }
    if (!listing) return 0;
    check(listing->entries.size() <= 4);
    check(listing->matched >= listing->entries.size());
    if (!listing->entries.empty()) readToEnd(path, listing->entries.front().name);
  } else {
    readToEnd(path, {});
  }
  return 0;
}
