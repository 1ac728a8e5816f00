/*
 * Runs the monitor store against real files in a temporary folder. An add validates and normalises
 * the definition, writes monitors.json, and keeps the new list only if the write succeeded. A
 * second store on the same folder shows what really reached the disk. The load must come first,
 * because its outcome decides whether later adds may write at all.
 */
#include "alerts/activation/MonitorStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "alerts/activation/PrefixedId.h"
#include "core/text/utf/Utf.h"
#include "support/base/CheckedProblem.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

MonitorDefinition metricMonitor(std::u16string name) {
  MonitorDefinition monitor;
  monitor.name = std::move(name);
  monitor.metricSet = u"builtin.process";
  return monitor;
}

// Reads the bytes without any parsing, so that a test can prove the file was not touched.
std::string monitorsFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(MonitorStoreTest, AddsWithNewIdsNormalisedSchedulesAndAtMostSixtyFour) {
  test::TempFolder folder;
  MonitorStore store(folder.wide());
  store.load();
  EXPECT_TRUE(store.loadError().empty());
  MonitorDefinition first = metricMonitor(u"first");
  first.activation.base = ActivationBase::scheduled;
  // An empty time zone is filled in as "local" by the store, whereas the schedule parser refuses
  // it. The two equal windows collapse to one.
  first.activation.schedule.timeZone.clear();
  first.activation.schedule.windows = {{1, 600, 660}, {1, 600, 660}};
  const auto added = store.add(first);
  ASSERT_TRUE(added);
  EXPECT_TRUE(isPrefixedId(added->id, u'm'));
  EXPECT_EQ(added->activation.schedule.timeZone, u"local");
  EXPECT_EQ(added->activation.schedule.windows.size(), 1u);
  // Together with the first monitor these 63 make 64, the limit. Equal names are no obstacle, as
  // the ids differ.
  for (int i = 1; i < 64; ++i) ASSERT_TRUE(store.add(metricMonitor(u"more")));
  const auto sixtyFifth = store.add(metricMonitor(u"too many"));
  ASSERT_FALSE(sixtyFifth);
  EXPECT_EQ(sixtyFifth.problem(), u"Varnek keeps at most 64 monitors");
  MonitorDefinition renamed = *added;
  renamed.name = u"renamed";
  // An add with a known id replaces that monitor in its place, so it succeeds even while the store
  // is full.
  ASSERT_TRUE(store.add(renamed));
  EXPECT_EQ(store.monitors().front().name, u"renamed");

  MonitorStore again(folder.wide());
  again.load();
  EXPECT_EQ(again.monitors(), store.monitors());
  EXPECT_EQ(again.find(added->id)->name, u"renamed");
  EXPECT_EQ(test::problemOf(again.remove(u"m0000000000000000")), u"The monitor no longer exists");
  ASSERT_TRUE(again.remove(added->id));
  EXPECT_EQ(again.monitors().size(), 63u);
}

TEST(MonitorStoreTest, RefusesBadMonitorsAndNeverOverwritesAnUnreadableFile) {
  test::TempFolder folder;
  folder.write("monitors.json", "{not json");
  MonitorStore store(folder.wide());
  store.load();
  EXPECT_FALSE(store.loadError().empty());
  EXPECT_EQ(test::problemOf(store.add(metricMonitor(u"m"))),
            u"monitors.json cannot be read (" + store.loadError() +
                u") - it is kept unchanged; fix or remove it first");
  EXPECT_EQ(monitorsFileText(folder.path("monitors.json")), "{not json");

  MonitorStore fresh(folder.wide("other"));
  fresh.load();
  MonitorDefinition nameless = metricMonitor(u"");
  const auto refused = fresh.add(nameless);
  ASSERT_FALSE(refused);
  EXPECT_FALSE(refused.problem().empty());
  // A refused add leaves nothing on disk, not even an empty list.
  EXPECT_FALSE(std::filesystem::exists(folder.path("other/monitors.json")));

  // A watched file must be a file; one not there yet is waited for.
  ASSERT_EQ(::mkfifo(folder.path("pipe.log").c_str(), 0600), 0);
  // An empty refusal marks a path that must be accepted; that is the one that does not exist yet.
  const std::pair<std::u16string, std::u16string> watched[] = {
      {folder.wide("pipe.log"), folder.wide("pipe.log") + u": not a regular file"},
      {u"/dev/null", u"/dev/null: not a regular file"},
      {folder.wide(), folder.wide() + u": a folder, not a file"},
      {folder.wide("later.log"), u""},
  };
  for (const auto& [path, refusal] : watched) {
    MonitorDefinition source;
    source.name = u"watch";
    source.kind = MonitorKind::source;
    source.path = path;
    const auto added = fresh.add(source);
    EXPECT_EQ(added.hasValue(), refusal.empty()) << toUtf8(path);
    EXPECT_EQ(test::problemOf(added), refusal) << toUtf8(path);
  }

  MonitorStore noFolder(u"");
  EXPECT_EQ(test::problemOf(noFolder.add(metricMonitor(u"m"))), u"no folder for monitors");
}

TEST(MonitorStoreTest, AFailedWriteLeavesTheListAsItWas) {
  test::TempFolder folder;
  // A regular file in the place of the folder makes the write fail whatever rights the test runs
  // with.
  folder.write("blocked", "a file where the folder should be");
  MonitorStore store(folder.wide("blocked"));
  store.load();
  const auto added = store.add(metricMonitor(u"m"));
  ASSERT_FALSE(added);
  // rfind with position 0 is a prefix test; the rest of the message depends on the system.
  EXPECT_EQ(added.problem().rfind(u"monitors.json could not be written: ", 0), 0u);
  // The monitor must not stay in memory when it is not on disk, or it would vanish at the next
  // start.
  EXPECT_TRUE(store.monitors().empty());
}

}  // namespace
}  // namespace qv
