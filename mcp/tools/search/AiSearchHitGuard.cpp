#include "mcp/tools/search/AiSearchHitGuard.h"

#include <mutex>
#include <vector>

#include "ai/protection/AiDataProtection.h"
#include "ai/protection/AiRedaction.h"
#include "ai/redaction/PrivateKeyMarkers.h"
#include "ai/redaction/StructuredSecrets.h"

namespace qv::mcp::detail {

namespace {

class AiSearchHitGuard final : public SearchHitGuard {
 public:
  explicit AiSearchHitGuard(std::shared_ptr<AiDataProtection> protection)
      : protection_(std::move(protection)),
        userRules_(protection_->rules.size() > protection_->builtinCount()) {}

  // A rule of the user's may span lines in ways no cue tells: every line is held with its record then.
  bool mayOpenLaterSecret(std::u16string_view line) const override {
    return userRules_ || mayHoldStructuredSecret(line) || opensPrivateKeyBlock(line);
  }

  void maskedRanges(std::u16string_view text, Ranges& ranges) const override {
    ranges.clear();
    if (text.empty()) return;
    std::vector<SecretSpan> spans;
    std::lock_guard lock(protection_->mutex);
    // A line a matcher cannot finish is masked whole for the client: no match in it counts.
    if (collectAiSecretSpans(*protection_, text, false, spans) != nullptr) {
      ranges.emplace_back(0, text.size());
      return;
    }
    for (const SecretSpan& span : mergeSecretSpans(std::move(spans)))
      if (span.end > span.begin) ranges.emplace_back(span.begin, span.end);
  }

 private:
  std::shared_ptr<AiDataProtection> protection_;
  bool userRules_ = false;
};

}  // namespace

std::shared_ptr<const SearchHitGuard> searchHitGuardFor(const InvestigationEnvironment& environment) {
  std::shared_ptr<AiDataProtection> protection =
      environment.dataProtection ? environment.dataProtection : builtinProtectionRules();
  if (!protection) return nullptr;
  return std::make_shared<const AiSearchHitGuard>(std::move(protection));
}

}  // namespace qv::mcp::detail
