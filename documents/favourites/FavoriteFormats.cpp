/*
 * Edits the list of favourite formats in place; each function returns true only when it changed
 * the list. Adding stores the canonical id, which is what keeps two spellings of one format from
 * both getting in.
 */
#include "documents/favourites/FavoriteFormats.h"

#include <algorithm>
#include <utility>

#include "core/settings/SettingsFile.h"
#include "formats/catalogue/FormatReference.h"

namespace qv {

std::optional<std::u16string> canonicalFavoriteFormatId(std::u16string_view text) {
  auto reference = formatIdFromText(text);
  if (!reference) return std::nullopt;
  return formatIdText(*reference);
}

bool toggleFavoriteFormatId(std::vector<std::u16string>& favorites, std::u16string_view id) {
  if (favorites.size() >= kMaxFavoriteFormats) return false;
  auto canonical = canonicalFavoriteFormatId(id);
  if (!canonical) return false;
  if (std::find(favorites.begin(), favorites.end(), *canonical) != favorites.end()) return false;
  favorites.push_back(std::move(*canonical));
  return true;
}

bool removeFavoriteFormatId(std::vector<std::u16string>& favorites, std::u16string_view id) {
  // The id is compared as given, so "builtin:JSON" does not remove a stored "builtin:json".
  const auto found = std::find(favorites.begin(), favorites.end(), id);
  if (found == favorites.end()) return false;
  favorites.erase(found);
  return true;
}

bool moveFavoriteFormat(std::vector<std::u16string>& favorites, std::size_t index, int direction) {
  if (index >= favorites.size()) return false;
  // The list does not wrap round: moving the first entry up or the last one down changes nothing
  // and gives false.
  if (direction == -1 && index > 0) {
    std::swap(favorites[index], favorites[index - 1]);
    return true;
  }
  if (direction == 1 && index + 1 < favorites.size()) {
    std::swap(favorites[index], favorites[index + 1]);
    return true;
  }
  return false;
}

}  // namespace qv
