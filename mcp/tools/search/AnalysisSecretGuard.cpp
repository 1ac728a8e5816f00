#include "mcp/tools/search/AnalysisSecretGuard.h"

#include <mutex>
#include <vector>

#include "ai/protection/AiCallSecrets.h"
#include "ai/protection/AiDataProtection.h"
#include "ai/protection/AiRedaction.h"
#include "ai/redaction/JsonSecretMembers.h"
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
    if (masked == value) return false;
    value = std::move(masked);
    return true;
  }

 private:
  std::shared_ptr<AiDataProtection> protection_;
  AiCallSecrets secrets_;
  bool unreadable_ = false;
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
