/*
 * Seven bytes or fewer give "(none)"; longer tokens show only their last four bytes.
 */
#include "app/mcphttp/McpHttpRuntime.h"
#include "core/text/utf/Utf.h"

namespace qv::app {

std::u16string maskedToken(std::string_view token) {
  if (token.size() <= 7) return u"(none)";
  return u"vnk_" + std::u16string(8, u'\u2022') + utf8ToUtf16(token.substr(token.size() - 4));
}

}  // namespace qv::app
