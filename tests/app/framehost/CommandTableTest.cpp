#include "app/framehost/commandtable/CommandTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv::app {
namespace {

TEST(CommandTableTest, EachIdReachesTheComponentThatOwnsItsBand) {
  CommandTable table;
  std::vector<std::uint16_t> alerts, single;
  ASSERT_TRUE(table.add(
      40800, 40809, [&](std::uint16_t id) { alerts.push_back(id); },
      [](std::uint16_t id) {
        return CommandItemState{id != 40805, id == 40801};
      }));
  ASSERT_TRUE(table.add(
      40700, [&](std::uint16_t id) { single.push_back(id); }, nullptr));

  EXPECT_TRUE(table.run(40800));
  EXPECT_TRUE(table.run(40809));
  EXPECT_TRUE(table.run(40700));
  EXPECT_FALSE(table.run(40810));
  EXPECT_FALSE(table.run(40701));
  EXPECT_EQ(alerts, (std::vector<std::uint16_t>{40800, 40809}));
  EXPECT_EQ(single, (std::vector<std::uint16_t>{40700}));

  EXPECT_FALSE(table.state(40799).has_value());
  EXPECT_FALSE(table.state(40805)->enabled);
  EXPECT_TRUE(table.state(40801)->checked);
  // A route without a state function is enabled and unchecked.
  EXPECT_TRUE(table.state(40700)->enabled);
  EXPECT_FALSE(table.state(40700)->checked);
}

TEST(CommandTableTest, AnIdAlreadyRoutedIsNotTakenByASecondComponent) {
  CommandTable table;
  int first = 0, second = 0;
  ASSERT_TRUE(table.add(
      100, 110, [&](std::uint16_t) { ++first; }, nullptr));
  struct Band {
    std::uint16_t from, to;
  };
  for (const Band band : {Band{110, 120}, Band{90, 100}, Band{105, 105}, Band{90, 130}})
    EXPECT_FALSE(table.add(
        band.from, band.to, [&](std::uint16_t) { ++second; }, nullptr))
        << band.from;
  EXPECT_FALSE(table.add(
      120, 119, [&](std::uint16_t) { ++second; }, nullptr));  // an empty band
  EXPECT_FALSE(table.add(130, 131, nullptr, nullptr));        // no handler
  EXPECT_TRUE(table.add(
      111, 120, [&](std::uint16_t) { ++second; }, nullptr));
  EXPECT_TRUE(table.add(
      90, 99, [&](std::uint16_t) { ++second; }, nullptr));

  for (std::uint16_t id : {90, 99, 100, 110, 111, 120}) EXPECT_TRUE(table.run(id)) << id;
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 4);
}

TEST(CommandTableTest, AGrayedCommandWhoseHandlerSaysWhyStaysAvailableFromElsewhere) {
  CommandTable table;
  bool ready = false;
  const auto grayed = [](std::uint16_t) { return CommandItemState{false, false}; };
  ASSERT_TRUE(table.add(
      10, [](std::uint16_t) {}, grayed, [&](std::uint16_t) { return ready; }));
  ASSERT_TRUE(table.add(
      11, [](std::uint16_t) {}, grayed));
  ASSERT_TRUE(table.add(
      12, [](std::uint16_t) {}, nullptr));
  EXPECT_FALSE(*table.available(10));
  ready = true;
  EXPECT_TRUE(*table.available(10));
  EXPECT_FALSE(table.state(10)->enabled);
  // Without its own rule a command is available exactly when its item is enabled.
  EXPECT_FALSE(*table.available(11));
  EXPECT_TRUE(*table.available(12));
  EXPECT_FALSE(table.available(13).has_value());
}

}  // namespace
}  // namespace qv::app
