#pragma once
// The secrets one answer to an AI client has met, by their own texts. Each record, text or event an
// answer is built from is read whole first; every secret found in it (by any rule, as a JSON value under
// a secret name, in a JSON text held in a string) is kept, so that any string derived from it (a parsed
// field, a summary, a preview, a group key) is masked wherever it holds the secret or six or more
// characters of it, whatever a parser did to the line. It also counts each secret once in the tally.

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ai/redaction/SecretSpans.h"

namespace qv {

struct AiDataProtection;
struct ProtectionTally;

class AiCallSecrets {
 public:
  // Fragments this long of a known secret are masked anywhere; shorter secrets only whole.
  static constexpr std::size_t kFragmentUnits = 6;
  // Shorter values are masked only where a rule finds them.
  static constexpr std::size_t kMinKnownUnits = 4;
  // A shorter text found only where a secret stood is masked whole from this length: an answer's own
  // one- and two-letter words would meet such pieces inside random tokens too often.
  static constexpr std::size_t kMinPieceUnits = 3;

  // Reads `text` whole with every rule of `protection` (the caller holds its mutex). False when a
  // matcher failed on it: the caller must not send what derives from it. `ruleSpans`, when given, takes
  // the rules' spans of `text` (for maskLearnedForAi).
  bool learn(AiDataProtection& protection, std::u16string_view text,
             std::vector<SecretSpan>* ruleSpans = nullptr);
  // Keeps `value` as a secret of `rule`, with its JSON-escaped form and its lines.
  void add(std::u16string_view value, std::size_t rule);
  // The spans of `text` holding a known secret or a fragment of one, ASCII letters compared ignoring
  // case.
  void collectSpans(std::u16string_view text, std::vector<SecretSpan>& spans) const;
  // Whether the masked `span` is a secret not counted yet (it is counted now).
  bool countOnce(std::u16string_view span);
  bool empty() const { return grams_.empty() && shortValues_.empty() && sources_.empty(); }

 private:
  // A read text that held secrets, and the same with them blanked: a short text found only where they
  // stood is a piece of one.
  struct Source {
    std::u16string text;     // ASCII letters in lower case
    std::u16string blanked;  // the same with every secret's units NUL
  };
  static constexpr std::size_t kMaxSourceUnits = 4u << 20;

  void addOne(std::u16string value, std::size_t rule);
  void keepSource(std::u16string_view text, std::u16string blanked);
  bool learnAt(AiDataProtection& protection, std::u16string_view text, int depth,
               std::vector<SecretSpan>* ruleSpans);

  std::unordered_map<std::u16string, std::size_t> grams_;            // fragment, lower case -> rule
  std::vector<std::pair<std::u16string, std::size_t>> shortValues_;  // 4-5 units, lower case
  std::unordered_set<std::u16string> values_;
  std::unordered_set<std::u16string> counted_;
  std::vector<Source> sources_;
  std::size_t sourceUnits_ = 0;
};

}  // namespace qv
