#include "workspace/explorer/AsciiNaturalKeys.h"

#include <unicode/coll.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/usetiter.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/text/find/CharClass.h"
namespace qv {

namespace {

constexpr char16_t kFirstPrintable = u' ';
constexpr char16_t kLastPrintable = u'~';

bool allPrintableAscii(const icu::UnicodeString& text) {
  for (int32_t i = 0; i < text.length(); ++i) {
    if (text.charAt(i) < kFirstPrintable || text.charAt(i) > kLastPrintable) return false;
  }
  return !text.isEmpty();
}

// The root order gives each printable ASCII character one collation element of its own; a locale's
// tailoring is the only place where one of them can gain a contraction ("ch"), an expansion or a new
// place. Such a locale is left to the collator.
bool tailorsAscii(const icu::Collator& collator) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::UnicodeSet> tailored(collator.getTailoredSet(status));
  if (U_FAILURE(status) || !tailored) return true;
  for (icu::UnicodeSetIterator it(*tailored); it.next();) {
    if (allPrintableAscii(it.getString())) return true;
  }
  return false;
}

bool attributesAllow(const icu::Collator& collator) {
  UErrorCode status = U_ZERO_ERROR;
  const bool allowed = collator.getStrength() == icu::Collator::SECONDARY &&
                       collator.getAttribute(UCOL_NUMERIC_COLLATION, status) == UCOL_ON &&
                       // Shifted punctuation would be ignorable, a case level would count case.
                       collator.getAttribute(UCOL_ALTERNATE_HANDLING, status) == UCOL_NON_IGNORABLE &&
                       collator.getAttribute(UCOL_CASE_LEVEL, status) == UCOL_OFF;
  return allowed && U_SUCCESS(status);
}

UCollationResult compare(const icu::Collator& collator, const icu::UnicodeString& a,
                         const icu::UnicodeString& b) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result = collator.compare(a, b, status);
  return U_SUCCESS(status) ? result : UCOL_EQUAL;
}

}  // namespace

AsciiNaturalKeys::AsciiNaturalKeys(const icu::Collator& collator) {
  if (attributesAllow(collator) && !tailorsAscii(collator)) readRanks(collator);
}

void AsciiNaturalKeys::readRanks(const icu::Collator& collator) {
  // Every printable character but the digits, and one number standing for all of them: numbers share
  // one lead weight, so a character that sorts before "0" also sorts before the largest number.
  const icu::UnicodeString number(u"0");
  const icu::UnicodeString largest(u"9999999999999999999999999999999999999999");
  std::vector<icu::UnicodeString> texts;
  for (char16_t c = kFirstPrintable; c <= kLastPrintable; ++c) {
    if (isAsciiDigit(c)) continue;
    const icu::UnicodeString text(c);
    const UCollationResult toNumber = compare(collator, text, number);
    // An ignorable character, or one that ties with a number, cannot stand for a rank of its own.
    if (compare(collator, text, icu::UnicodeString()) != UCOL_GREATER || toNumber == UCOL_EQUAL ||
        compare(collator, text, largest) != toNumber)
      return;
    texts.push_back(text);
  }
  texts.push_back(number);
  std::stable_sort(texts.begin(), texts.end(), [&](const icu::UnicodeString& a, const icu::UnicodeString& b) {
    return compare(collator, a, b) == UCOL_LESS;
  });

  // Characters that differ only at the secondary level would order whole names by that difference
  // before the primary weights that follow them, which ranks cannot say: equal at the primary level
  // must mean equal.
  std::unique_ptr<icu::Collator> primary(collator.clone());
  if (!primary) return;
  primary->setStrength(icu::Collator::PRIMARY);
  std::uint8_t rank = 1;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0 && compare(collator, texts[i - 1], texts[i]) != UCOL_EQUAL) {
      if (compare(*primary, texts[i - 1], texts[i]) != UCOL_LESS) return;
      ++rank;
    }
    if (texts[i] == number) {
      numberRank_ = rank;
    } else {
      rank_[texts[i].charAt(0)] = rank;
    }
  }
  usable_ = true;
}

}  // namespace qv
