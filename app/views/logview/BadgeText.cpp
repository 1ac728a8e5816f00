/*
 * Builds the badge wording from the pause state, preferring a count of new lines and falling back
 * to the amount of new data.
 */
#include "app/views/logview/BadgeText.h"

#include "core/base/Format.h"
#include "core/text/numbers/NumberText.h"
#include "core/text/numbers/SizeText.h"

namespace qv::app {

std::u16string badgeText(bool paused, bool showNewLines, std::optional<std::uint64_t> newLines,
                         std::uint64_t newBytes) {
  if (!paused) return u"LIVE";
  std::u16string text = u"PAUSED";
  if (!showNewLines || newBytes == 0) return text;
  // With 40 new bytes but no complete line yet, the count is 0 and the size is shown instead of
  // "+0 new lines".
  if (newLines && *newLines > 0) {
    return text +
           format(u"  \u00B7  +{} new line{}", formatThousands(*newLines), *newLines == 1 ? u"" : u"s");
  }
  return text + format(u"  \u00B7  +{} new", formatByteSize(newBytes));
}

}  // namespace qv::app
