// The picker's selection with its loaded Metric Set: the changed state, Save and Save As, Revert,
// Rename, Duplicate and Delete, and a set another window deleted meanwhile.

#include "app/metricsets/MetricSelection.h"

#include <gtest/gtest.h>

#include "metrics/definition/MetricUnits.h"
#include "metrics/sets/MetricSetStore.h"
#include "support/files/TempFolder.h"

namespace qv::app {
namespace {

class MetricSelectionTest : public ::testing::Test {
 protected:
  std::u16string storePath() const {
    const std::string path = folder.path() + "/metric-sets.json";
    return std::u16string(path.begin(), path.end());
  }
  // A user set of two metrics, stored through a store of "another window".
  MetricSet storedSet(std::u16string_view name) {
    MetricSetStore other(storePath());
    other.load();
    const Checked<MetricSet> set = other.add(name, u"", {cpu, memory}, {});
    EXPECT_TRUE(set.hasValue());
    return set ? *set : MetricSet{};
  }

  test::TempFolder folder;
  MetricSetStore store{storePath()};
  MetricSelection selection{store};
  const MetricDefinition cpu = makeMetricDefinition(u"Processor", u"% Processor Time", u"_Total");
  const MetricDefinition memory = makeMetricDefinition(u"Memory", u"Available Bytes", u"");
  const MetricDefinition queue = makeMetricDefinition(u"System", u"Processor Queue Length", u"");
};

TEST_F(MetricSelectionTest, AColourOrAnOrderChangesTheSetAndRevertUndoesIt) {
  const MetricSet set = storedSet(u"Mine");
  ASSERT_TRUE(selection.load(set.id, {}).hasValue());
  EXPECT_EQ(selection.title(), u"Mine");
  EXPECT_FALSE(selection.isChanged());
  selection.styles().setColor(cpu.key, 0x123456);
  EXPECT_EQ(selection.title(), u"Mine *");
  ASSERT_TRUE(selection.revert());
  EXPECT_EQ(selection.title(), u"Mine");
  // The same metrics in another order are a change too.
  selection.removeAt({0});
  selection.add({cpu});
  EXPECT_TRUE(selection.isChanged());
  ASSERT_TRUE(selection.revert());
  EXPECT_EQ(selection.metrics(), (std::vector<MetricDefinition>{cpu, memory}));
  EXPECT_EQ(selection.pickTitle(), u"Mine");
  EXPECT_EQ(selection.savedState().setId, set.id);
}

TEST_F(MetricSelectionTest, SaveWritesTheSetAndIsRefusedWithoutOneBuiltInOrDeletedElsewhere) {
  selection.add({cpu});
  EXPECT_EQ(selection.title(), u"Selection");
  EXPECT_EQ(selection.save().problem(), u"No saved set is loaded - use Save As.");

  ASSERT_TRUE(selection.load(u"builtin:host", {}).hasValue());
  EXPECT_EQ(selection.save().problem(),
            u"A built-in set cannot be changed - use Save As to keep this selection as your own set.");

  const MetricSet set = storedSet(u"Mine");
  ASSERT_TRUE(selection.load(set.id, {}).hasValue());
  selection.add({queue});
  const auto saved = selection.save();
  ASSERT_TRUE(saved.hasValue()) << std::string(saved.problem().begin(), saved.problem().end());
  EXPECT_FALSE(selection.isChanged());
  MetricSetStore reread(storePath());
  reread.load();
  EXPECT_EQ(reread.find(set.id)->metrics.size(), 3u);

  // Another window deletes it: Save says so and Save As still keeps the selection.
  ASSERT_TRUE(reread.remove(set.id).hasValue());
  selection.removeAt({2});
  EXPECT_EQ(selection.save().problem(),
            u"The set is no longer saved (deleted in another window?) - use Save As.");
  const Checked<MetricSet> copy = selection.saveAs(u"Kept", u"why");
  ASSERT_TRUE(copy.hasValue());
  EXPECT_EQ(selection.setId(), copy->id);
  EXPECT_EQ(selection.title(), u"Kept");
  EXPECT_FALSE(selection.builtIn());
  // A name the store refuses leaves the selection with its set.
  EXPECT_FALSE(selection.saveAs(u"Kept", u"").hasValue());
  EXPECT_EQ(selection.setId(), copy->id);
}

TEST_F(MetricSelectionTest, ABuiltInSetRevertsToItsLoadedCopyAndAGoneSetCannotBeLoaded) {
  ASSERT_TRUE(selection.load(u"builtin:host", {}).hasValue());
  const std::vector<MetricDefinition> loaded = selection.metrics();
  selection.clear();
  EXPECT_TRUE(selection.isChanged());
  EXPECT_EQ(selection.savedState().setId, u"");  // no metric of the set is left
  ASSERT_TRUE(selection.revert());
  EXPECT_EQ(selection.metrics(), loaded);

  EXPECT_EQ(selection.load(u"set-0000000000000000", {}).problem(),
            u"The set is no longer saved (deleted in another window?).");
  EXPECT_EQ(selection.metrics(), loaded);
  // A process set refuses a choice without a name and stays as it was.
  EXPECT_FALSE(selection.load(u"builtin:process", {}).hasValue());
  EXPECT_EQ(selection.setId(), u"builtin:host");
  // Bound to a pinned process, the title names it.
  ASSERT_TRUE(selection.load(u"builtin:process", {u"svc", MetricPolicy::PinPid, 42}).hasValue());
  EXPECT_EQ(selection.title(), u"svc [PID 42]");
}

TEST_F(MetricSelectionTest, RenameDuplicateAndDeleteGoThroughTheStore) {
  const MetricSet set = storedSet(u"Mine");
  ASSERT_TRUE(selection.load(set.id, {}).hasValue());
  ASSERT_TRUE(selection.rename(set.id, u"Ours", u"shared").hasValue());
  EXPECT_EQ(selection.title(), u"Ours");
  EXPECT_FALSE(selection.rename(u"builtin:host", u"Other", u"").hasValue());

  const Checked<MetricSet> copy = selection.duplicate(set.id, u"Ours again");
  ASSERT_TRUE(copy.hasValue());
  EXPECT_EQ(copy->metrics, set.metrics);
  EXPECT_EQ(selection.setId(), set.id);
  EXPECT_FALSE(selection.duplicate(u"builtin:process", u"Procs").hasValue());

  // Deleting the loaded set keeps the selection, without a set.
  ASSERT_TRUE(selection.deleteSet(set.id).hasValue());
  EXPECT_FALSE(selection.hasSet());
  EXPECT_EQ(selection.metrics().size(), 2u);
  EXPECT_EQ(selection.title(), u"Selection");
  EXPECT_FALSE(selection.deleteSet(u"builtin:host").hasValue());
}

TEST_F(MetricSelectionTest, RowsAreAddedOnceReplacedWithTheirStyleAndRemovedWithIt) {
  EXPECT_EQ(selection.add({cpu, memory, cpu}), 2u);
  EXPECT_EQ(selection.add({memory}), 0u);
  selection.styles().setColor(cpu.key, 0x4E79A7);
  selection.setSeriesName(0, u"  busy ");
  // The new metric takes the old one's style; an id selected elsewhere is refused.
  ASSERT_TRUE(selection.replaceAt(0, queue));
  EXPECT_EQ(selection.styles().get(queue.key).color, 0x4E79A7u);
  EXPECT_EQ(selection.styles().get(queue.key).alias, u"busy");
  EXPECT_TRUE(selection.styles().get(cpu.key).empty());
  EXPECT_FALSE(selection.replaceAt(0, memory));
  EXPECT_FALSE(selection.replaceAt(5, cpu));
  selection.removeAt({0, 0, 9});
  EXPECT_EQ(selection.metrics(), (std::vector<MetricDefinition>{memory}));
  EXPECT_TRUE(selection.styles().entries().empty());

  std::vector<MetricDefinition> many;
  for (int i = 0; i < 70; ++i)
    many.push_back(
        makeMetricDefinition(u"Process", u"Thread Count",
                             u"p" + std::u16string(1, u'a' + i % 26) + std::u16string(1, u'a' + i / 26)));
  EXPECT_EQ(selection.add(many), 63u);
  EXPECT_EQ(selection.metrics().size(), 64u);
}

}  // namespace
}  // namespace qv::app
