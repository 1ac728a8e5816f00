#pragma once
// Member references as users, saved results and the command line write them: "logs.zip::api/app.log"
// names an entry of a container, "app.log.gz" a compressed log.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sources/archive/ArchiveKind.h"

namespace qv {

// Cut at the first "::" when the text before it ends with a container archive's suffix; the member is
// everything behind it (possibly empty, possibly holding a further "::"). Nothing otherwise, and nothing
// for a text that begins with "::".
std::optional<std::pair<std::u16string, std::u16string>> splitMemberPath(std::u16string_view path);

// The full path of a reference: split at "::" first, so that only the archive's part is made absolute and
// normalised. A member's name is the archive's listing, kept as written: "../" in it never leads to a
// file on the disk.
std::u16string fullReferencePath(std::u16string_view path);

// A container with a named member, or a compressed stream without one; nothing for a plain file, a
// container without a member, a compressed stream with one, or an empty member.
std::optional<CompressedMemberRef> parseArchiveMemberRef(std::u16string_view reference);

// The file on disk behind a document's path: an archive member's is its archive.
std::u16string documentFilePath(std::u16string_view documentPath);

}  // namespace qv
