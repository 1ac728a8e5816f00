/*
 * Runs the store's changing operations (save, update, enable, remove and the move of old rules)
 * against a real temporary folder. The fixture loads the store before each test, as the operations
 * work on what has been loaded. Results are checked both in the returned definition and on disk,
 * by counting files or loading a second store from the same folder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "alerts/store/AlertDefinitionStore.h"
#include "core/text/utf/Utf.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/base/CheckedProblem.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

class AlertStoreChanges : public ::testing::Test {
 protected:
  AlertStoreChanges() { store.load(); }
  // The alert files in the folder.
  std::size_t fileCount() const {
    std::size_t count = 0;
    // With an error code the iterator does not throw when the folder is missing. It becomes the
    // end iterator and the count is 0.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path("Alerts"), ignored))
      if (entry.path().filename().string().ends_with(".vnkalert.json")) ++count;
    return count;
  }
  // Declared before the store, which takes its path from it. Members are built in this order and
  // destroyed in reverse, so the folder outlives the store.
  test::TempFolder folder;
  AlertDefinitionStore store{folder.wide("Alerts")};
};

TEST_F(AlertStoreChanges, SaveGivesIdNumberAndConditionIds) {
  AlertDefinition alert = test::diskFullAlert(9, u"/var/log/app.log");
  alert.name = u"  Disk full  ";
  const auto saved = store.save(alert);
  ASSERT_TRUE(saved);
  EXPECT_NE(saved->id, alert.id);
  EXPECT_EQ(saved->id.size(), 17u);
  // The 9 the alert came with is not kept: the first save into an empty store gets 1.
  EXPECT_EQ(saved->number, 1u);
  EXPECT_EQ(saved->name, u"Disk full");
  EXPECT_EQ(saved->condition.predicate.children[0].id, u"C1");
  AlertDefinitionStore reloaded(folder.wide("Alerts"));
  reloaded.load();
  EXPECT_EQ(reloaded.find(saved->id), *saved);

  alert.name.clear();
  EXPECT_EQ(test::problemOf(store.save(alert)), u"Give the alert a name");
  EXPECT_EQ(fileCount(), 1u);
}

TEST_F(AlertStoreChanges, UpdateRaisesTheVersionOnlyWhenTheMeaningChanges) {
  const AlertDefinition saved = *store.save(test::diskFullAlert(1, u"/var/log/app.log"));
  AlertDefinition edited = saved;
  // Switching an alert off does not change what it looks for, so the version stays at 1.
  edited.enabled = false;
  EXPECT_EQ(store.update(edited)->version, 1u);
  edited.name = u"Disk nearly full";
  edited.condition.predicate.children[0].id.clear();
  edited.condition.predicate.children[0].text = u"disk nearly full";
  const auto changed = store.update(edited);
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->version, 2u);
  EXPECT_EQ(changed->condition.predicate.children[0].id, u"C1");  // kept at its place
  EXPECT_EQ(store.update(*changed)->version, 2u);                 // unchanged: nothing written

  EXPECT_EQ(store.setEnabled(saved.id, true)->version, 2u);
  EXPECT_TRUE(store.remove(saved.id));
  EXPECT_EQ(test::problemOf(store.update(edited)),
            u"The alert no longer exists (deleted, or its file cannot be read)");
  EXPECT_FALSE(store.remove(saved.id));
  EXPECT_EQ(fileCount(), 0u);
}

TEST_F(AlertStoreChanges, OldRulesMoveOnceIntoFreeNumbers) {
  ASSERT_TRUE(store.save(test::diskFullAlert(1, u"/var/log/app.log")));  // number 1
  AlertRule taken;
  taken.id = 1;
  taken.pattern = u"x";
  AlertRule unreadable = taken;
  unreadable.id = 4;
  unreadable.name = u"Broken";
  unreadable.structured = true;
  unreadable.pattern = u"=";  // no field condition: the save check refuses it
  unreadable.path = u"/var/log/kern.log";
  AlertRule good = taken;
  good.id = 3;
  good.name = u"Panics";
  good.pattern = u"panic";
  good.path = u"/var/log/kern.log";
  // Of the three rules one moves: number 1 is already held by the saved alert, the second is
  // refused, and the third keeps its own number 3.
  EXPECT_EQ(store.migrateRules({taken, unreadable, good}), 1u);
  ASSERT_TRUE(store.findByNumber(3));
  EXPECT_EQ(store.findByNumber(3)->name, u"Panics");
  // One past the highest number in use, 3. The refused rule did not reserve its 4.
  EXPECT_EQ(store.nextNumber(), 4u);
}

}  // namespace
}  // namespace qv
