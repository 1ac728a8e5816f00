#pragma once
// Whether a stored file or archive-member reference still names the file that was read, before a saved
// result, an MCP tool or a search view reads a record of it again.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/files/FileIdentity.h"

namespace qv {

// False when the path names no regular file, a file of another identity, or (a plain file only) one now
// shorter than `minimumSize`. For an archive reference the identity of the archive is enough.
bool sourceStillMatches(std::u16string_view path, const FileIdentity& expected, std::uint64_t minimumSize);

}  // namespace qv
