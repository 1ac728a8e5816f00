/*
 * Words the count of records too large for field reading, with countText given the singular and
 * plural forms.
 */
#include "search/service/IncompleteTexts.h"

#include "core/base/Format.h"
#include "search/describe/DescriptionTexts.h"

namespace qv {

std::u16string tooLargeForFieldsText(std::uint64_t records) {
  return format(u"{} too large to read as fields (the format's framing: 4 MiB by default)",
                countText(records, u"record", u"records"));
}

}  // namespace qv
