/*
 * Splits an access-log line into tokens and names them by position. parseWebAccessFields runs the
 * splitter first and refuses a line with too few tokens before it touches the record; then it adds
 * a field per token and places the parts of the request right after the request itself.
 */
#include "formats/families/WebAccessFamily.h"

#include "core/base/Narrow.h"

#include <algorithm>
#include <array>

namespace qv {

namespace {

constexpr std::size_t kMinAccessTokens = 7;
constexpr std::size_t kCommonLogTokens = 7;

struct AccessField {
  std::u16string_view name;
  SemanticRole role;
};
// Indexed by token number, so the order is that of the line, and kRequestToken must stay the index
// of the request entry.
constexpr AccessField kAccessFields[kMaxWebAccessTokens] = {
    {u"client", SemanticRole::Source},  {u"ident", SemanticRole::None},   {u"user", SemanticRole::User},
    {u"time", SemanticRole::Timestamp}, {u"request", SemanticRole::None}, {u"status", SemanticRole::Status},
    {u"bytes", SemanticRole::None},     {u"referer", SemanticRole::None}, {u"user_agent", SemanticRole::None},
};
constexpr std::size_t kRequestToken = 4;

void addRequestParts(std::u16string_view line, TextSpan request, ParsedRecord& record) {
  // The prefix keeps positions relative to the line and ends the search with the request. GET /a
  // HTTP/1.1 gives three parts, GET /a gives method and path, and a request without a space gives
  // none.
  std::u16string_view text = line.substr(0, request.end);
  std::size_t first = text.find(u' ', request.begin);
  if (first == std::u16string_view::npos) return;
  record.addField(line, u"method", 0, 0, request.begin, u32(first), SemanticRole::Method, 1);
  std::size_t second = text.find(u' ', first + 1);
  std::size_t pathEnd = second == std::u16string_view::npos ? request.end : second;
  record.addField(line, u"path", 0, 0, u32(first + 1), u32(pathEnd), SemanticRole::Url, 1);
  if (second != std::u16string_view::npos) {
    record.addField(line, u"protocol", 0, 0, u32(second + 1), request.end, SemanticRole::None, 1);
  }
}

}  // namespace

std::size_t splitWebAccessTokens(std::u16string_view line, std::span<TextSpan> tokens) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (count < tokens.size()) {
    while (pos < line.size() && line[pos] == u' ') ++pos;
    if (pos >= line.size()) break;
    std::size_t begin = pos;
    std::size_t end;
    if (line[pos] == u'"') {
      // An escaped quote does not close the token. Steps of two can pass the end of the line,
      // hence the minimum below. Empty quotes still make a token, which keeps the later ones in
      // their places.
      std::size_t i = pos + 1;
      while (i < line.size() && line[i] != u'"') i += line[i] == u'\\' ? 2 : 1;
      begin = pos + 1;
      end = std::min(i, line.size());
      pos = end + 1;
    } else if (line[pos] == u'[') {
      begin = pos + 1;
      end = findOrEnd(line, u']', begin);
      pos = end + 1;
    } else {
      end = findOrEnd(line, u' ', pos);
      pos = end;
    }
    tokens[count++] = {u32(begin), u32(end)};
  }
  return count;
}

bool parseWebAccessFields(FormatKind kind, std::u16string_view line, ParsedRecord& record) {
  std::array<TextSpan, kMaxWebAccessTokens> tokens;
  const std::size_t count = splitWebAccessTokens(line, tokens);
  if (count < kMinAccessTokens) return false;
  // The common format stops after bytes, even if more tokens follow. For other kinds the count is
  // at most nine, the size of the name table.
  const std::size_t used = kind == kFormatApacheCommon ? kCommonLogTokens : count;
  for (std::size_t i = 0; i < used; ++i) {
    const AccessField& field = kAccessFields[i];
    record.addField(line, field.name, 0, 0, tokens[i].begin, tokens[i].end, field.role);
    if (i == kRequestToken) addRequestParts(line, tokens[i], record);
  }
  return true;
}

}  // namespace qv
