#pragma once
// The bearer token of MCP over HTTP and its file in the data folder. The file is the user's alone
// (mode 0600, written atomically); one that others could read, or that is not a plain file of this
// user, is not trusted and is replaced by a new token. The token never goes to a log.

#include <optional>
#include <string>
#include <string_view>

#include "core/base/Result.h"

namespace qv::mcp {

inline constexpr std::size_t kHttpTokenLength = 47;  // "vnk_" and 43 characters of URL-safe Base64

std::u16string httpTokenPath(std::u16string_view dataFolder);
// "vnk_" and 32 random bytes in URL-safe Base64 without padding.
Result<std::string> makeHttpToken();
Status writeTokenFile(std::u16string_view path, std::string_view token);
// The token of the file, or nothing when the file is missing, too large, not ours, readable by others
// or malformed.
std::optional<std::string> readTokenFile(std::u16string_view path);
Result<std::string> readOrMakeHttpToken(std::u16string_view path);
Result<std::string> makeAndWriteHttpToken(std::u16string_view path);
bool isWellFormedHttpToken(std::string_view token);

}  // namespace qv::mcp
