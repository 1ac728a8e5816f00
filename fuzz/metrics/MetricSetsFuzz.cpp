// Reads arbitrary bytes as metric-sets.json and checks what must hold of every answer: a refusal
// says why, and sets that were read write back to a text that reads again to the same sets and
// writes the same way.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/text/utf/Utf.h"
#include "metrics/sets/MetricSetsJson.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool sameSets(const std::vector<qv::MetricSet>& a, const std::vector<qv::MetricSet>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].id != b[i].id || a[i].name != b[i].name || a[i].description != b[i].description ||
        a[i].metrics != b[i].metrics || a[i].styles != b[i].styles)
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::u16string text = qv::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto sets = qv::parseMetricSets(text);
  require(sets.hasValue() || !sets.problem().empty());
  if (!sets) return 0;
  const std::u16string written = qv::metricSetsJson(*sets);
  const auto reread = qv::parseMetricSets(written);
  require(reread.hasValue());
  require(sameSets(*sets, *reread));
  require(qv::metricSetsJson(*reread) == written);
  return 0;
}
