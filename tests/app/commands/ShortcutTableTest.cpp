/*
 * Checks the shortcut table and what is derived from it: key names, the shortcut texts in menus,
 * accelerator records and the installed Qt shortcuts. The order of the table matters throughout,
 * because a command's text comes from its first entry and records and shortcuts keep the table's
 * positions. A new entry therefore changes the counts here and may shift the fixed indexes. The
 * last test checks which command ids are dispatched and how large the id bands are.
 */
#include "app/commands/ShortcutTable.h"

#include <gtest/gtest.h>

#include <QShortcut>
#include <QWidget>

#include <set>

#include "app/commands/Accelerators.h"
#include "app/commands/CommandIds.h"

namespace qv::app {
namespace {

TEST(ShortcutTable, HoldsEveryEntryInDispatchedRange) {
  // A set keeps each id once, so commands with a second key are counted once: 52 entries less 7
  // leave 45.
  std::set<std::uint32_t> ids;
  for (const ShortcutEntry& entry : acceleratorTable) {
    EXPECT_TRUE(isDispatchedCommand(entry.commandId)) << entry.commandId;
    ids.insert(entry.commandId);
  }
  // 52 entries; Close, Copy, the three font commands and the two tab commands have a second key.
  EXPECT_EQ(ids.size(), 52u - 7u);
  EXPECT_EQ(acceleratorTable.front().commandId, 40001u);
  EXPECT_EQ(acceleratorTable.back().commandId, 40141u);
}

TEST(ShortcutTable, KeyNames) {
  // The codes are Windows virtual keys, where digits and capital letters equal their characters. A
  // key without a name shows as # and its decimal code: 0x88, just past F24, gives #136. 0x2F,
  // 0x40 and 0x5B lie right beside the digit and letter ranges and catch a bound that is off by
  // one.
  const std::pair<std::uint16_t, std::u16string> cases[] = {
      {'0', u"0"},     {'9', u"9"},     {'A', u"A"},      {'Z', u"Z"},      {0x70, u"F1"},
      {0x87, u"F24"},  {0x88, u"#136"}, {0x25, u"#37"},   {0x09, u"Tab"},   {0x13, u"Pause"},
      {0x21, u"PgUp"}, {0x22, u"PgDn"}, {0x23, u"End"},   {0x24, u"Home"},  {0x26, u"Up"},
      {0x28, u"Down"}, {0x2D, u"Ins"},  {0x60, u"Num 0"}, {0x6B, u"Num +"}, {0x6D, u"Num -"},
      {0xBB, u"Plus"}, {0xBC, u","},    {0xBD, u"Minus"}, {0xC0, u"`"},     {0xDC, u"\\"},
      {0x2F, u"#47"},  {0x40, u"#64"},  {0x5B, u"#91"},
  };
  for (const auto& [vk, name] : cases) EXPECT_EQ(keyName(vk), name) << vk;
}

TEST(ShortcutTable, ShortcutTextUsesFirstEntryAndFixedModifierOrder) {
  // Close (40003) also has Ctrl+F4 and Copy (40020) also has Ctrl+Insert, but only the key listed
  // first is shown. The last two ids have no entry and give an empty text.
  const std::pair<std::uint32_t, std::u16string> cases[] = {
      {40001, u"Ctrl+O"},
      {40003, u"Ctrl+W"},
      {40020, u"Ctrl+C"},
      {40646, u"Ctrl+Alt+F"},
      {40121, u"Ctrl+Shift+\\"},
      {40133, u"Ctrl+,"},
      {40047, u"Ctrl+Plus"},
      {40049, u"Ctrl+0"},
      {40027, u"Shift+F3"},
      {40344, u"Ctrl+Shift+`"},
      {40690, u"Alt+Up"},
      {40123, u"Ctrl+Tab"},
      {40061, u"Pause"},
      {40872, u""},
      {40195, u""},
  };
  for (const auto& [id, text] : cases) EXPECT_EQ(shortcutText(id), text) << id;
}

TEST(ShortcutTable, MenuTextAddsTabOnlyWithShortcut) {
  // In a menu text the tab starts the shortcut column, so a command without a shortcut must get
  // its text back with no tab at the end.
  EXPECT_EQ(menuTextWithShortcut(u"&Open...", 40001), u"&Open...\tCtrl+O");
  EXPECT_EQ(menuTextWithShortcut(u"&Export...", 40005), u"&Export...\tCtrl+Shift+S");
  EXPECT_EQ(menuTextWithShortcut(u"Calculate SHA-&256 of This File", 40872),
            u"Calculate SHA-&256 of This File");
}

TEST(Accelerators, AllEntriesInOrderWithVirtualKeyFlag) {
  const std::vector<AcceleratorRecord> records = buildAccelerators();
  // Stops the test here on a wrong count, as the fixed indexes below rely on it.
  ASSERT_EQ(records.size(), 52u);
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].flags, acceleratorTable[i].modifiers | kAccelVirtualKey) << i;
    EXPECT_EQ(records[i].key, acceleratorTable[i].virtualKey) << i;
    EXPECT_EQ(records[i].command, acceleratorTable[i].commandId) << i;
    // An empty sequence would mean that a table key has no Qt counterpart and could not be
    // pressed.
    EXPECT_FALSE(records[i].sequence.isEmpty()) << i;
  }
  // The second keys of Close and Copy are there too.
  EXPECT_EQ(records[4].sequence, QKeySequence(Qt::CTRL | Qt::Key_F4));
  EXPECT_EQ(records[8].sequence, QKeySequence(Qt::CTRL | Qt::Key_Insert));
  // The keypad's plus carries the keypad modifier, which keeps it apart from the plus of the main
  // keys.
  EXPECT_EQ(records[25].sequence,
            QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)));
  EXPECT_EQ(records[15].sequence, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F));
  EXPECT_EQ(records[41].sequence, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backslash));
}

TEST(Accelerators, KeyWithoutQtMatchGivesEmptySequence) {
  // An unknown key gives an empty sequence, not one made of the modifier alone.
  EXPECT_TRUE(keySequenceOf(kModCtrl, 0xFE).isEmpty());
  EXPECT_EQ(keySequenceOf(kModShift, 0x72), QKeySequence(Qt::SHIFT | Qt::Key_F3));
}

TEST(Accelerators, InstalledShortcutsDispatchTheirIds) {
  QWidget window;
  std::vector<std::uint16_t> dispatched;
  const auto shortcuts =
      installAccelerators(&window, buildAccelerators(), [&](std::uint16_t id) { dispatched.push_back(id); });
  // The table's 52 keys, then the two other forms of Ctrl++: Ctrl+Shift+= and the keypad's + without
  // its keypad flag.
  ASSERT_EQ(shortcuts.size(), 54u);
  std::set<QKeySequence> keys;
  for (QShortcut* shortcut : shortcuts) keys.insert(shortcut->key());
  EXPECT_EQ(keys.size(), 54u);  // no key is bound twice
  // The extra forms are appended after the table's keys, so shortcuts 0 to 51 still match the
  // table entries by index.
  EXPECT_EQ(shortcuts[52]->key(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus));
  EXPECT_EQ(shortcuts[53]->key(), QKeySequence(Qt::CTRL | Qt::Key_Plus));
  // Emitting the signal directly needs no key press or focused window. Entry 4 is Close's second
  // key and must send the same id, 40003, as its first.
  Q_EMIT shortcuts[4]->activated();   // Ctrl+F4
  Q_EMIT shortcuts[51]->activated();  // F1
  EXPECT_EQ(dispatched, (std::vector<std::uint16_t>{40003, 40141}));
}

TEST(CommandIds, BandsAndDispatchRanges) {
  // 40001 and 40880 are the first and last ids dispatched, and the ids just outside them are
  // refused. 40499 and 40500 show that there is no gap between them.
  EXPECT_TRUE(isDispatchedCommand(40001));
  EXPECT_TRUE(isDispatchedCommand(40499));
  EXPECT_TRUE(isDispatchedCommand(40500));
  EXPECT_TRUE(isDispatchedCommand(40880));
  EXPECT_FALSE(isDispatchedCommand(40000));
  EXPECT_FALSE(isDispatchedCommand(40881));
  EXPECT_FALSE(isDispatchedCommand(kMoveToPaneBase));
  // Both ends of a band belong to it, hence the + 1.
  EXPECT_EQ(kCustomFormatBand.last - kCustomFormatBand.first + 1, 128);
  EXPECT_EQ(kLinkedWindowBand.last - kLinkedWindowBand.first + 1, 32);
  // Each poll interval has its own command id, counted from kRefreshPollFirst to 40791. An
  // interval added without widening that range fails here.
  EXPECT_EQ(std::size(kPollIntervalsMs), std::size_t(40791 - kRefreshPollFirst + 1));
}

}  // namespace
}  // namespace qv::app
