#include "app/views/copy/SelectionCopy.h"

#include <algorithm>

#include "app/views/copy/RangeText.h"
#include "core/base/Format.h"
#include "core/text/SizeText.h"

namespace qv {
namespace {

// Room for a CR LF that ends the range and for a character cut at its end.
constexpr std::size_t kSelectionCopySlack = 16;

}  // namespace

SelectionCopy selectionCopy(LineScanner& scanner, const TailViewState& view) {
  SelectionCopy result;
  if (view.caret == view.anchor) return result;
  ByteSpan range{std::min(view.caret, view.anchor), std::max(view.caret, view.anchor)};
  const std::uint64_t bytes = range.end - range.start;
  if (bytes > kMaxSelectionCopyBytes) {
    result.status =
        format(u"Cannot copy the selection - {} is too much for the clipboard.", formatByteSize(bytes));
    return result;
  }
  auto text =
      rangeText(scanner, range, static_cast<std::size_t>(bytes) + kSelectionCopySlack, false, false, false);
  if (!text) {
    result.status = u"Copy failed: " + errorText(text.error());
    return result;
  }
  result.copy = true;
  result.text = std::move(*text);
  return result;
}

}  // namespace qv
