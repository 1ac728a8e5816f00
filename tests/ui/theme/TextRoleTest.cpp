/*
 * Checks that a text role given to a control chooses its text colour from the current theme, that
 * the role survives a theme switch, and that a disabled control shows the disabled colour instead.
 * The tests share the one theme record returned by currentTheme(), so the fixture puts it back to
 * light at 96 dpi before and after each test. Colours are checked both in the palette and in the
 * pixels a label paints.
 */
#include "ui/theme/TextRole.h"

#include <QLabel>
#include <QPalette>

#include <gtest/gtest.h>

#include "support/window/PaintedColor.h"
#include "ui/theme/Theme.h"

namespace qv::ui {
namespace {

class TextRoleTest : public ::testing::Test {
 protected:
  void SetUp() override { currentTheme().apply(false, 96); }
  void TearDown() override { currentTheme().apply(false, 96); }
};

TEST_F(TextRoleTest, NullControlIsIgnored) {
  setTextRole(nullptr, TextRole::Muted);
  setTextRole(nullptr, TextRole::Normal);
  // A control that was never given a role keeps its palette when the roles are refreshed.
  auto label = std::make_unique<QLabel>();
  const QPalette before = label->palette();
  refreshTextRoles(*label);
  EXPECT_EQ(label->palette(), before);
}

TEST_F(TextRoleTest, RolesPaintTheirColoursAndDisabledWins) {
  struct Case {
    TextRole role;
    // A pointer to member, so the colour is read from the theme in force at the check.
    QColor Theme::*colour;
  };
  const Case cases[] = {{TextRole::Muted, &Theme::textMuted}, {TextRole::Error, &Theme::error}};
  for (const Case& c : cases) {
    QLabel label(QStringLiteral("WWWWWWWW"));
    label.resize(120, 30);
    setTextRole(&label, c.role);
    EXPECT_EQ(label.property("Varnek.TextRole").toInt(), static_cast<int>(c.role));
    EXPECT_TRUE(::qv::test::paintsColor(label, currentTheme().*c.colour)) << int(c.role);
    label.setEnabled(false);
    EXPECT_EQ(label.palette().color(QPalette::Disabled, QPalette::WindowText), currentTheme().textDisabled);
    EXPECT_FALSE(::qv::test::paintsColor(label, currentTheme().*c.colour)) << int(c.role);
  }
}

TEST_F(TextRoleTest, NormalIsTheTextColourAndASwitchRecolours) {
  QWidget window;
  auto* label = new QLabel(QStringLiteral("WWWWWWWW"), &window);
  label->resize(120, 30);
  setTextRole(label, TextRole::Muted);
  // The label is not registered itself; apply() reaches it as a child of the registered window.
  currentTheme().registerThemedWindow(&window);
  currentTheme().apply(true, 96);
  EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), buildThemeColors(true).textMuted);
  // Going back to Normal must give the dark theme's text colour, not the light one from before the
  // switch.
  setTextRole(label, TextRole::Normal);
  EXPECT_EQ(label->palette().color(QPalette::Active, QPalette::WindowText), buildThemeColors(true).text);
}

}  // namespace
}  // namespace qv::ui
