#pragma once
// Masking what AI clients are sent: one text, a parsed JSON answer, or a short text kept in the record of
// AI activity. Only the copy that leaves changes. A whole marker of a built-in evidence rule is not masked
// again; any other "[REDACTED:" is the log's own text and is masked like the rest.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ai/protection/AiDataProtection.h"
#include "ai/redaction/SecretSpans.h"
#include "core/json/JsonNode.h"

namespace qv {

class AiCallSecrets;

// Per rule, how many values were masked, and how many texts were withheld whole; never a value.
struct ProtectionTally {
  struct Entry {
    std::u16string id;
    std::u16string name;
    std::uint64_t count = 0;
  };

  std::vector<Entry> rules;  // in the order of the first masking
  std::uint64_t withheldWhole = 0;

  void add(const AiProtectionRule& rule);
};

// The caller holds the protection's mutex. A text a matcher fails on comes back as that rule's
// replacement alone.
std::u16string redactForAi(AiDataProtection& protection, std::u16string_view text,
                           ProtectionTally* tally = nullptr);
// For a text whose end was cut off: besides what redactForAi masks, a secret the cut left open (a quoted
// value without its closing quote, a token shorter than its shape) is masked from its start to the end.
// The caller holds the protection's mutex.
std::u16string redactCutForAi(AiDataProtection& protection, std::u16string_view text,
                              ProtectionTally* tally = nullptr);
// The same under the protection's mutex.
std::u16string redactForAiLocked(AiDataProtection& protection, std::u16string_view text,
                                 ProtectionTally* tally = nullptr);

// The spans to mask in `text`: every rule's, the values of JSON members under secret names (compared
// after unescaping, of any type), and with `cutAtEnd` the secret the cut left open. A value that is a
// rule's replacement already is not found again, so masking a masked text changes nothing. A rule
// whose matcher fails is returned, `spans` then means nothing. The caller holds the protection's mutex.
const AiProtectionRule* collectAiSecretSpans(AiDataProtection& protection, std::u16string_view text,
                                             bool cutAtEnd, std::vector<SecretSpan>& spans);
// redactForAi (or redactCutForAi with `cutAtEnd`) that also masks the secrets `secrets` knows (and keeps
// those it finds), counting each secret once. The caller holds the protection's mutex.
std::u16string maskForAi(AiDataProtection& protection, std::u16string_view text, bool cutAtEnd,
                         AiCallSecrets* secrets, ProtectionTally* tally);

// maskForAi of a text `secrets` has just learnt, from the rules' spans its learn handed back: the rules
// are not run over it again. The caller holds the protection's mutex.
std::u16string maskLearnedForAi(AiDataProtection& protection, std::u16string_view text,
                                std::vector<SecretSpan> spans, AiCallSecrets& secrets,
                                ProtectionTally* tally = nullptr);

// Masks the tree in place: under `rule` every string and number becomes its replacement; without one,
// secret field names decide for their values and the text rules mask the other strings. The caller
// holds the protection's mutex for the whole walk; the tree comes from the parser's depth limit.
void redactJsonForAi(AiDataProtection& protection, JsonNode& node, const AiProtectionRule* rule,
                     ProtectionTally* tally = nullptr);
// The same with the secrets of the call: the values under secret names are kept first, so that every
// string of the tree holding one (or a fragment of one) is masked, wherever it stands.
void redactJsonForAiWith(AiDataProtection& protection, JsonNode& node, AiCallSecrets& secrets,
                         ProtectionTally* tally = nullptr);

// Masked (without a tally) and cut to `maxLength` by cutTextAt.
std::u16string protectTextForAi(AiDataProtection& protection, std::u16string_view text,
                                std::size_t maxLength);

// The text, or its first n - 3 units (n below 4: n) and "...", never splitting a surrogate pair.
std::u16string cutTextAt(std::u16string_view text, std::size_t maxLength);

}  // namespace qv
