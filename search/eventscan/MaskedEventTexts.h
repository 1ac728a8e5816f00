#pragma once
// An event's searchable texts as an AI client sees them: each field's masked parts, found once, and the
// field texts with those parts replaced.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "search/eventscan/EventTexts.h"
#include "search/scan/SearchHitGuard.h"

namespace qv {

class MaskedEventTexts {
 public:
  // `texts` must outlive this.
  MaskedEventTexts(const EventSearchTexts& texts, const SearchHitGuard& guard);
  MaskedEventTexts(const MaskedEventTexts&) = delete;
  MaskedEventTexts& operator=(const MaskedEventTexts&) = delete;

  // The masked parts of the field's text, in its offsets.
  const SearchHitGuard::Ranges& ranges(std::uint8_t field) const { return ranges_[field]; }
  bool anyMasked() const { return anyMasked_; }
  // The four texts, each with its masked parts replaced by "***".
  std::span<const std::u16string_view> seen() const { return seen_; }

 private:
  std::array<SearchHitGuard::Ranges, kEventFieldCount> ranges_;
  std::array<std::u16string, kEventFieldCount> masked_;
  std::array<std::u16string_view, kEventFieldCount> seen_;
  bool anyMasked_ = false;
};

}  // namespace qv
