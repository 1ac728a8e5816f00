#pragma once
// The redaction of the texts a job record keeps (titles, descriptions, paths, outcomes): the built-in
// secret rules only, so a password someone typed into a search never reaches the history file or an AI
// client.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ai/redaction/RedactionSet.h"

namespace qv {

inline constexpr std::u16string_view kUncheckedJobTextMarker = u"[REDACTED:unchecked-text]";

class JobTextRedactor {
 public:
  JobTextRedactor();

  // The text to write; every non-empty text becomes kUncheckedJobTextMarker when the rules could not be
  // built.
  std::u16string redact(std::u16string_view text);
  std::uint64_t replacements() const { return replacements_; }

 private:
  std::optional<RedactionSet> rules_;
  std::uint64_t replacements_ = 0;
};

}  // namespace qv
