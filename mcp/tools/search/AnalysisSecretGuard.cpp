#include "mcp/tools/search/AnalysisSecretGuard.h"

#include <mutex>
#include <vector>

#include "ai/protection/AiCallSecrets.h"
#include "ai/protection/AiDataProtection.h"
#include "ai/protection/AiRedaction.h"
#include "ai/redaction/JsonSecretMembers.h"
#include "core/text/CaseText.h"
#include "formats/record/ParsedRecord.h"

namespace qv::mcp::detail {

namespace {

class AnalysisSecretGuard final : public AnalysisValueGuard {
 public:
  explicit AnalysisSecretGuard(std::shared_ptr<AiDataProtection> protection)
      : protection_(std::move(protection)) {}

  void beginRow(std::u16string_view text, const ParsedRecord* record) override {
    secrets_ = AiCallSecrets();
    std::lock_guard lock(protection_->mutex);
    // A row a matcher cannot finish gives no value at all.
    unreadable_ = !secrets_.learn(*protection_, text);
    row_ = toLowerAscii(text);
    maskedRow_ = toLowerAscii(maskForAi(*protection_, text, false, &secrets_, nullptr));
    if (!record) return;
    std::u16string joined;
    for (const RecordField& field : record->fields) {
      if (field.value.empty()) continue;
      if (protection_->ruleForField(field.name) != nullptr || isBuiltinSecretName(field.name)) {
        secrets_.add(field.value, 0);
        continue;
      }
      joined.assign(field.name).append(u":").append(field.value);
      unreadable_ = !secrets_.learn(*protection_, joined) || unreadable_;
    }
  }

  bool mask(std::u16string& value) override {
    if (value.empty()) return false;
    std::lock_guard lock(protection_->mutex);
    std::u16string masked = unreadable_ ? protection_->rules.front().replacement
                                        : maskForAi(*protection_, value, false, &secrets_, nullptr);
    if (masked != value) {
      value = std::move(masked);
      return true;
    }
    // A piece too short to be known by its fragments: taken from the row where only a secret stands.
    const std::u16string folded = toLowerAscii(value);
    if (value.size() < 2 || row_.find(folded) == std::u16string::npos ||
        maskedRow_.find(folded) != std::u16string::npos)
      return false;
    value = protection_->rules.front().replacement;
    return true;
  }

 private:
  std::shared_ptr<AiDataProtection> protection_;
  AiCallSecrets secrets_;
  bool unreadable_ = false;
  std::u16string row_;        // the row's text, ASCII letters in lower case
  std::u16string maskedRow_;  // the same masked
};

}  // namespace

std::shared_ptr<AnalysisValueGuard> makeAnalysisSecretGuard(std::shared_ptr<AiDataProtection> protection) {
  if (!protection || protection->rules.empty()) return nullptr;
  return std::make_shared<AnalysisSecretGuard>(std::move(protection));
}

std::shared_ptr<AnalysisValueGuard> analysisGuardFor(const InvestigationEnvironment& environment) {
  return makeAnalysisSecretGuard(environment.dataProtection ? environment.dataProtection
                                                            : builtinProtectionRules());
}

}  // namespace qv::mcp::detail
