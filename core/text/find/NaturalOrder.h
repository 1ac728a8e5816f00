#pragma once
// Natural order for lists people read (file names, time zones, search items): the user's locale, digit
// runs compared as numbers, case ignored. "file2" sorts before "file10".

#include <unicode/uversion.h>

#include <memory>
#include <string_view>

U_NAMESPACE_BEGIN
class Collator;
class Locale;
U_NAMESPACE_END

namespace qv {

bool naturalLess(std::u16string_view a, std::u16string_view b);

// The locale natural order follows: the user's, or the root order for a C or POSIX locale.
icu::Locale naturalOrderLocale();
// A new collator of natural order for `locale`, for routines that key or compare many names with it;
// null when the locale's collation data cannot be loaded.
std::unique_ptr<icu::Collator> newNaturalCollator(const icu::Locale& locale);

}  // namespace qv
