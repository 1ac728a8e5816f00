#pragma once
// The lines of a saved results file as text, byte for byte as the file keeps them, and the small
// texts inside them: file identities and time kinds.

#include <optional>
#include <string>
#include <string_view>

#include "core/files/FileIdentity.h"
#include "search/results/SavedResultsRecords.h"

namespace qv {

// The header line, without its line feed.
std::u16string writeSavedResultsHeader(const SavedResultsHeader& header);
std::u16string writeSavedResultLine(const SavedResult& result);
std::u16string writeSavedSequence(const SavedSequence& sequence);

// 16 lower-case hexadecimal digits of the first eight bytes as a little-endian number, a colon, then
// the other 16 bytes as two digits each: 49 characters.
std::u16string formatFileIdentity(const SavedIdentityBytes& identity);
// Exactly that shape; upper-case digits are refused.
std::optional<SavedIdentityBytes> parseFileIdentity(std::u16string_view text);

SavedIdentityBytes savedIdentityOf(const FileIdentity& identity);
FileIdentity fileIdentityOfSaved(const SavedIdentityBytes& bytes);

// "utc", "local", "timeOfDay", or "none" for any other kind. The core name of the instant kind is
// "instant"; the file says "utc".
std::u16string_view savedTimeKindName(TimeKind kind);

}  // namespace qv
