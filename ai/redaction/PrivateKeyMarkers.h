#pragma once
// The markers of a private key block in PEM form, as the line redaction finds them within one line:
// "BEGIN " or "END " (with or without the dashes before), later followed by "PRIVATE KEY".

#include <cstddef>
#include <optional>
#include <string_view>

namespace qv {

// The line opens a block that it does not also close.
bool opensPrivateKeyBlock(std::u16string_view line);
// Where the line's closing marker starts; none without one.
std::optional<std::size_t> privateKeyBlockEnd(std::u16string_view line);

}  // namespace qv
