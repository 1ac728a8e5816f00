// Content detection on arbitrary samples: no crash, no hang, and a result that keeps its promises (a
// known kind, scores within 0..100, the winner first, the sample counts as given, the choice alone the
// same).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/detection/ContentDetection.h"
#include "formats/profile/FormatContext.h"
#include "formats/record/MultiLineRecord.h"
#include "formats/record/ParsedRecord.h"

namespace {

constexpr std::u16string_view kPaths[] = {u"a.log", u"u_ex240101.log",   u"a.csv", u"a.json", u"a.yaml",
                                          u".env",  u"nginx/access.log", u"a.html"};

void check(std::u16string_view path, std::u16string_view head, std::u16string_view tail) {
  qv::ContentDetection detection = qv::detectFormatByContent(path, head, tail);
  if (detection.kind >= qv::kBuiltinFormatCount || detection.candidates.empty()) std::abort();
  if (detection.sampledChars != head.size() + tail.size() || detection.sampledLines > 60) std::abort();
  const qv::DetectionCandidate& first = detection.candidates.front();
  if (first.kind != detection.kind || first.score != detection.score) std::abort();
  if (detection.kind != qv::kFormatText && (first.rejected || detection.score < qv::kMinWinningScore))
    std::abort();
  for (const auto& c : detection.candidates) {
    if (c.score < 0 || c.score > 100 || c.reasons.empty()) std::abort();
  }
  // The choice alone, which leaves out the steps that cannot win, chooses as every step does.
  const qv::ContentDetection chosen =
      qv::detectFormatByContent(path, head, tail, qv::DetectionDepth::choiceOnly);
  if (chosen.kind != detection.kind || chosen.score != detection.score) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::u16string_view path = kPaths[data[0] % std::size(kPaths)];
  // Most interesting inputs are ASCII: read the bytes one per unit, and also as UTF-16.
  std::u16string ascii(data + 1, data + size);
  std::u16string wide((size - 1) / 2, u'\0');
  for (std::size_t i = 0; i < wide.size(); ++i) {
    wide[i] = static_cast<char16_t>(data[1 + 2 * i] | (data[2 + 2 * i] << 8));
  }
  for (const std::u16string& text : {ascii, wide}) {
    std::size_t cut = text.size() / 2;
    check(path, text, {});
    check(path, std::u16string_view(text).substr(0, cut), std::u16string_view(text).substr(cut));

    // The detected format's context frames and parses the same text.
    qv::FormatKind kind = qv::detectFormatKind(path, text, {});
    qv::FormatContext context = qv::makeFormatContext(kind, text, {});
    qv::ParsedRecord record;
    qv::parseMultilineRecord(context, text, record);
    context.continuesRecord(text, text);
  }
  return 0;
}
