#include "mcp/tools/search/AnalysisSecretGuard.h"

#include <mutex>
#include <vector>

#include "ai/protection/AiCallSecrets.h"
#include "ai/protection/AiDataProtection.h"
#include "ai/protection/AiRedaction.h"
#include "ai/redaction/SecretNames.h"
#include "formats/record/ParsedRecord.h"

namespace qv::mcp::detail {

namespace {

class AnalysisSecretGuard final : public AnalysisValueGuard {
 public:
  explicit AnalysisSecretGuard(std::shared_ptr<AiDataProtection> protection)
      : protection_(std::move(protection)) {}

  void beginRow(std::u16string_view text, const ParsedRecord* record) override {
    secrets_ = AiCallSecrets();
    masked_.clear();
    maskedRecord_ = nullptr;
    std::lock_guard lock(protection_->mutex);
    const std::u16string& replacement = protection_->rules.front().replacement;
    // A row a matcher cannot finish gives no value at all.
    std::vector<SecretSpan> rowSpans;
    unreadable_ = !secrets_.learn(*protection_, text, &rowSpans);
    std::u16string joined;
    if (record) {
      for (const RecordField& field : record->fields) {
        if (field.value.empty()) continue;
        if (protection_->ruleForField(field.name) != nullptr || isSecretName(field.name)) {
          secrets_.add(field.value, 0);
          continue;
        }
        joined.assign(field.name).append(u":").append(field.value);
        unreadable_ = !secrets_.learn(*protection_, joined) || unreadable_;
      }
    }
    // Every value of the row is taken from what the client sees: the text masked with all the row's
    // secrets, and each field's value masked the same (a field under a secret name whole).
    rowText_ =
        unreadable_ ? replacement : maskLearnedForAi(*protection_, text, std::move(rowSpans), secrets_);
    rowMasked_ = unreadable_ || rowText_ != text;
    if (!record) return;
    masked_.kind = record->kind;
    masked_.parsed = record->parsed;
    masked_.message =
        unreadable_ ? replacement : maskForAi(*protection_, record->message, false, &secrets_, nullptr);
    for (const RecordField& field : record->fields) {
      const bool secretName = protection_->ruleForField(field.name) != nullptr || isSecretName(field.name);
      std::u16string value;
      if (!field.value.empty()) {
        value = unreadable_ || secretName ? replacement
                                          : maskForAi(*protection_, field.value, false, &secrets_, nullptr);
      }
      const bool changed = value != field.value;
      rowMasked_ = rowMasked_ || changed;
      masked_.addOwnedField(field.name, value, field.role, field.depth);
      RecordField& copy = masked_.fields.back();
      copy.alias = field.alias.empty() ? std::u16string_view() : masked_.keep(field.alias);
      copy.type = changed ? ValueType::String : field.type;
      copy.number = changed ? 0 : field.number;
      copy.hasNumber = !changed && field.hasNumber;
    }
    maskedRecord_ = &masked_;
  }

  std::u16string_view rowText() const override { return rowText_; }
  const ParsedRecord* rowRecord() const override { return maskedRecord_; }

  // The values come from the masked row already; what still changes here is a value that combines the
  // row's secrets in a way masking the row alone did not see. A value that shows a mask of this row
  // counts as one taken from a secret.
  bool mask(std::u16string& value) override {
    if (value.empty()) return false;
    std::lock_guard lock(protection_->mutex);
    const std::u16string& replacement = protection_->rules.front().replacement;
    std::u16string masked =
        unreadable_ ? replacement : maskForAi(*protection_, value, false, &secrets_, nullptr);
    if (masked != value) {
      value = std::move(masked);
      return true;
    }
    return rowMasked_ && value.find(replacement) != std::u16string::npos;
  }

 private:
  std::shared_ptr<AiDataProtection> protection_;
  AiCallSecrets secrets_;
  bool unreadable_ = false;
  bool rowMasked_ = false;
  std::u16string rowText_;
  ParsedRecord masked_;
  const ParsedRecord* maskedRecord_ = nullptr;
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
