#pragma once
// Log texts cut to fit an answer are masked before the cut: the rules need a value's end (its closing
// quote, the rest of a token), so masking only what is left after a cut would send the start of a secret
// in clear. Each text is read whole for secrets first and the answer remembers them, so that every other
// string derived from the same record (a parsed field, a summary) is masked where it holds one. The tool
// call names the protection of its answer; where none is named the built-in rules apply.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/protection/AiCallSecrets.h"
#include "ai/protection/AiRedaction.h"

namespace qv {
struct AiDataProtection;
}

namespace qv::mcp {

// The protection of one answer: its rules, the secrets its texts held and what was masked, each secret
// counted once.
struct AnswerProtection {
  std::shared_ptr<AiDataProtection> rules;
  AiCallSecrets secrets;
  ProtectionTally tally;
  // Texts Varnek built whose end it wrote itself (a search label's count): each text whole, and where
  // that end begins.
  std::vector<std::pair<std::u16string, std::size_t>> builtEnds;
};

std::shared_ptr<AnswerProtection> makeAnswerProtection(std::shared_ptr<AiDataProtection> rules);

// While it lives, the texts this thread cuts are masked with the answer's protection.
class AnswerProtectionScope {
 public:
  explicit AnswerProtectionScope(std::shared_ptr<AiDataProtection> protection);
  explicit AnswerProtectionScope(std::shared_ptr<AnswerProtection> answer);
  ~AnswerProtectionScope();
  AnswerProtectionScope(const AnswerProtectionScope&) = delete;
  AnswerProtectionScope& operator=(const AnswerProtectionScope&) = delete;

 private:
  std::shared_ptr<AnswerProtection> previous_;
};

// The text masked, then its prefix within `byteBudget` UTF-8 bytes (`shortened` as prefixWithinUtf8Bytes).
// `cutBefore`: the text came already cut at its end (a reader's limit, or an excerpt's ellipsis), so a
// secret it left open is masked.
std::u16string protectedPrefix(std::u16string_view text, std::size_t byteBudget, bool& shortened,
                               bool cutBefore = false);

// A text another part cut at its end, masked with the secret the cut left open.
std::u16string protectedCutEnd(std::u16string_view text);

// A stored excerpt of a line (its cuts marked with an ellipsis) masked, a secret its end cut left open
// included.
std::u16string protectedExcerpt(std::u16string_view excerpt);

// The match text beside a masked preview: masked whole when the preview held it and no longer does.
std::u16string protectedMatchText(std::u16string_view matchText, std::u16string_view preview,
                                  std::u16string_view maskedPreview);

// A text Varnek builds of a part it does not own (a search's query, a path) followed by an end of its
// own from `ownEnd` on (the state and count of a search label): the answer's masking reads the part
// alone and keeps the end as built, so that "token=" at a query's end does not take " (608)" for its
// value. Returns the text.
std::u16string keepBuiltEnd(std::u16string text, std::size_t ownEnd);

// A whole record, event or text the answer derives strings from without sending it whole: its secrets
// are remembered for the answer (as they are for every text masked above).
void noteSourceText(std::u16string_view text);

// A value a parser found under `name`: when the name marks a secret (a field rule of the protection, or
// a built-in secret name such as a CSV column "db_password"), the whole value is remembered as one.
void noteNamedValue(std::u16string_view name, std::u16string_view value);

}  // namespace qv::mcp
