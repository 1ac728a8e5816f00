#pragma once
// Reads a compressed log or archive member up to a search result and cuts out the result with some
// lines around it, for a read-only window (Open at Match) or for the clipboard (Copy Line, Copy
// Match). It runs in steps, each bounded (at most 8 MiB decoded), so a background task can run it in
// slices, report progress and be cancelled between them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/base/Result.h"
#include "sources/archive/ArchiveKind.h"
#include "sources/archive/ArchiveReader.h"
#include "sources/archive/ArchiveStreamSource.h"
#include "sources/text/TextEncoding.h"

namespace qv {

// A result's bytes in the decoded member; not the documents' ByteRange, whose ends are named otherwise.
struct ExcerptRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

// Copy Line and Copy Match may read this far into a member for their excerpt.
inline constexpr std::uint64_t kCopyExcerptBudget = 134'217'728;

struct MemberExcerptRequest {
  CompressedMemberRef member;  // its identity is the archive's when the search read it
  ExcerptRange range;          // the result's decoded bytes
  bool wholeLines = true;
  std::uint32_t contextLines = 0;
  std::uint64_t budget = 1'048'576;  // most decoded bytes the excerpt may span
};

struct MemberExcerpt {
  std::u16string text;
  std::uint64_t byteStart = 0;  // the decoded bytes the text covers
  std::uint64_t byteEnd = 0;
  std::uint64_t selectionStart = 0;  // the result in the text, in UTF-16 units
  std::uint64_t selectionEnd = 0;
  std::uint64_t decodedTotal = 0;
};

class MemberExcerptReader {
 public:
  static constexpr std::uint64_t kSampleBytes = 8'192;
  static constexpr std::uint64_t kSliceBytes = 8'388'608;
  static constexpr std::uint64_t kMaxLineBytes = 1'048'576;
  static constexpr std::uint32_t kBusyRetryMs = 50;

  MemberExcerptReader(MemberExcerptRequest request, ArchiveCancelFlag cancelFlag);
  ~MemberExcerptReader();

  // One bounded step. True: call again (after retryDelayMs when it is not 0); false: the outcome is
  // final.
  bool step();

  std::uint32_t retryDelayMs() const { return retryDelayMs_; }
  double progress() const { return progress_; }
  // {ShareBusy, "member excerpt: not read yet"} until the reader has finished.
  const Result<MemberExcerpt>& outcome() const { return outcome_; }

 private:
  bool open();
  bool finish(Result<MemberExcerpt> outcome);
  Result<MemberExcerpt> cut();

  MemberExcerptRequest request_;
  ArchiveCancelFlag cancelFlag_;
  std::unique_ptr<ArchiveStreamSource> stream_;
  TextEncoding encoding_;
  std::uint64_t decodedEnd_ = 0;
  std::uint64_t target_ = 0;
  std::uint64_t anchor_ = 0;  // the first byte the cut may read
  bool anchored_ = false;
  std::uint32_t retryDelayMs_ = 0;
  double progress_ = 0.0;
  bool finished_ = false;
  Result<MemberExcerpt> outcome_;
};

// The sentence for a failed excerpt, by the error's kind.
std::u16string excerptErrorText(const Error& error);

}  // namespace qv
