#pragma once
// The matcher of the built-in rule for values under secret names: the rule's own pattern, and the values
// the structure of the text marks (see StructuredSecrets.h), as one list of matches. Both rule lists use
// it for that rule, so the evidence redaction and the masking of AI answers decide alike.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/redaction/SecretLineTests.h"
#include "ai/redaction/SecretMatcher.h"
#include "ai/redaction/StructuredSecrets.h"

namespace qv {

class StructuredSecretMatcher final : public SecretMatcher {
 public:
  explicit StructuredSecretMatcher(std::unique_ptr<SecretMatcher> pattern);

  void setText(std::u16string_view text) override;
  Result<SecretMatch> findFrom(std::size_t start) override;
  Result<std::optional<std::size_t>> cutShortFrom(std::size_t start) override;
  // Whether the structure scan found a block scalar opened by `text`; none when its last scan was of
  // another text or did not run.
  std::optional<bool> opensBlockOf(std::u16string_view text) const;

 private:
  std::unique_ptr<SecretMatcher> pattern_;
  std::u16string text_;
  std::vector<StructuredSecret> spans_;
  LineMarks marks_;  // of the text, for the pattern's line test
  bool opensBlock_ = false;
  std::optional<Error> failed_;  // the pattern's failure on the text
  bool pending_ = false;         // the spans of text_ are not found yet
  Status prepare();
};

// The matcher of a rule of either list: the structured matcher for the built-in value rule, else the
// rule's pattern compiled.
Checked<std::unique_ptr<SecretMatcher>> makeRuleMatcher(std::u16string_view id, bool builtin,
                                                        std::u16string_view pattern, bool matchCase);

}  // namespace qv
