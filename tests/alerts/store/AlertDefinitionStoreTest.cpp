/*
 * Checks how the store reads a folder of alert files and writes single ones. Loading gives an
 * entry to each file it takes for an alert file, either accepted or with the problem that kept it
 * out, and just the accepted ones become definitions that can be found by id or number. Test files
 * are made with the same JSON writer that the store's format uses, then given names, ids or
 * numbers that clash. The write tests load their files again from a second store, and check that a
 * refused write leaves no entry behind.
 */
#include "alerts/store/AlertDefinitionStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "alerts/definitions/AlertDefinitionFile.h"
#include "core/files/FolderListing.h"
#include "core/text/utf/Utf.h"
#include "search/definition/ConditionIds.h"
#include "support/alerts/AlertDefinitions.h"
#include "support/base/CheckedProblem.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

std::string alertFileText(const AlertDefinition& alert) {
  return toUtf8(writeAlertDefinitionJson(alert));
}

AlertDefinition storedAlert(std::u16string id, std::uint32_t number) {
  AlertDefinition alert = test::diskFullAlert(number, u"/var/log/app.log");
  alert.id = std::move(id);
  return alert;
}

// As the store keeps it once loaded: every node numbered.
AlertDefinition numberedAlert(AlertDefinition alert) {
  // Definitions are compared as a whole, ids included, so an expected alert needs the same
  // numbering as a loaded one.
  assignConditionIds(alert.condition.predicate, alert.conditionSeq, alert.groupSeq);
  return alert;
}

TEST(AlertDefinitionStoreTest, LoadAcceptsGoodFilesAndListsTheOthersWithTheirProblem) {
  test::TempFolder folder;
  folder.write("a02.vnkalert.json", alertFileText(storedAlert(u"a02", 2)));
  folder.write("a01.vnkalert.json", alertFileText(storedAlert(u"a01", 1)));
  // The name differs from the id a03 by case alone, which is enough to refuse it.
  folder.write("A03.vnkalert.json", alertFileText(storedAlert(u"a03", 3)));
  // The extension is matched with case as well. This file gets no entry at all, not even one with
  // a problem.
  folder.write("a04.VNKALERT.JSON", alertFileText(storedAlert(u"a04", 4)));
  folder.write("a05.vnkalert.json", alertFileText(storedAlert(u"a05", 0)));
  // Number 2 is already held by a02, so the later file is refused.
  folder.write("a06.vnkalert.json", alertFileText(storedAlert(u"a06", 2)));
  // It has a number but no schema version. The version problem is the one reported, and the number
  // is still read.
  folder.write("b07.vnkalert.json", "{\"kind\":\"varnek.alert\",\"number\":7}");
  // One byte over 1 MiB (1,048,576 bytes). It is listed as a file that cannot be read, not as bad
  // JSON.
  folder.write("c08.vnkalert.json", std::string(1'048'577, ' '));
  // A name that is nothing but the extension is not listed, and its number 9 does not count: the
  // next number below is 8, not 10.
  folder.write(".vnkalert.json", alertFileText(storedAlert(u"", 9)));
  folder.write("notes.txt", "not an alert");
  // The name fits, but it is a folder and so gets no entry.
  std::filesystem::create_directory(folder.path("d09.vnkalert.json"));

  AlertDefinitionStore store(folder.wide());
  store.load();
  struct Expected {
    std::string name;
    std::u16string problem;  // empty: accepted
  };
  // The order is not that of writing: a01 comes before a02, and A03 stands between a02 and a05
  // despite its capital.
  const Expected expected[] = {
      {"a01.vnkalert.json", u""},
      {"a02.vnkalert.json", u""},
      {"A03.vnkalert.json", u"the file name does not match its id \"a03\""},
      {"a05.vnkalert.json", u"its number 0 is missing or taken by another alert"},
      {"a06.vnkalert.json", u"its number 2 is missing or taken by another alert"},
      {"b07.vnkalert.json",
       u"alert schema version (none) is not supported by this Varnek (it reads versions 1 to 2)"},
      {"c08.vnkalert.json", u"cannot be read: " + std::u16string(errorKindText(ErrorKind::InvalidData))},
  };
  ASSERT_EQ(store.entries().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const AlertDefinitionEntry& entry = store.entries()[i];
    EXPECT_EQ(entry.path, folder.wide(expected[i].name)) << i;
    EXPECT_EQ(entry.problem, expected[i].problem) << expected[i].name;
    EXPECT_EQ(entry.loaded, expected[i].problem.empty()) << expected[i].name;
  }
  // Entry 4 is a06. It was refused for its number and still tells which one it claimed.
  EXPECT_EQ(store.entries()[4].claimedNumber, 2u);
  EXPECT_EQ(store.entries()[5].claimedNumber, 7u);
  EXPECT_EQ(store.nextNumber(), 8u);  // the broken file still claims #7
  ASSERT_EQ(store.definitions().size(), 2u);
  EXPECT_EQ(store.definitions()[0], numberedAlert(storedAlert(u"a01", 1)));
  EXPECT_EQ(store.find(u"a02")->number, 2u);
  // Ids are looked up with case, in line with the check of the file name.
  EXPECT_FALSE(store.find(u"A02"));
  EXPECT_EQ(store.findByNumber(1)->id, u"a01");
  EXPECT_FALSE(store.findByNumber(5));
}

// Only the file listed first can be accepted: a later file with the same id is refused for that,
// whatever its name, and an earlier one with a name that is not its id for its name.
TEST(AlertDefinitionStoreTest, TheFirstOfTwoFilesWithOneIdWins) {
  test::TempFolder folder;
  folder.write("a01.vnkalert.json", alertFileText(storedAlert(u"a01", 1)));
  // The copy has a number of its own, so the shared id is the one thing that can clash.
  folder.write("a01-copy.vnkalert.json", alertFileText(storedAlert(u"a01", 2)));
  const auto listing = listDirectory(folder.wide(), false);
  ASSERT_TRUE(listing);
  // The reason for the refusal depends on which file is met first, so the test asks the listing
  // instead of assuming an order.
  const bool copyFirst = (*listing)[0].name == u"a01-copy.vnkalert.json";

  AlertDefinitionStore store(folder.wide());
  store.load();
  ASSERT_EQ(store.entries().size(), 2u);
  EXPECT_EQ(store.definitions().size(), 1u);
  // The copy is the second entry whichever file was listed first.
  const auto& refused = store.entries()[1];
  EXPECT_EQ(refused.path, folder.wide("a01-copy.vnkalert.json"));
  EXPECT_EQ(refused.problem, copyFirst ? u"the file name does not match its id \"a01\""
                                       : u"another file has the same id \"a01\"");
}

TEST(AlertDefinitionStoreTest, WrittenFilesLoadAgain) {
  test::TempFolder folder;
  const std::u16string alerts = folder.wide("Alerts");
  AlertDefinitionStore store(alerts);
  store.load();
  // The folder Alerts does not exist yet. Loading takes that as an empty store, and the first
  // write makes the folder.
  EXPECT_TRUE(store.entries().empty());
  EXPECT_EQ(store.nextNumber(), 1u);
  // writeFile keeps the id and number it is given, unlike save: 3 stays 3 although the next free
  // number is 1.
  AlertDefinition alert = storedAlert(u"a1234567890abcdef", 3);
  const auto first = store.writeFile(alert);
  ASSERT_TRUE(first) << toUtf8(test::problemOf(first));
  ASSERT_EQ(store.definitions().size(), 1u);
  alert.name = u"Disk nearly full";
  // The same id leads to the same file, so the second write replaces the alert and the count stays
  // at one.
  ASSERT_TRUE(store.writeFile(alert));
  ASSERT_EQ(store.definitions().size(), 1u);
  EXPECT_EQ(store.definitions()[0].name, u"Disk nearly full");

  AlertDefinitionStore again(alerts);
  again.load();
  ASSERT_EQ(again.definitions().size(), 1u);
  EXPECT_EQ(again.definitions()[0], numberedAlert(alert));
  EXPECT_EQ(again.entries()[0].path, alerts + u"/a1234567890abcdef.vnkalert.json");
}

TEST(AlertDefinitionStoreTest, WriteRefusals) {
  test::TempFolder folder;
  struct Case {
    std::u16string folder;
    AlertDefinition alert;
    std::u16string message;
  };
  AlertDefinition huge = storedAlert(u"a01", 1);
  // The name alone has more than 1,048,576 characters, so the JSON is over 1 MiB whatever the
  // other fields add.
  huge.name = std::u16string(1'048'577, u'x');
  const Case cases[] = {
      {u"", storedAlert(u"a01", 1), u"no folder for alerts"},
      {folder.wide(), huge, u"the alert is too large to save"},
      // The id names the file: one that leads out of the folder is refused.
      {folder.wide("Alerts"), storedAlert(u"../outside", 1),
       u"the alert id \"../outside\" cannot name a file"},
      {folder.wide("Alerts"), storedAlert(u"", 1), u"the alert id \"\" cannot name a file"},
  };
  for (const auto& c : cases) {
    // A new store for each case, so an entry found afterwards could come only from the refused
    // write.
    AlertDefinitionStore store(c.folder);
    const auto written = store.writeFile(c.alert);
    ASSERT_FALSE(written) << toUtf8(c.message);
    EXPECT_EQ(written.problem(), c.message);
    EXPECT_TRUE(store.entries().empty());
  }
  // From inside Alerts, the id ../outside would have put the file here, one folder up.
  EXPECT_FALSE(std::filesystem::exists(folder.path("outside.vnkalert.json")));

  // A folder that cannot be made: the write's own error, with the path in the message.
  folder.write("file", "x");
  // `file` is a plain file, so no folder can be made beneath it.
  AlertDefinitionStore blocked(folder.wide("file/Alerts"));
  const auto written = blocked.writeFile(storedAlert(u"a01", 1));
  ASSERT_FALSE(written);
  // Found at 0 means the message begins this way. The rest is the system's own wording and is not
  // compared.
  EXPECT_EQ(
      written.problem().find(u"could not write " + folder.wide("file/Alerts/a01.vnkalert.json") + u": "), 0u);
}

}  // namespace
}  // namespace qv
