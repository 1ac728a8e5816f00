// The records before a place walked back in one pass, over arbitrary bytes in each encoding and format
// kind that frames records differently: the texts are those recordBefore gives step by step.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzBufferSource.h"
#include "documents/records/RecordFraming.h"
#include "formats/profile/FormatContext.h"
#include "sources/lines/BlockCache.h"
#include "sources/lines/LineScanner.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

const qv::TextEncoding kEncodings[] = {
    {qv::EncodingKind::Utf8, 0, false},
    {qv::EncodingKind::Utf16Le, 0, false},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || size > 8192) return 0;
  // The first bytes choose the encoding, the format, the line length, the counts and the budget.
  const qv::TextEncoding& encoding = kEncodings[data[0] % 2];
  const qv::FormatKind kind = data[0] & 2 ? qv::kFormatAppLog : qv::kFormatText;
  const std::uint64_t maxLine = 16 + data[1] % 48;
  const std::size_t maxRecords = 1 + data[2] % 16;
  const std::uint64_t maxUnits = 1 + std::uint64_t{data[2]} * 8;
  const std::uint64_t budget = data[1] & 0x80 ? 24 : 1 << 20;
  data += 3;
  size -= 3;
  FuzzBufferSource source(data, size);
  const qv::FormatContext format = qv::makeFormatContext(kind, u"", {});
  qv::BlockCache walkedCache(&source, 32, 2);
  qv::LineScanner walked(walkedCache, maxLine);
  walked.reset(encoding, size);
  qv::BlockCache steppedCache(&source, 32, 3);
  qv::LineScanner stepped(steppedCache, maxLine);
  stepped.reset(encoding, size);
  std::vector<std::uint8_t> walkedScratch;
  std::vector<std::uint8_t> steppedScratch;
  // From each line start, as a kept range would begin.
  for (std::uint64_t end = walked.dataStart(); end <= walked.dataEnd();) {
    const auto texts =
        qv::recordTextsBefore(walked, format, end, maxRecords, maxUnits, budget, walkedScratch);
    std::vector<std::u16string> expected;
    std::uint64_t units = 0;
    for (std::uint64_t at = end;
         at > stepped.dataStart() && expected.size() < maxRecords && units < maxUnits;) {
      auto record = qv::recordBefore(stepped, format, at, budget, steppedScratch);
      if (!record || record->start >= at) break;
      units += record->text.size();
      at = record->start;
      expected.push_back(std::move(record->text));
    }
    check(texts == expected);
    if (end >= walked.dataEnd()) break;
    end = walked.lineAt(end).value().nextStart;
  }
  return 0;
}
