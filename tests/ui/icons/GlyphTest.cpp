#include "ui/icons/Glyph.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

// Pixels of the image that are not the background.
int inkPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++count;
  return count;
}

QImage drawn(char16_t glyph, bool large, bool* result) {
  QImage image(28, 28, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  *result = large ? drawLargeGlyph(painter, image.rect(), glyph, Qt::black)
                  : drawGlyph(painter, image.rect(), glyph, Qt::black);
  return image;
}

// The icon codes the window's sources name: hexadecimal literals and escapes of the private use area
// (U+E000 to U+F8FF) in the libraries that draw (app/, ui/), read from the files themselves so that a new
// button cannot be missed. Other libraries' masks (a surrogate test's 0xF800) are not icons.
std::set<char16_t> glyphCodesInSources(const std::filesystem::path& root) {
  const auto hexDigit = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  std::set<char16_t> codes;
  for (const auto& top : std::filesystem::directory_iterator(root)) {
    const std::string name = top.path().filename().string();
    if (!top.is_directory() || (name != "app" && name != "ui")) continue;
    for (const auto& file : std::filesystem::recursive_directory_iterator(top.path())) {
      const std::string extension = file.path().extension().string();
      if (!file.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
      std::ifstream in(file.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // "0xE8A5", "\xE8A5" or "\uE8A5": exactly four hexadecimal digits.
      for (std::size_t at = text.find_first_of("0\\"); at != std::string::npos;
           at = text.find_first_of("0\\", at + 1)) {
        if (at + 6 > text.size() || (text[at + 1] != 'x' && text[at + 1] != 'u')) continue;
        if (text[at] == '0' && text[at + 1] != 'x') continue;
        const std::string digits = text.substr(at + 2, 4);
        if (!std::all_of(digits.begin(), digits.end(), hexDigit)) continue;
        if (at + 6 < text.size() && hexDigit(text[at + 6])) continue;
        const auto value = static_cast<char16_t>(std::stoul(digits, nullptr, 16));
        if (value >= 0xE000 && value <= 0xF8FF) codes.insert(value);
      }
    }
  }
  return codes;
}

// Every icon code the chrome, the panels and the views ask for is in the icon table and draws ink at
// both sizes: no button is blank.
TEST(GlyphTest, EveryGlyphTheSourcesUseIsInTheTableAndShowsInk) {
  currentTheme().apply(false, 96);
  const std::set<char16_t> used = glyphCodesInSources(VARNEK_SOURCE_DIR);
  // The scan itself must find the codes: the Explorer's Back button and the panels' Close.
  ASSERT_TRUE(used.contains(0xE72B));
  ASSERT_TRUE(used.contains(0xE711));
  const std::span<const char16_t> table = drawnGlyphs();
  for (const char16_t glyph : used) {
    EXPECT_NE(std::find(table.begin(), table.end(), glyph), table.end()) << std::hex << int(glyph);
    for (const bool large : {false, true}) {
      bool result = false;
      const QImage image = drawn(glyph, large, &result);
      EXPECT_TRUE(result) << std::hex << int(glyph);
      EXPECT_GT(inkPixels(image), 6) << std::hex << int(glyph) << (large ? " large" : " small");
    }
  }
  for (const char16_t glyph : table) {
    bool result = false;
    EXPECT_GT(inkPixels(drawn(glyph, false, &result)), 0) << std::hex << int(glyph);
  }
}

TEST(GlyphTest, UnknownCodePointDrawsNothing) {
  currentTheme().apply(false, 96);
  if (currentTheme().hasIconFont) GTEST_SKIP() << "an icon face draws any code point";
  bool result = true;
  EXPECT_EQ(inkPixels(drawn(0xE000, false, &result)), 0);
  EXPECT_FALSE(result);
}

}  // namespace
}  // namespace qv::ui
