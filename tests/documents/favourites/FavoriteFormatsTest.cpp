/*
 * Checks the edits of the favourite format list and how it is read from the settings. The list is
 * a plain vector of format ids that each function changes in place, returning whether it changed.
 * Adding puts ids into canonical form, while removing compares the stored text exactly. Reading
 * depends on a codec that has to be installed first.
 */
#include "documents/favourites/FavoriteFormats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/settings/SettingsCodecs.h"
#include "core/settings/SettingsFile.h"
#include "core/text/utf/Utf.h"

namespace qv {
namespace {

using Favorites = std::vector<std::u16string>;

TEST(FavoriteFormatsTest, AddingKeepsCanonicalUniqueIds) {
  Favorites favorites;
  EXPECT_TRUE(toggleFavoriteFormatId(favorites, u"builtin:JSON"));
  // A repeated id is refused and the entry stays; the call does not take it out again.
  EXPECT_FALSE(toggleFavoriteFormatId(favorites, u"builtin:json"));  // already there, in its canonical form
  EXPECT_TRUE(toggleFavoriteFormatId(favorites, u"custom:web.access"));
  EXPECT_FALSE(toggleFavoriteFormatId(favorites, u"json"));  // not a format id
  EXPECT_FALSE(toggleFavoriteFormatId(favorites, u"builtin:nope"));
  EXPECT_FALSE(toggleFavoriteFormatId(favorites, u"custom:A"));
  EXPECT_EQ(favorites, (Favorites{u"builtin:json", u"custom:web.access"}));
}

TEST(FavoriteFormatsTest, TheSeventeenthIsRefused) {
  Favorites favorites;
  for (int i = 0; i < 16; ++i) {
    EXPECT_TRUE(toggleFavoriteFormatId(favorites, u"custom:fmt" + asciiToUtf16(std::to_string(i)))) << i;
  }
  // The id is valid and not yet listed, so only the full list of 16 can be the reason for the
  // refusal.
  EXPECT_FALSE(toggleFavoriteFormatId(favorites, u"builtin:csv"));
  EXPECT_EQ(favorites.size(), 16u);
}

TEST(FavoriteFormatsTest, RemovingTakesTheExactTextOnly) {
  // The duplicate shows that one call removes just the first match and leaves the later copy in
  // place.
  Favorites favorites{u"builtin:json", u"custom:a", u"builtin:json"};
  EXPECT_FALSE(removeFavoriteFormatId(favorites, u"builtin:JSON"));  // compared exactly, not canonically
  EXPECT_TRUE(removeFavoriteFormatId(favorites, u"builtin:json"));
  EXPECT_EQ(favorites, (Favorites{u"custom:a", u"builtin:json"}));
  EXPECT_FALSE(removeFavoriteFormatId(favorites, u"custom:b"));
  EXPECT_EQ(favorites.size(), 2u);
}

TEST(FavoriteFormatsTest, MovingSwapsWithANeighbour) {
  struct Case {
    std::size_t index;
    int direction;
    bool moved;
    Favorites after;
  };
  const Favorites start{u"builtin:csv", u"builtin:json", u"builtin:tsv"};
  // A move needs a valid index, a direction of exactly -1 or 1, and a neighbour on that side.
  // Index 3 is past the end, and 2 and 0 are no directions; in each refused case the order stays
  // as it was.
  const Case kCases[] = {
      {0, -1, false, start},
      {2, 1, false, start},
      {3, -1, false, start},
      {1, 2, false, start},
      {1, 0, false, start},
      {1, -1, true, {u"builtin:json", u"builtin:csv", u"builtin:tsv"}},
      {1, 1, true, {u"builtin:csv", u"builtin:tsv", u"builtin:json"}},
  };
  for (const auto& c : kCases) {
    Favorites favorites = start;
    EXPECT_EQ(moveFavoriteFormat(favorites, c.index, c.direction), c.moved) << c.index << " " << c.direction;
    EXPECT_EQ(favorites, c.after) << c.index << " " << c.direction;
  }
}

TEST(FavoriteFormatsTest, SettingsReadStopsAtTheFirstMissingIndex) {
  SettingsCodecs codecs;
  codecs.canonicalFormatId = canonicalFavoriteFormatId;
  // The codecs are shared state outside the Settings object, so they are installed before the read
  // and reset right after it, or later tests would see them.
  installSettingsCodecs(codecs);
  Settings settings =
      readSettings("formats.favorite.0=builtin:CSV\nformats.favorite.2=builtin:json\n", nullptr);
  installSettingsCodecs({});
  // Index 1 is missing, so reading ends there and the entry at index 2 is not taken. The codec
  // turned CSV into csv.
  EXPECT_EQ(settings.favoriteFormats, Favorites{u"builtin:csv"});
}

}  // namespace
}  // namespace qv
