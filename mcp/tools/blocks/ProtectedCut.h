#pragma once
// Log texts cut to fit an answer are masked before the cut: the rules need a value's end (its closing
// quote, the rest of a token), so masking only what is left after a cut would send the start of a secret
// in clear. The tool call names the protection of its answer; where none is named the built-in rules apply.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace qv {
struct AiDataProtection;
}

namespace qv::mcp {

// While it lives, the texts this thread cuts are masked with `protection`.
class AnswerProtectionScope {
 public:
  explicit AnswerProtectionScope(std::shared_ptr<AiDataProtection> protection);
  ~AnswerProtectionScope();
  AnswerProtectionScope(const AnswerProtectionScope&) = delete;
  AnswerProtectionScope& operator=(const AnswerProtectionScope&) = delete;

 private:
  std::shared_ptr<AiDataProtection> previous_;
};

// The text masked, then its prefix within `byteBudget` UTF-8 bytes (`shortened` as prefixWithinUtf8Bytes).
// `cutBefore`: the text came already cut at its end (a reader's limit), so a secret it left open is masked.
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

}  // namespace qv::mcp
