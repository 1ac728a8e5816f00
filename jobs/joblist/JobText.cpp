#include "jobs/joblist/JobText.h"

namespace qv {

namespace {

constexpr std::u16string_view kJobTextEllipsis = u"...";

bool opensSurrogatePair(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

std::u16string cutJobText(std::u16string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::u16string(text);
  // A limit too small for the ellipsis keeps what fits of the text alone.
  const bool withEllipsis = limit >= kJobTextEllipsis.size();
  std::size_t keep = withEllipsis ? limit - kJobTextEllipsis.size() : limit;
  if (keep > 0 && opensSurrogatePair(text[keep - 1])) --keep;
  std::u16string cut(text.substr(0, keep));
  if (withEllipsis) cut += kJobTextEllipsis;
  return cut;
}

}  // namespace qv
