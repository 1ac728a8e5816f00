/*
 * Runs a SavedSearchStore against a real temporary folder and checks both the entries it holds and
 * the files it leaves on disk. A test builds a store on a folder, calls reload() to list what is
 * there, and then adds, renames, updates, removes, imports or exports. Files from outside the
 * store are made with fileText, under names and ids the test picks, so that they can clash or
 * disagree. Most refusals are compared by their exact message, so rewording a message in the store
 * means changing it here too.
 */
#include "search/saved/SavedSearchStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "search/saved/SavedSearchFile.h"
#include "support/base/CheckedProblem.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Builds a small definition that add() accepts: one default source and a group holding one text
// condition. Passing an empty text gives the definition that is refused with "Condition 1: type
// the text to find".
SearchDefinition textSearch(std::u16string text) {
  SearchDefinition definition;
  definition.sources.emplace_back();
  definition.predicate = PredicateNode::group({PredicateNode::textNode(std::move(text), false)});
  return definition;
}

// The id goes into the JSON, not into a file name. The caller names the file separately, so the
// two can be made to disagree.
std::string fileText(std::u16string id, std::u16string name) {
  SavedSearch search;
  search.id = std::move(id);
  search.name = std::move(name);
  search.createdUtc = search.modifiedUtc = 133'500'000'000'000'000;
  search.definition = textSearch(u"error");
  return utf16ToUtf8(writeSavedSearchJson(search));
}

// Compares only the end of the path, because the temporary folder's part is not known in advance.
// Callers pass a leading slash so that a longer file name with the same ending cannot match. The
// result points into the store's own list and is good only until that list changes; it is null
// when nothing matches.
const SavedSearchStore::Entry* entryNamed(const SavedSearchStore& store, std::u16string_view fileName) {
  for (const auto& entry : store.entries()) {
    if (std::u16string_view(entry.path).ends_with(fileName)) return &entry;
  }
  return nullptr;
}

TEST(SavedSearchStore, AddsWritesAndNoticesOutsideChanges) {
  test::TempFolder temp;
  SavedSearchStore store(temp.wide("Searches"));
  store.reload();
  EXPECT_TRUE(store.entries().empty());

  auto definition = textSearch(u"error");
  // Gives the condition an id, so that the later check for an empty id proves that add() dropped
  // it.
  definition.predicate.id = u"G1";
  const auto added = store.add(u"  Errors  ", u"every error", definition);
  ASSERT_TRUE(added) << toUtf8(test::problemOf(added));
  EXPECT_EQ(added->name, u"Errors");
  EXPECT_EQ(added->version, 1u);
  EXPECT_EQ(added->id.size(), 17u);
  EXPECT_EQ(added->definition.predicate.id, u"") << "stored without condition ids";
  // The time is kept as a multiple of 10,000 units. The whole-struct comparison below also needs
  // the returned search to equal what reading the file gives back.
  EXPECT_EQ(added->createdUtc % 10'000, 0);
  EXPECT_FALSE(store.refreshIfChanged()) << "the store's own write is no outside change";

  // A second store on the same folder shares no memory with the first, so whatever it finds must
  // have come from the file.
  SavedSearchStore other(temp.wide("Searches"));
  other.reload();
  ASSERT_NE(other.findById(added->id), nullptr);
  EXPECT_EQ(*other.findById(added->id), *added);
  // Lookup by name ignores case and surrounding spaces. Comparing pointers works because both
  // lookups return the same entry of the same store.
  EXPECT_EQ(other.findByName(u" errors "), other.findById(added->id));

  temp.write("Searches/s2.vnksearch.json", fileText(u"s2", u"Another"));
  // A true result means the list is already reloaded: s2 is found without another reload(). The
  // new state then becomes the one to compare with, so the next call gives false.
  EXPECT_TRUE(store.refreshIfChanged());
  EXPECT_NE(store.findById(u"s2"), nullptr);
  EXPECT_FALSE(store.refreshIfChanged());
}

TEST(SavedSearchStore, UnreadableFilesStayListedWithTheirProblem) {
  test::TempFolder temp;
  temp.write("s1.vnksearch.json", fileText(u"s1", u"First"));
  temp.write("renamed.vnksearch.json", fileText(u"s9", u"Renamed"));
  temp.write("broken.vnksearch.json", "{");
  // One byte over 1,048,576 is refused while reading. The file of exactly that size below is read
  // and then fails for its content, which is only spaces, so its problem must not begin with
  // "cannot be read".
  temp.write("big.vnksearch.json", std::string(1'048'577, ' '));
  temp.write("exact.vnksearch.json", std::string(1'048'576, ' '));
  temp.write(".vnksearch.json", fileText(u"s3", u"Too short a name"));
  temp.write("other.json", fileText(u"s4", u"Not ours"));
  SavedSearchStore store(temp.wide());
  store.reload();
  // Seven files give five entries: ".vnksearch.json" has nothing before the suffix and
  // "other.json" lacks the suffix, so neither is listed. Of the five, only s1 loads, which leaves
  // four unreadable.
  ASSERT_EQ(store.entries().size(), 5u);
  EXPECT_EQ(store.unreadableCount(), 4u);
  EXPECT_TRUE(store.entries()[0].search) << "loaded searches come first";
  EXPECT_EQ(entryNamed(store, u"/renamed.vnksearch.json")->problem,
            u"the file name does not match its id \"s9\"");
  // Only the start is compared, since the rest of the message describes the particular parse
  // error.
  EXPECT_TRUE(entryNamed(store, u"/broken.vnksearch.json")->problem.starts_with(u"not valid JSON: "));
  EXPECT_EQ(entryNamed(store, u"/big.vnksearch.json")->problem, u"cannot be read: invalid data");
  EXPECT_FALSE(entryNamed(store, u"/exact.vnksearch.json")->problem.starts_with(u"cannot be read"));
}

TEST(SavedSearchStore, TwoFilesWithOneIdLoadOnce) {
  test::TempFolder temp;
  temp.write("s1.vnksearch.json", fileText(u"s1", u"First"));
  temp.write("copy.vnksearch.json", fileText(u"s1", u"Copy"));
  SavedSearchStore store(temp.wide());
  store.reload();
  ASSERT_EQ(store.entries().size(), 2u);
  ASSERT_EQ(store.unreadableCount(), 1u);
  const auto& problem = store.entries()[1].problem;
  // The copy breaks two rules at once: its id is taken and its file name differs from its id.
  // Either message is accepted, so the test does not depend on which check comes first.
  EXPECT_TRUE(problem == u"another file has the same id \"s1\"" ||
              problem == u"the file name does not match its id \"s1\"")
      << toUtf8(problem);
}

TEST(SavedSearchStore, RefusesWithItsMessages) {
  test::TempFolder temp;
  SavedSearchStore store(temp.wide());
  store.reload();
  // This entry is the one that "ERRORS" collides with below, and the only one that may be left at
  // the end.
  ASSERT_TRUE(store.add(u"Errors", u"", textSearch(u"error")));
  // Each row breaks one rule and keeps its other fields valid, so the expected message does not
  // depend on the order of the store's checks. The name of 121 characters is one over the limit.
  const struct {
    std::u16string name;
    std::u16string description;
    SearchDefinition definition;
    std::u16string_view message;
  } kCases[] = {
      {u"   ", u"", textSearch(u"x"), u"Give the saved search a name"},
      {std::u16string(121, u'n'), u"", textSearch(u"x"), u"A name has at most 120 characters"},
      {u"a\tb", u"", textSearch(u"x"), u"A name cannot contain control characters"},
      {u"New", std::u16string(2'001, u'd'), textSearch(u"x"), u"The description is too long"},
      {u"ERRORS", u"", textSearch(u"x"),
       u"A saved search named \"ERRORS\" already exists - choose another name, or save over it"},
      {u"New", u"", textSearch(u""), u"Condition 1: type the text to find"},
  };
  for (const auto& c : kCases) {
    const auto result = store.add(c.name, c.description, c.definition);
    ASSERT_FALSE(result) << toUtf8(c.message);
    EXPECT_EQ(result.problem(), c.message);
  }
  // The condition is valid here, so the source alone causes the refusal. Messages count from 1:
  // sources[0] is reported as "Source 1".
  auto session = textSearch(u"x");
  session.sources[0].kind = SourceKind::session;
  session.sources[0].session = 5;
  const auto refused = store.add(u"New", u"", session);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.problem().starts_with(u"Source 1 is the results of search #5"))
      << toUtf8(refused.problem());
  EXPECT_EQ(store.entries().size(), 1u);

  // A store built without a folder still answers add() with a problem.
  SavedSearchStore none;
  EXPECT_EQ(test::problemOf(none.add(u"New", u"", textSearch(u"x"))), u"no folder for saved searches");
}

TEST(SavedSearchStore, RenamesUpdatesAndRemoves) {
  test::TempFolder temp;
  SavedSearchStore store(temp.wide());
  store.reload();
  const auto first = store.add(u"Errors", u"", textSearch(u"error"));
  const auto second = store.add(u"Warnings", u"", textSearch(u"warn"));
  ASSERT_TRUE(first && second);

  // Names clash without regard to case, but an entry does not clash with itself: the rename below
  // from "Errors" to "ERRORS" is accepted.
  EXPECT_EQ(test::problemOf(store.rename(second->id, u"errors", u"")),
            u"A saved search named \"errors\" already exists");
  const auto renamed = store.rename(first->id, u"ERRORS", u"described");
  ASSERT_TRUE(renamed) << toUtf8(test::problemOf(renamed));
  EXPECT_EQ(renamed->name, u"ERRORS");
  // Renaming leaves the version alone; the update to "fatal" below raises it to 2.
  EXPECT_EQ(renamed->version, 1u);
  EXPECT_EQ(test::problemOf(store.rename(u"s404", u"x", u"")), u"That saved search does not exist any more");

  // Keeps the file's text to show that an update with an equal definition changes neither the
  // version nor a byte on disk.
  const std::string before = temp.read(utf16ToUtf8(first->id) + ".vnksearch.json");
  const auto unchanged = store.update(first->id, textSearch(u"error"));
  ASSERT_TRUE(unchanged) << toUtf8(test::problemOf(unchanged));
  EXPECT_EQ(unchanged->version, 1u);
  EXPECT_EQ(temp.read(utf16ToUtf8(first->id) + ".vnksearch.json"), before);
  const auto changed = store.update(first->id, textSearch(u"fatal"));
  ASSERT_TRUE(changed) << toUtf8(test::problemOf(changed));
  EXPECT_EQ(changed->version, 2u);
  EXPECT_EQ(store.findById(first->id)->definition.predicate.children[0].text, u"fatal");

  const auto removed = store.remove(first->id);
  EXPECT_TRUE(removed) << toUtf8(test::problemOf(removed));
  EXPECT_EQ(store.findById(first->id), nullptr);
  // A saved file holds JSON text, so an empty read shows that its content is gone from the folder.
  EXPECT_TRUE(temp.read(utf16ToUtf8(first->id) + ".vnksearch.json").empty());
  EXPECT_EQ(test::problemOf(store.remove(first->id)), u"That saved search does not exist any more");
  // The store's own writes and its removal are already accounted for, so none of them looks like
  // an outside change.
  EXPECT_FALSE(store.refreshIfChanged());
}

TEST(SavedSearchStore, ImportsUnderANewIdAndNameAndExports) {
  test::TempFolder temp;
  SavedSearchStore store(temp.wide("Searches"));
  store.reload();
  const auto original = store.add(u"Errors", u"", textSearch(u"error"));
  ASSERT_TRUE(original);
  // The export goes beside the Searches folder, not into it, so it does not become an entry of
  // this store.
  const auto exported = store.exportFile(original->id, temp.wide("export.vnksearch.json"));
  ASSERT_TRUE(exported) << toUtf8(test::problemOf(exported));

  // The file carries an id and a name that this store already uses, so both are replaced.
  // Numbering starts at 2 and takes the next free number: "Errors (2)" here, then "Errors (3)" for
  // the same file.
  const auto imported = store.importFile(temp.wide("export.vnksearch.json"));
  ASSERT_TRUE(imported) << toUtf8(test::problemOf(imported));
  EXPECT_NE(imported->id, original->id);
  EXPECT_EQ(imported->name, u"Errors (2)");
  const auto third = store.importFile(temp.wide("export.vnksearch.json"));
  ASSERT_TRUE(third);
  EXPECT_EQ(third->name, u"Errors (3)");

  // "[]" is valid JSON but not an object, so this reaches the check of the content rather than a
  // parse error.
  temp.write("bad.vnksearch.json", "[]");
  EXPECT_EQ(test::problemOf(store.importFile(temp.wide("bad.vnksearch.json"))),
            u"not a usable saved search: not a saved search (a JSON object expected)");
  EXPECT_EQ(test::problemOf(store.importFile(temp.wide("missing.vnksearch.json"))),
            u"cannot read the file: not found");
  EXPECT_EQ(test::problemOf(store.exportFile(u"s404", temp.wide("x.json"))),
            u"That saved search does not exist any more");
}

TEST(SavedSearchStore, ImportNeverWritesOverAFileThatFailedToLoad) {
  test::TempFolder temp;
  // A separate store makes the export, so its id is not among the loaded searches of the store
  // that imports it.
  SavedSearchStore source(temp.wide("Other"));
  source.reload();
  const auto exported = source.add(u"Errors", u"", textSearch(u"error"));
  ASSERT_TRUE(exported);
  ASSERT_TRUE(source.exportFile(exported->id, temp.wide("export.vnksearch.json")));

  // The folder holds a damaged file under the id the import carries: it is not loaded but kept.
  const std::string damaged = "{\"kind\":\"varnek.savedSearch\",";
  std::filesystem::create_directories(temp.path("Searches"));
  temp.write("Searches/" + utf16ToUtf8(exported->id) + ".vnksearch.json", damaged);
  SavedSearchStore store(temp.wide("Searches"));
  store.reload();
  // The id looks free among the loaded searches although a file on disk has it. An import that
  // checked only loaded ids would replace the damaged file, which someone may still want to
  // repair.
  ASSERT_EQ(store.findById(exported->id), nullptr);
  const auto imported = store.importFile(temp.wide("export.vnksearch.json"));
  ASSERT_TRUE(imported) << toUtf8(test::problemOf(imported));
  EXPECT_NE(imported->id, exported->id);
  EXPECT_EQ(temp.read("Searches/" + utf16ToUtf8(exported->id) + ".vnksearch.json"), damaged);
}

// Unreadable files use up the limit too: 500 of them fill the store, file 501 is left out of the
// list, and add() is refused although no search has loaded.
TEST(SavedSearchStore, AtMostFiveHundredEntriesReadableOrNot) {
  test::TempFolder temp;
  for (int i = 0; i < 500; ++i) temp.write(fmt::format("junk{}.vnksearch.json", i), "{");
  SavedSearchStore store(temp.wide());
  store.reload();
  EXPECT_EQ(store.unreadableCount(), 500u);
  temp.write("more.vnksearch.json", "{");
  store.reload();
  EXPECT_EQ(store.entries().size(), 500u);
  EXPECT_EQ(test::problemOf(store.add(u"New", u"", textSearch(u"x"))),
            u"At most 500 saved searches - delete some first");
}

}  // namespace
}  // namespace qv
