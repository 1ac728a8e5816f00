#include "ui/icons/FileIconCache.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <filesystem>

#include "support/files/TempFolder.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

// Restores the desktop's icon theme after a test installs its own.
class IconThemeScope {
 public:
  IconThemeScope() : name_(QIcon::themeName()), paths_(QIcon::themeSearchPaths()) {}
  ~IconThemeScope() {
    QIcon::setThemeSearchPaths(paths_);
    QIcon::setThemeName(name_);
  }

 private:
  QString name_;
  QStringList paths_;
};

bool hasInk(const QIcon& icon) {
  const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return true;
  return false;
}

// A theme of one icon, a red square for plain text files.
void writeTheme(const ::qv::test::TempFolder& folder) {
  std::filesystem::create_directories(folder.path("probe/16x16/mimetypes"));
  folder.write("probe/index.theme",
               "[Icon Theme]\nName=probe\nDirectories=16x16/mimetypes\n\n[16x16/mimetypes]\nSize=16\n"
               "Type=Fixed\n");
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString(folder.path("probe/16x16/mimetypes/text-plain.png"))));
}

// The icon of a file's type comes from the desktop's icon theme, looked up by its extension once, and a
// type the theme has no icon for still shows a drawn one.
TEST(FileIconCacheTest, TheThemesIconOfTheTypeOnceAnExtensionAndADrawnOneWithout) {
  currentTheme().apply(false, 96);
  const IconThemeScope restore;
  ::qv::test::TempFolder folder;
  writeTheme(folder);
  QIcon::setThemeSearchPaths({QString::fromStdString(folder.path())});
  QIcon::setThemeName(QStringLiteral("probe"));

  FileIconCache cache;
  const QIcon& text = cache.iconFor(u"/var/log/notes.txt");
  ASSERT_FALSE(text.isNull());
  const QImage drawn = text.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
  EXPECT_EQ(drawn.pixel(8, 8), qRgb(255, 0, 0));
  EXPECT_EQ(cache.iconFor(u"OTHER.TXT").cacheKey(), text.cacheKey());
  EXPECT_EQ(cache.size(), 1u);

  // No icon in this theme for a ZIP archive, nor for a name without an extension.
  for (const char16_t* name : {u"bundle.zip", u"syslog"}) {
    const QIcon& icon = cache.iconFor(name);
    EXPECT_FALSE(icon.isNull());
    EXPECT_TRUE(hasInk(icon)) << std::u16string(name).size();
  }
  EXPECT_EQ(cache.size(), 3u);
}

}  // namespace
}  // namespace qv::ui
