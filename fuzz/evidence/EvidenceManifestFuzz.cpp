// Reads arbitrary bytes as an evidence package's manifest.json and checks what must hold of every answer:
// a refusal carries one sentence, and a manifest read has ranges that end after they start, whose changed
// spans lie in order inside them, and it reads back as the same ranges once written again.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text/utf/Utf.h"
#include "evidence/package/EvidenceManifestText.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool sameSpans(const qv::ManifestRange& a, const qv::ManifestRange& b) {
  if (a.changed.size() != b.changed.size()) return false;
  for (std::size_t i = 0; i < a.changed.size(); ++i) {
    const qv::ManifestSpan& x = a.changed[i];
    const qv::ManifestSpan& y = b.changed[i];
    if (x.sourceStart != y.sourceStart || x.sourceEnd != y.sourceEnd ||
        x.artifactOffset != y.artifactOffset || x.artifactLength != y.artifactLength)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = qv::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  auto manifest = qv::parseEvidenceManifest(text);
  if (!manifest) {
    require(!manifest.problem().empty());
    return 0;
  }
  for (const qv::ManifestSource& source : manifest->sources) {
    for (const qv::ManifestRange& range : source.ranges) {
      require(range.sourceEnd >= range.sourceStart);
      require(range.changed.size() <= qv::kMaxChangedSpans);
      std::uint64_t sourceFrom = range.sourceStart;
      std::uint64_t storedFrom = range.artifactOffset;
      for (const qv::ManifestSpan& span : range.changed) {
        require(span.sourceStart >= sourceFrom && span.sourceEnd >= span.sourceStart);
        require(span.sourceEnd <= range.sourceEnd && span.artifactOffset >= storedFrom);
        sourceFrom = span.sourceEnd;
        storedFrom = span.artifactOffset + span.artifactLength;
      }
    }
  }
  auto again = qv::parseEvidenceManifest(qv::writeEvidenceManifest(*manifest));
  require(static_cast<bool>(again));
  require(again->sources.size() == manifest->sources.size());
  for (std::size_t s = 0; s < manifest->sources.size(); ++s) {
    const auto& before = manifest->sources[s].ranges;
    const auto& after = again->sources[s].ranges;
    require(before.size() == after.size());
    for (std::size_t r = 0; r < before.size(); ++r) {
      require(before[r].sourceStart == after[r].sourceStart && before[r].sourceEnd == after[r].sourceEnd);
      require(before[r].artifactOffset == after[r].artifactOffset);
      require(sameSpans(before[r], after[r]));
    }
  }
  return 0;
}
