/*
 * Puts a line with the drag id in front of a drop ticket and turns both into UTF-8; reading cuts
 * that line off at a fixed length and leaves the rest to parseViewDropTicket.
 */
#include "workspace/drag/ViewDropNotice.h"

#include "core/text/utf/Utf.h"
#include "workspace/drag/TicketLines.h"

namespace qv {
namespace {

constexpr std::u16string_view kDragKey = u"drag ";
constexpr std::size_t kIdChars = 32;

Refusal refuseNotice(std::u16string_view why) {
  return Refusal{std::u16string(why)};
}

}  // namespace

std::string writeViewDropNotice(const ViewDropNotice& notice) {
  std::u16string text(kDragKey);
  text += notice.drag;
  text += u'\n';
  text += formatViewDropTicket(notice.drop);
  return utf16ToUtf8(text);
}

Checked<ViewDropNotice> readViewDropNotice(std::string_view bytes) {
  constexpr std::size_t kDragLine = kDragKey.size() + kIdChars + 1;
  // Ids, digits and keys are ASCII, so a valid notice has as many bytes as characters, and 38 +
  // 1024 = 1062 bounds it before the conversion.
  if (bytes.size() > kDragLine + kMaxViewDropChars) return refuseNotice(u"too long");
  const std::u16string text = utf8ToUtf16(bytes);
  // The size test comes first because the line feed is read at index 37.
  if (text.size() < kDragLine || text.substr(0, kDragKey.size()) != kDragKey ||
      text[kDragLine - 1] != u'\n' ||
      !isTicketId(std::u16string_view(text).substr(kDragKey.size(), kIdChars)))
    return refuseNotice(u"no drag id");
  ViewDropNotice notice;
  notice.drag = text.substr(kDragKey.size(), kIdChars);
  auto drop = parseViewDropTicket(std::u16string_view(text).substr(kDragLine));
  if (!drop) return drop.refusal();
  notice.drop = std::move(*drop);
  return notice;
}

}  // namespace qv
