// metric-sets.json: every fault makes the file unreadable with a message that names it, the sets
// read back as they were written, and the store refuses what would damage the file or the names.

#include "metrics/sets/MetricSetsJson.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/text/utf/Utf.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/sets/BuiltinMetricSets.h"
#include "metrics/sets/MetricSetStore.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// One valid metric as JSON. Its key is local:\Memory\Available Bytes, which the style cases below
// have to name exactly.
constexpr char16_t kMetric[] =
    u"{\"provider\":\"pdh\",\"object\":\"Memory\",\"counter\":\"Available Bytes\",\"unit\":\"bytes\"}";

// `version` is a whole JSON member and not just a number, so a case can change its type, its value
// or even its name.
std::u16string fileOf(std::u16string_view sets, std::u16string_view version = u"\"schemaVersion\":2") {
  return u"{" + std::u16string(version) + u",\"sets\":[" + std::u16string(sets) + u"]}";
}

// `extra` is pasted in right after the metrics list, so it must bring its own leading comma.
std::u16string setOf(std::u16string_view id, std::u16string_view extra = {}) {
  return u"{\"id\":\"" + std::u16string(id) + u"\",\"name\":\"N " + std::u16string(id) + u"\",\"metrics\":[" +
         kMetric + u"]" + std::u16string(extra) + u"}";
}

// Text that is accepted by mistake fails the check here and yields an empty message, so the caller
// can go on to its next case.
std::u16string refusalOf(std::u16string_view text) {
  const auto sets = parseMetricSets(text);
  EXPECT_FALSE(sets.hasValue());
  return sets ? std::u16string() : sets.problem();
}

TEST(MetricSetsJsonTest, AFaultAnywhereRefusesTheWholeFileAndSaysWhere) {
  struct Case {
    std::u16string text;
    // Null where the wording comes from the JSON parser; then just the "not JSON: " prefix is
    // compared.
    const char16_t* message;
  };
  // Sets, metrics and styles are counted from 1 in the messages. A case with a second set or
  // metric shows that the number points at the faulty one: of two sets with the id "a", set 2 is
  // blamed.
  const Case cases[] = {
      {u"[1", nullptr},
      {fileOf(u"", u"\"schemaVersion\":3"),
       u"metric sets: schema version 3 is not supported (written by a newer Varnek?)"},
      {u"{\"sets\":[]}", u"metric sets: schema version (none) is not supported (written by a newer Varnek?)"},
      {fileOf(u"", u"\"schemaVersion\":\"2\""),
       u"metric sets: schema version 2 is not supported (written by a newer Varnek?)"},
      {u"{\"schemaVersion\":2,\"sets\":{}}", u"metric sets: no \"sets\" list"},
      {fileOf(setOf(u"builtin:x")), u"set 1: the id \"builtin:x\" is reserved"},
      {fileOf(setOf(u"a") + u"," + setOf(u"a")), u"set 2: the id \"a\" appears twice"},
      {fileOf(setOf(u"a", u",\"overlay\":1")), u"set 1: \"overlay\" must be true or false"},
      {fileOf(setOf(u"a", u",\"description\":5")), u"set 1: \"description\" must be text"},
      {fileOf(u"{\"id\":\"a\",\"name\":\"A\",\"metrics\":[" + std::u16string(kMetric) + u"," + kMetric +
              u"]}"),
       u"set 1, metric 2: listed twice"},
      {fileOf(setOf(u"a",
                    u",\"styles\":[{\"metric\":\"local:\\\\Memory\\\\Available Bytes\",\"color\":\"red\"}]")),
       u"set 1, style 1: \"red\" is not a colour (#RRGGBB)"},
      {fileOf(setOf(u"a", u",\"styles\":[{\"metric\":\"other\",\"alias\":\"x\"}]")),
       u"set 1, style 1: \"other\" is not a metric of this set"},
      {fileOf(setOf(u"a", u",\"styles\":[{\"metric\":\"local:\\\\Memory\\\\Available Bytes\"}]")),
       u"set 1, style 1: \"metric\" and a \"color\" or an \"alias\" (text) are required"},
  };
  // The input text is printed with a mismatch, since the cases have no names of their own.
  for (const Case& c : cases) {
    const std::u16string message = refusalOf(c.text);
    if (c.message != nullptr)
      EXPECT_EQ(message, c.message) << utf16ToUtf8(c.text);
    else
      EXPECT_EQ(message.rfind(u"not JSON: ", 0), 0u) << utf16ToUtf8(message);
  }
  // A first-version file holds only ids, names and metrics.
  EXPECT_FALSE(refusalOf(fileOf(setOf(u"a", u",\"description\":\"d\""), u"\"version\":1")).empty());
}

TEST(MetricSetsJsonTest, SetsReadBackAsTheyWereWritten) {
  MetricSet set;
  set.id = u"set-0123456789abcdef";
  set.name = u"Web & DB";
  set.description = u"Two \"quoted\" words";
  set.metrics = {makeMetricDefinition(u"Process", u"% Processor Time", u"nginx", u"web CPU"),
                 makeMetricDefinition(u"Memory", u"Available Bytes", u"")};
  set.styles.overlay = true;
  // The leading zeros must survive: 0x00ABCD is written as #00ABCD, six digits in upper case.
  set.styles.setColor(set.metrics[0].key, 0x00aBcD);
  set.styles.setAlias(set.metrics[1].key, u"free");
  // The built-in set is handed over as well but left out of the text, so one set is read back from
  // two.
  const std::u16string text = metricSetsJson({set, hostBasicsSet()});
  EXPECT_NE(text.find(u"\"color\":\"#00ABCD\""), std::u16string::npos);
  EXPECT_EQ(text.find(u"builtin:"), std::u16string::npos);
  auto read = parseMetricSets(text);
  ASSERT_TRUE(read.hasValue());
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ((*read)[0].name, set.name);
  EXPECT_EQ((*read)[0].description, set.description);
  // Whole definitions are compared, so the object, counter, instance and key must all come through
  // the file.
  EXPECT_EQ((*read)[0].metrics, set.metrics);
  EXPECT_EQ((*read)[0].styles, set.styles);
  // With no sets the file still has its version and an empty list, so it can be read again.
  EXPECT_EQ(metricSetsJson({}), u"{\"schemaVersion\":2,\"sets\":[]}\n");
}

TEST(MetricSetStoreTest, AddingReplacingAndRemovingKeepTheFileAndRefuseWhatWouldHarmIt) {
  test::TempFolder folder;
  const std::u16string path = folder.wide("metric-sets.json");
  MetricSetStore store(path);
  const std::vector<MetricDefinition> metrics = hostBasicsSet().metrics;
  // The blanks around the name are dropped before it is compared and quoted; otherwise they would
  // get a built-in name past the check.
  EXPECT_EQ(store.add(u"  host basics ", {}, metrics, {}).problem(),
            u"\"host basics\" is a built-in set - choose another name.");
  EXPECT_EQ(store.add(u"Empty", {}, {}, {}).problem(), u"A set has 1 to 64 metrics.");
  SeriesStyles styles;
  // The store drops a style whose key is no metric of the set, where the parser refuses it.
  // Written to the file, such a style would make the whole file unreadable.
  styles.setAlias(u"not a metric of the set", u"x");
  auto added = store.add(u"Mine", u"", metrics, styles);
  ASSERT_TRUE(added.hasValue()) << utf16ToUtf8(added.problem());
  EXPECT_TRUE(added->styles.entries().empty());
  // "MINE" clashes with "Mine", as names are compared without regard to case.
  EXPECT_EQ(store.add(u"MINE", {}, metrics, {}).problem(), u"A set named \"MINE\" exists already.");

  MetricSet changed = *added;
  changed.metrics.pop_back();
  ASSERT_TRUE(store.replace(changed).hasValue());
  // A second store on the same path knows only what the first one wrote, so this shows that the
  // replacement reached the file.
  MetricSetStore reopened(path);
  ASSERT_TRUE(reopened.find(added->id).has_value());
  EXPECT_EQ(reopened.find(added->id)->metrics.size(), metrics.size() - 1);
  // Built-in sets come first in the full list, and they cannot be removed.
  EXPECT_EQ(reopened.allSets().front().id, u"builtin:host");
  EXPECT_FALSE(reopened.remove(u"builtin:host").hasValue());
  ASSERT_TRUE(reopened.remove(added->id).hasValue());
  // Replacing needs a saved set with the same id; one that was removed is refused, not added
  // again.
  EXPECT_EQ(reopened.replace(changed).problem(),
            u"The set is no longer saved (deleted in another window?) - save it as a new set.");

  // A damaged file is never overwritten.
  std::ofstream(folder.path("metric-sets.json")) << "{\"schemaVersion\":2,\"sets\":[{\"id\":1}]}";
  // The id in the file is a number, so reading fails at set 1. The store can still be constructed
  // but keeps the problem, and adding is refused so that the damaged content stays for the user to
  // repair.
  MetricSetStore damaged(path);
  EXPECT_EQ(damaged.problem().rfind(u"metric-sets.json: set 1: ", 0), 0u) << utf16ToUtf8(damaged.problem());
  const auto refused = damaged.add(u"New", {}, metrics, {});
  ASSERT_FALSE(refused.hasValue());
  EXPECT_NE(refused.problem().find(u" - fix or move the file first"), std::u16string::npos);
}

TEST(MetricSetStoreTest, RenameAndDuplicateGoThroughTheFileWithTheirOwnRefusals) {
  test::TempFolder folder;
  const std::u16string path = folder.wide("metric-sets.json");
  MetricSetStore store(path);
  auto mine = store.add(u"Mine", u"first", hostBasicsSet().metrics, {});
  ASSERT_TRUE(mine.hasValue()) << utf16ToUtf8(mine.problem());
  ASSERT_TRUE(store.add(u"Other", {}, hostBasicsSet().metrics, {}).hasValue());

  // The name is stored without the blanks around it; the set keeps its place and metrics.
  const auto spaced = store.rename(mine->id, u"   Spaced   ", u"second");
  ASSERT_TRUE(spaced.hasValue()) << utf16ToUtf8(spaced.problem());
  // Read from the file again: the renamed set is still first of the two, so renaming does not move
  // it to the end.
  MetricSetStore reopened(path);
  ASSERT_EQ(reopened.sets().size(), 2u);
  EXPECT_EQ(reopened.sets()[0].name, u"Spaced");
  EXPECT_EQ(reopened.sets()[0].description, u"second");
  EXPECT_EQ(reopened.sets()[0].metrics, mine->metrics);
  // The new name differs from the current one just in case. If the set were compared with itself,
  // this would be refused as a duplicate.
  ASSERT_TRUE(store.rename(mine->id, u"SPACED", u"").hasValue());  // itself is left out

  struct Refusal {
    std::u16string id, name, text;
  };
  // One row per reason: a built-in id, an id that is not saved, the name of the other set once
  // trimmed and compared without case, and a name of nothing but blanks.
  const std::vector<Refusal> refusals = {
      {u"builtin:host", u"New", u"A built-in set keeps its name - duplicate it to name a copy."},
      {u"set-0000000000000000", u"New", u"The set is no longer saved."},
      {mine->id, u" other ", u"A set named \"other\" exists already."},
      {mine->id, u"   ", u"Give the set a name."},
  };
  for (const Refusal& r : refusals) {
    const auto renamed = store.rename(r.id, r.name, {});
    ASSERT_FALSE(renamed.hasValue()) << utf16ToUtf8(r.name);
    EXPECT_EQ(renamed.problem(), r.text);
  }

  // A copy of a built-in set is a user set with its metrics; a bound set is refused by its name.
  auto copy = store.duplicate(u"builtin:host", u" Host copy ");
  ASSERT_TRUE(copy.hasValue()) << utf16ToUtf8(copy.problem());
  EXPECT_EQ(copy->name, u"Host copy");
  // The copy must lose the built-in mark, or it could not be renamed or replaced later.
  EXPECT_FALSE(copy->builtin);
  EXPECT_EQ(copy->metrics, hostBasicsSet().metrics);
  // Its metrics depend on a choice made when the set is applied, so a plain copy would have no
  // fixed instance to save.
  const Checked<MetricSet> bound = store.duplicate(u"builtin:process", u"Procs");
  ASSERT_FALSE(bound.hasValue());
  EXPECT_EQ(
      bound.problem(),
      u"\"Process Diagnostics\" observes a process or an instance chosen when it is applied - apply it, "
      u"then save the selection as a new set.");
  EXPECT_EQ(store.duplicate(u"set-0000000000000000", u"X").problem(), u"The set is no longer saved.");

  // Replacing with a copy of a bound set keeps nothing of its binding.
  MetricSet changed = *findMetricSet(u"builtin:disk");
  // The id of the saved copy makes this a replacement of that set. The binding fields stay as they
  // came from the built-in set, so the empty values checked below show that the store clears them.
  changed.id = copy->id;
  changed.name = u"Disks";
  changed.builtin = false;
  const auto replaced = store.replace(changed);
  ASSERT_TRUE(replaced.hasValue()) << utf16ToUtf8(replaced.problem());
  const MetricSet stored = *store.find(copy->id);
  EXPECT_EQ(stored.binding, 0);
  EXPECT_EQ(stored.bindingObject, u"");
  EXPECT_EQ(stored.defaultInstance, u"");
}

}  // namespace
}  // namespace qv
