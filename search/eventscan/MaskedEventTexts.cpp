/*
 * Asks the guard once per field for the masked ranges and stores a replaced copy only where
 * maskTextRanges made one; the other views point into the caller's texts.
 */
#include "search/eventscan/MaskedEventTexts.h"

#include "search/scan/MaskedPredicate.h"

namespace qv {

MaskedEventTexts::MaskedEventTexts(const EventSearchTexts& texts, const SearchHitGuard& guard) {
  for (std::uint8_t field = 0; field < kEventFieldCount; ++field) {
    const std::u16string_view text = texts.text(field);
    guard.maskedRanges(text, ranges_[field]);
    if (scan::maskTextRanges(text, ranges_[field], masked_[field])) {
      seen_[field] = masked_[field];
      anyMasked_ = true;
    } else {
      seen_[field] = text;
    }
  }
}

}  // namespace qv
