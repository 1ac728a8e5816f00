#pragma once
// The favourite formats list of the settings: at most 16 canonical format ids, no two equal, in the
// user's order.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The canonical text of a format id ("builtin:json" for "builtin:JSON"), or nothing when the text names
// no format. The settings reader takes it as its codec for the stored list.
std::optional<std::u16string> canonicalFavoriteFormatId(std::u16string_view text);

// Appends the canonical form of `id` when it parses, the list has room and it is not there yet; false
// leaves the list unchanged.
bool toggleFavoriteFormatId(std::vector<std::u16string>& favorites, std::u16string_view id);

// Removes the first entry equal to `id` (exactly); false when there is none.
bool removeFavoriteFormatId(std::vector<std::u16string>& favorites, std::u16string_view id);

// Swaps the entry at `index` with its neighbour before (-1) or after (+1); false when there is none or
// the direction is neither.
bool moveFavoriteFormat(std::vector<std::u16string>& favorites, std::size_t index, int direction);

}  // namespace qv
