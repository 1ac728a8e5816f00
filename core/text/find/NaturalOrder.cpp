#include "core/text/find/NaturalOrder.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <string_view>

#include "core/text/find/CaseText.h"

namespace qv {

namespace {

// One collator per thread: building one is costly and changing its attributes is not thread-safe.
const icu::Collator* threadCollator() {
  thread_local const std::unique_ptr<icu::Collator> collator = newNaturalCollator(naturalOrderLocale());
  return collator.get();
}

}  // namespace

// ICU gives a C or POSIX locale "en_US_POSIX", whose tailoring orders upper-case before lower-case
// letters at the primary level; people expect the root order there.
icu::Locale naturalOrderLocale() {
  const icu::Locale& locale = icu::Locale::getDefault();
  if (std::string_view(locale.getVariant()) == "POSIX") return icu::Locale::getRoot();
  return locale;
}

std::unique_ptr<icu::Collator> newNaturalCollator(const icu::Locale& locale) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(locale, status));
  if (U_FAILURE(status) || !made) return nullptr;
  made->setStrength(icu::Collator::SECONDARY);  // ignore case, keep accents
  made->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  if (U_FAILURE(status)) return nullptr;
  return made;
}

bool naturalLess(std::u16string_view a, std::u16string_view b) {
  const icu::Collator* collator = threadCollator();
  if (collator == nullptr) return lessOrdinalIgnoreCase(a, b);  // no collation data: still a total order
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result = collator->compare(a.data(), static_cast<int32_t>(a.size()), b.data(),
                                                    static_cast<int32_t>(b.size()), status);
  if (U_FAILURE(status)) return lessOrdinalIgnoreCase(a, b);
  return result == UCOL_LESS;
}

}  // namespace qv
