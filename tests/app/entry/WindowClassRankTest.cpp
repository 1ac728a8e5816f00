/*
 * Checks the numbers windowKindCode gives to widgets, found by object name for the program's own
 * windows and by type for the standard Qt controls.
 */
#include "app/entry/WindowClassRank.h"

#include <QLineEdit>
#include <QObject>
#include <QScrollBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace qv::app {
namespace {

QWidget* namedWidget(const char* name, QWidget* parent = nullptr) {
  auto* widget = new QWidget(parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

TEST(WindowClassRankTest, NamesRankAsTheTableSays) {
  struct Case {
    const char* name;
    std::uint32_t rank;
  };
  // The match is exact: a change of case or one extra letter falls to 99, as does a widget without
  // a name.
  const Case cases[] = {
      {"Varnek.MainFrame", 1},   {"Varnek.TailView", 2},
      {"Varnek.StatusStrip", 4}, {"Varnek.TabGroup", 12},
      {"Varnek.Workspace", 13},  {"Varnek.Explorer", 20},
      {"tooltips_class32", 27},  {"varnek.mainframe", 99},
      {"Varnek.MainFrameX", 99}, {"", 99},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QWidget> widget(namedWidget(c.name));
    EXPECT_EQ(windowKindCode(widget.get()), c.rank) << c.name;
  }
}

TEST(WindowClassRankTest, AnIconButtonRanksAboveItsParent) {
  std::unique_ptr<QWidget> strip(namedWidget("Varnek.StatusStrip"));
  // The strip owns the button, so the raw pointer is enough. Its code is 100 plus the parent's
  // rank, 100 + 4; without a parent nothing is added.
  QWidget* button = namedWidget("Varnek.IconButton", strip.get());
  EXPECT_EQ(windowKindCode(button), 104u);
  std::unique_ptr<QWidget> alone(namedWidget("Varnek.IconButton"));
  EXPECT_EQ(windowKindCode(alone.get()), 100u);
}

TEST(WindowClassRankTest, StandardControlsAndObjectsWithoutWindow) {
  QScrollBar bar;
  QLineEdit edit;
  QObject plain;
  EXPECT_EQ(windowKindCode(&bar), 21u);
  EXPECT_EQ(windowKindCode(&edit), 22u);
  EXPECT_EQ(windowKindCode(&plain), 0u);
  EXPECT_EQ(windowKindCode(nullptr), 0u);
  // A name of 65 letters gives 0, as if there were no window, not the 99 of an unknown name.
  EXPECT_EQ(windowClassRank(std::string(65, 'x')), 0u);
}

}  // namespace
}  // namespace qv::app
