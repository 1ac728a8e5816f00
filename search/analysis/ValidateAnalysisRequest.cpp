/*
 * Turns a request into a runnable aggregation, or into the sentence of the first problem met. The
 * limits are checked before any mapping is compiled, so a request out of range costs no
 * compilation.
 */
#include "search/analysis/ValidateAnalysisRequest.h"

#include <utility>
#include <vector>

#include "core/base/Format.h"

namespace qv {

namespace {

// The request's own name wins, then the field the key reads, then its position: an unnamed second
// key that reads no field becomes "key 2".
std::u16string analysisKeyName(const AnalysisKey& key, std::size_t number) {
  if (!key.name.empty()) return key.name;
  if (key.mapping.input == ExtractionInput::Field && !key.mapping.field.empty()) return key.mapping.field;
  return format(u"key {}", number);
}

}  // namespace

Checked<Aggregation> validateAnalysisRequest(const AnalysisRequest& request) {
  if (request.groupBy.size() > kAnalysisMaxKeys)
    return Refusal{format(u"group by at most {} keys", kAnalysisMaxKeys)};
  if (request.top < 1 || request.top > kAnalysisMaxTop)
    return Refusal{format(u"top is 1 to {}", kAnalysisMaxTop)};
  // Zero passes because it means no histogram. A width of 5,000,000 ticks, half a second, is
  // refused.
  if (request.bucket != 0 && (request.bucket < kAnalysisMinBucket || request.bucket > kAnalysisMaxBucket))
    return Refusal{u"a histogram bucket is 1 second to 1 day"};
  if (request.order != AnalysisOrder::count && !request.number)
    return Refusal{u"ordering by sum, maximum, minimum or average needs a number"};

  std::vector<CompiledFieldExtraction> keys;
  std::vector<std::u16string> names;
  // keys and names grow together, so index i means the same key in both and in groupBy.
  for (std::size_t i = 0; i < request.groupBy.size(); ++i) {
    auto compiled = compileFieldExtraction(request.groupBy[i].mapping);
    if (!compiled) {
      const std::u16string& text = compiled.problem();
      return Refusal{format(u"key {}: {}", i + 1, text.empty() ? u"invalid" : text)};
    }
    keys.push_back(std::move(*compiled));
    names.push_back(analysisKeyName(request.groupBy[i], i + 1));
  }
  std::optional<CompiledFieldExtraction> number;
  if (request.number) {
    auto compiled = compileFieldExtraction(*request.number);
    if (!compiled) {
      const std::u16string& text = compiled.problem();
      return Refusal{u"number: " + (text.empty() ? std::u16string(u"invalid") : text)};
    }
    number = std::move(*compiled);
  }
  return Aggregation(request, std::move(keys), std::move(names), std::move(number));
}

}  // namespace qv
