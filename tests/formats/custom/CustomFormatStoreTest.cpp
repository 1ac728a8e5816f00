/*
 * Tests a store that keeps custom format profiles as JSON files, working on a real temporary
 * folder. Files get there through the store's own calls, after which its entries are current, or
 * by a direct write, which the store takes in only when it loads again. A load gives two views:
 * one entry for each file, with its state and diagnostics, and a shared set of the usable formats.
 * Since an id decides the file name, many checks concern which file an id stands for and which
 * files must survive a refused call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/custom/FormatDefinitionFile.h"
#include "formats/profile/ProfileReader.h"
#include "formats/profile/ProfileWriter.h"
#include "formats/samples/SamplesFile.h"
#include "support/files/TempFolder.h"
#include "support/records/FormatProfileText.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

using test::profileText;

// Gives the smallest definition that the store accepts when the id is valid: an id and a name,
// with all else at its default.
FormatDefinition definition(std::u16string id, std::u16string name = u"Billing service log") {
  FormatDefinition d;
  d.id = std::move(id);
  d.name = std::move(name);
  return d;
}

std::vector<std::u16string> names(const std::vector<CustomFormatListingEntry>& listing) {
  std::vector<std::u16string> out;
  for (const auto& file : listing) out.push_back(file.name);
  return out;
}

// Lists the usable formats in the order of the set, which is by priority and then by file, unlike
// the order of the entries.
std::vector<std::u16string> setIds(const CustomFormatStore& store) {
  std::vector<std::u16string> out;
  for (const auto& format : store.set()->formats) out.push_back(format->definition.id);
  return out;
}

// Members are built in the order they are declared, and that order matters: the folder path comes
// from the temporary folder, and the store takes the folder path. They are destroyed in reverse,
// so the temporary folder goes last. The directory itself is created only in the constructor body,
// after the store has been given its path.
struct StoreFixture : ::testing::Test {
  test::TempFolder temp;
  std::string folder = temp.path("Formats");
  CustomFormatStore store{utf8ToUtf16(folder)};

  StoreFixture() { fs::create_directory(folder); }
  // Writes past the store, so the store's entries do not show the file until a reload.
  std::string write(std::string_view name, std::string_view text) const {
    return temp.write("Formats/" + std::string(name), text);
  }
  bool exists(std::string_view name) const { return fs::exists(folder + "/" + std::string(name)); }
  std::string read(std::string_view name) const { return temp.read("Formats/" + std::string(name)); }
};

using CustomFormatStoreTest = StoreFixture;

TEST_F(CustomFormatStoreTest, ListsProfileFilesByNameIgnoringCase) {
  write("b.vnkformat.json", profileText("bbb"));
  write("B.VNKFORMAT.JSON", profileText("bbc"));
  write("a.vnkformat.json", profileText("aaa"));
  write("notes.txt", "x");
  // A folder with a profile's name must not be listed as a file.
  fs::create_directory(folder + "/d.vnkformat.json");
  auto listing = store.listFormats();
  ASSERT_TRUE(listing);
  // "B" and "b" are equal when case is ignored, and the tie is settled with the capital first. The
  // two names can stand side by side only on a file system that tells case apart.
  EXPECT_EQ(names(*listing),
            (std::vector<std::u16string>{u"a.vnkformat.json", u"B.VNKFORMAT.JSON", u"b.vnkformat.json"}));

  // A store without a folder and a store whose folder does not exist both list nothing and report
  // no error. Only ensureFolder fails, because it has no path to create.
  CustomFormatStore none{u""};
  EXPECT_TRUE(none.listFormats()->empty());
  CustomFormatStore missing{utf8ToUtf16(temp.path("nowhere"))};
  EXPECT_TRUE(missing.listFormats()->empty());
  EXPECT_EQ(none.ensureFolder().error(), makeError(ErrorKind::InvalidArgument, "custom formats: no folder"));
}

TEST_F(CustomFormatStoreTest, LoadKeepsEveryFileWithItsStateAndSetsUpTheUsableOnes) {
  write("a.vnkformat.json", profileText("alpha"));
  // The member "colour" is unknown to the reader and is there to raise a warning.
  write("b.vnkformat.json", profileText("beta", R"J(, "priority": 10, "colour": 1)J"));
  write("c.vnkformat.json", profileText("gamma"));
  write("d.vnkformat.json", profileText("alpha"));  // a duplicate id
  write("e.vnkformat.json", profileText("Broken"));
  write("f.vnkformat.json", profileText("off", R"J(, "enabled": false)J"));
  write("g.vnkformat.json", "[]");
  // One byte over the limit, so the size alone must get the file refused.
  write("h.vnkformat.json", std::string(kMaxProfileFileBytes + 1, ' '));
  ASSERT_TRUE(store.reload());

  const auto& entries = store.entries();
  ASSERT_EQ(entries.size(), 8u);
  std::vector<std::u16string> states;
  for (const auto& entry : entries) states.push_back(entry.stateText());
  // Entries keep file order and include the files that cannot be used. Of the two files with the
  // id "alpha" the first by name wins, and the later one is marked as a duplicate.
  EXPECT_EQ(states, (std::vector<std::u16string>{u"ready", u"ready", u"ready", u"duplicate id (ignored)",
                                                 u"1 error", u"disabled", u"not a format definition",
                                                 u"not a format definition"}));
  EXPECT_EQ(entries[7].diagnostics[0].message, u"The file is larger than 1024 KB");
  EXPECT_EQ(entries[7].compiled, nullptr);
  EXPECT_EQ(entries[6].diagnostics[0].message, u"A format definition must be a JSON object");
  EXPECT_EQ(entries[1].name, u"N beta");
  EXPECT_EQ(entries[0].path, utf8ToUtf16(folder + "/a.vnkformat.json"));
  // Priority 10 first, then file order among equals; the warning does not keep "beta" out.
  EXPECT_EQ(setIds(store), (std::vector<std::u16string>{u"beta", u"alpha", u"gamma"}));
  // Eight entries less the three in the set leaves five, but only four are counted: not every
  // entry that is kept out counts as unusable.
  EXPECT_EQ(store.countUnusable(), 4u);
  EXPECT_EQ(store.entryById(u"alpha")->path, utf8ToUtf16(folder + "/a.vnkformat.json"));
  EXPECT_NE(store.entryById(u"Broken"), nullptr);  // found by id, though not usable
  // Ids are matched with their case, unlike the file names in the listing.
  EXPECT_EQ(store.entryById(u"ALPHA"), nullptr);
  // Format resolution sees the same set through its narrow interface.
  EXPECT_NE(profileInForce(&store, u"beta"), nullptr);
  // The disabled profile has an entry but is not in force.
  EXPECT_EQ(profileInForce(&store, u"off"), nullptr);
  EXPECT_EQ(store.profiles().size(), 3u);
}

TEST_F(CustomFormatStoreTest, RefreshLoadsAgainOnlyWhenTheFolderChanged) {
  write("a.vnkformat.json", profileText("alpha"));
  ASSERT_TRUE(store.reload());
  // Keeps a share in the current set, to compare it by address with what later calls publish.
  auto held = store.set();
  EXPECT_FALSE(*store.reloadIfChanged());
  EXPECT_EQ(store.set(), held);

  // Moves only the modification time, by five seconds, so the change is noticed without relying on
  // the clock's resolution or on a different size.
  fs::last_write_time(folder + "/a.vnkformat.json",
                      fs::last_write_time(folder + "/a.vnkformat.json") + std::chrono::seconds(5));
  EXPECT_TRUE(*store.reloadIfChanged());
  // A reload publishes a new set and does not alter the old one in place.
  EXPECT_NE(store.set(), held);
  EXPECT_EQ(held->formats.size(), 1u);  // the old set stays whole for whoever still holds it
}

TEST_F(CustomFormatStoreTest, TheFilesBeyondTheLimitAreReportedNotDropped) {
  // 256 files of exactly 1 MiB load; the 257th by name is listed as not read.
  for (int i = 0; i <= 256; ++i) {
    std::string text = profileText(fmt::format("fmt{:03}", i));
    // Pads the profile with spaces before its last character, which keeps the JSON valid and makes
    // the file exactly as large as the limit. A profile of 200 bytes would get 1,048,376 spaces.
    text.insert(text.size() - 1, kMaxProfileFileBytes - text.size(), ' ');
    // The number is padded to three digits so that order by name equals order by number, which
    // makes f256 the file left over.
    write(fmt::format("f{:03}.vnkformat.json", i), text);
  }
  ASSERT_TRUE(store.reload());
  ASSERT_EQ(store.entries().size(), 257u);
  EXPECT_EQ(store.set()->formats.size(), 256u);
  const CustomFormatEntry& last = store.entries().back();
  // The flag sets this file apart from one that was read and found faulty.
  EXPECT_TRUE(last.notRead);
  EXPECT_EQ(last.path, utf8ToUtf16(folder + "/f256.vnkformat.json"));
  EXPECT_EQ(
      last.diagnostics.at(0).message,
      u"Not read: the folder holds more than 256 format files, and only the first 256 by name are read");
  EXPECT_EQ(store.countUnusable(), 1u);
}

TEST_F(CustomFormatStoreTest, SaveWritesTheNormalisedProfileAndIdsMapToPathsAndBack) {
  auto path = store.save(definition(u"billing"));
  ASSERT_TRUE(path) << path.error();
  EXPECT_EQ(*path, utf8ToUtf16(folder + "/billing.vnkformat.json"));
  EXPECT_EQ(*store.definitionPath(u"billing"), *path);
  EXPECT_EQ(*store.samplesPath(u"billing"), utf8ToUtf16(folder + "/billing.vnksamples.json"));
  // No reload comes before this: saving has already brought the entries up to date.
  ASSERT_NE(store.entryById(u"billing"), nullptr);
  EXPECT_EQ(store.entryById(u"billing")->path, *path);
  EXPECT_EQ(read("billing.vnkformat.json"), definitionJsonText(definition(u"billing")));
  // Windows device names mean nothing here: 'con' is an ordinary id.
  EXPECT_EQ(*store.definitionPath(u"con"), utf8ToUtf16(folder + "/con.vnkformat.json"));

  // A profile read from a file of another spelling keeps its file.
  write("Web.VNKFORMAT.JSON", profileText("web.app"));
  ASSERT_TRUE(store.reload());
  // The samples file takes its name from the profile's actual file, "Web", and not from the id
  // "web.app".
  EXPECT_EQ(*store.samplesPath(u"web.app"), utf8ToUtf16(folder + "/Web.vnksamples.json"));
  FormatDefinition web = definition(u"web.app", u"Web");
  web.priority = 7;
  // Saving goes back to the file that holds the id, with its spelling unchanged. Writing to the
  // path made from the id would leave two files with the same id, the second being ignored as a
  // duplicate.
  EXPECT_EQ(*store.save(web), utf8ToUtf16(folder + "/Web.VNKFORMAT.JSON"));
  EXPECT_EQ(store.entryById(u"web.app")->definition->priority, 7);
  EXPECT_FALSE(exists("web.app.vnkformat.json"));
}

TEST_F(CustomFormatStoreTest, SaveRefusesBadProfilesAndNeverWritesOverAFileItCouldNotRead) {
  // Two characters are too few for an id, whereas the three of "con" are accepted above.
  EXPECT_EQ(store.save(definition(u"ab")).error(),
            makeError(ErrorKind::InvalidArgument, "custom formats: invalid id"));
  FormatDefinition broken = definition(u"billing");
  // Multiline framing with nothing else set is an error in the definition, and an error stops the
  // save before any file is written.
  broken.framing.kind = FramingKind::Multiline;
  EXPECT_EQ(store.save(broken).error(),
            makeError(ErrorKind::InvalidData, "custom formats: the definition has errors"));
  FormatDefinition warned = definition(u"warned");
  // The leading dot is what raises the warning, and a warning does not stop a save.
  warned.fileMatch.extensions = {u".log"};  // a warning only
  EXPECT_TRUE(store.save(warned));
  EXPECT_FALSE(exists("billing.vnkformat.json"));

  // A file of a newer schema, and a file whose name is another profile's: not this profile, kept whole.
  const std::string newer = R"J({"schemaVersion": 2, "id": "billing"})J";
  write("billing.vnkformat.json", newer);
  write("audit.vnkformat.json", profileText("other.audit"));
  // After the reload the store knows both files, but neither counts as the profile whose id its
  // name suggests.
  ASSERT_TRUE(store.reload());
  EXPECT_EQ(store.save(definition(u"billing")).error(),
            makeError(ErrorKind::InvalidData, "custom formats: the file name holds another file"));
  EXPECT_EQ(store.save(definition(u"audit")).error(),
            makeError(ErrorKind::InvalidData, "custom formats: the file name holds another file"));
  // Both files are compared in full, so a refused save that had truncated or rewritten one would
  // be caught.
  EXPECT_EQ(read("billing.vnkformat.json"), newer);
  EXPECT_EQ(read("audit.vnkformat.json"), profileText("other.audit"));
}

TEST_F(CustomFormatStoreTest, IdsThatCouldLeaveTheFolderAreRefused) {
  const Error invalid = makeError(ErrorKind::InvalidArgument, "custom formats: invalid id");
  const FormatSample sample{u"s", u"x", {}, {}, 0};
  // Covers parent steps, separators, an absolute path, an empty id and a line break. Each has to
  // be refused before any path is built from it.
  for (std::u16string_view id : {u"../escape", u"a/b", u"..", u"", u"/etc/passwd", u"x\nb"}) {
    EXPECT_EQ(store.definitionPath(id).error(), invalid) << toUtf8(id);
    EXPECT_EQ(store.samplesPath(id).error(), invalid) << toUtf8(id);
    EXPECT_EQ(store.saveSamples(id, std::span(&sample, 1)).error(), invalid) << toUtf8(id);
    EXPECT_EQ(store.loadSamples(id).error(), invalid) << toUtf8(id);
    // Removing looks the id up among the loaded entries, so a malformed id is simply unknown here
    // and not invalid.
    EXPECT_EQ(store.remove(id).error(), makeError(ErrorKind::NotFound, "custom formats: unknown id"));
  }
  // "../escape" would have ended up in the parent of the store's folder, which is why the check
  // looks there.
  EXPECT_FALSE(fs::exists(temp.path("escape.vnksamples.json")));
  EXPECT_FALSE(fs::exists(temp.path("escape.vnkformat.json")));
}

TEST_F(CustomFormatStoreTest, CopyRefusesReplacesOrFindsAFreeId) {
  ASSERT_TRUE(store.save(definition(u"billing")));
  EXPECT_EQ(store.copyFormat(definition(u"billing"), CopyMode::Refuse).error(),
            makeError(ErrorKind::InvalidArgument, "custom formats: the id exists"));

  FormatDefinition changed = definition(u"billing", u"Changed");
  // Replacing keeps the id and overwrites the profile that has it; the result says so through its
  // flag.
  auto replaced = store.copyFormat(changed, CopyMode::Replace);
  ASSERT_TRUE(replaced);
  EXPECT_TRUE(replaced->replaced);
  EXPECT_EQ(store.entryById(u"billing")->name, u"Changed");

  auto first = store.copyFormat(definition(u"billing"), CopyMode::Copy);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->copied);
  // The first free id is the old one with "-copy" added; the following copies count on from 2.
  EXPECT_EQ(first->id, u"billing-copy");
  EXPECT_EQ(store.entryById(u"billing-copy")->name, u"Billing service log (copy)");
  EXPECT_EQ(store.copyFormat(definition(u"billing"), CopyMode::Copy)->id, u"billing-copy2");
  // An empty name falls back to "Custom format" before the suffix is added.
  EXPECT_EQ(store.copyFormat(definition(u"billing", u""), CopyMode::Copy)->id, u"billing-copy3");
  EXPECT_EQ(store.entryById(u"billing-copy3")->name, u"Custom format (copy)");

  auto fresh = store.copyFormat(definition(u"fresh"), CopyMode::Copy);
  ASSERT_TRUE(fresh);
  // An id that is still free is used as it is, even in copy mode, so neither flag is set.
  EXPECT_FALSE(fresh->copied || fresh->replaced);

  // The id has 62 characters, and "-copy" would make it 67. It is cut to 59 first, so the result
  // is exactly 64 long.
  const std::u16string longId = u"a" + std::u16string(61, u'b');
  ASSERT_TRUE(store.save(definition(longId)));
  auto cut = store.copyFormat(definition(longId), CopyMode::Copy);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->id, longId.substr(0, 59) + u"-copy");
}

TEST_F(CustomFormatStoreTest, ExportWritesTheNormalisedText) {
  write("billing.vnkformat.json", profileText("billing", R"J(, "colour": 1)J"));
  ASSERT_TRUE(store.reload());
  const std::u16string destination = utf8ToUtf16(temp.path("out.vnkformat.json"));
  ASSERT_TRUE(store.exportFormat(u"billing", destination));
  // The export is the writer's text for the loaded definition and not a byte copy of the file.
  EXPECT_EQ(temp.read("out.vnkformat.json"), definitionJsonText(*store.entryById(u"billing")->definition));
  EXPECT_EQ(store.exportFormat(u"nope", destination).error(),
            makeError(ErrorKind::NotFound, "custom formats: unknown id"));
}

TEST_F(CustomFormatStoreTest, RemoveDeletesEveryFileOfTheIdAndReportsAFailedDelete) {
  // Two files share the id. If only the first were deleted, the second would no longer be a
  // duplicate and the format would come back at the next load.
  write("a.vnkformat.json", profileText("billing"));
  write("b.vnkformat.json", profileText("billing"));
  write("a.vnksamples.json", R"J({"samples": []})J");
  write("c.vnkformat.json", profileText("keep"));
  ASSERT_TRUE(store.reload());
  ASSERT_TRUE(store.remove(u"billing"));
  EXPECT_FALSE(exists("a.vnkformat.json") || exists("b.vnkformat.json") || exists("a.vnksamples.json"));
  EXPECT_EQ(store.entries().size(), 1u);

  // A profile file that cannot be deleted: the failure is the result, and its samples stay with it.
  write("c.vnksamples.json", R"J({"samples": [{"name": "s", "text": "x"}]})J");
  // Puts a non-empty folder where the profile was, which a plain file delete cannot remove. There
  // is no reload, so the store still has its entry for "keep".
  fs::remove(folder + "/c.vnkformat.json");
  fs::create_directories(folder + "/c.vnkformat.json/inside");
  Status removed = store.remove(u"keep");
  ASSERT_FALSE(removed);
  EXPECT_STREQ(removed.error().context, "custom formats: delete");
  // The profile must therefore be deleted before its samples; the other order would lose them in
  // this case.
  EXPECT_TRUE(exists("c.vnksamples.json"));
}

TEST_F(CustomFormatStoreTest, SamplesAreSavedLoadedAndDeletedWhenNoneAreLeft) {
  ASSERT_TRUE(store.save(definition(u"billing")));
  const std::vector<FormatSample> samples = {{u"one", u"a\nb", u"app.log", u"PAY", 2},
                                             {u"two", u"c", {}, {}, 0}};
  ASSERT_TRUE(store.saveSamples(u"billing", samples));
  // Compares whole samples, so optional members must come back as they were, both filled and
  // empty.
  EXPECT_EQ(*store.loadSamples(u"billing"), samples);

  // Saving an empty list deletes the file and does not leave an empty one behind.
  ASSERT_TRUE(store.saveSamples(u"billing", {}));
  EXPECT_FALSE(exists("billing.vnksamples.json"));
  EXPECT_TRUE(store.saveSamples(u"billing", {}));  // nothing to delete is no failure
  // A missing samples file reads as an empty list and not as an error.
  EXPECT_TRUE(store.loadSamples(u"billing")->empty());
}

TEST_F(CustomFormatStoreTest, ASamplesFileThatCannotBeReadIsAnErrorAndIsNeverDeletedOnThatRead) {
  ASSERT_TRUE(store.save(definition(u"billing")));
  struct Case {
    std::string text;
    ErrorKind kind;
  };
  const Case kCases[] = {
      {R"J({"samples": [{"name": "s", "text": "x"})J", ErrorKind::InvalidData},  // cut short
      {R"J({"samples": {"name": "s"}})J", ErrorKind::InvalidData},               // not a list
      {R"J([{"name": "s"}])J", ErrorKind::InvalidData},                          // not an object
      {std::string(kMaxSamplesFileBytes + 1, ' '), ErrorKind::InvalidData},      // oversized
  };
  for (const auto& c : kCases) {
    // Each case overwrites the same file, so the store has to read it anew on every call.
    write("billing.vnksamples.json", c.text);
    auto loaded = store.loadSamples(u"billing");
    // Only the first 40 characters are printed, because the oversized case would flood the output.
    ASSERT_FALSE(loaded) << c.text.substr(0, 40);
    EXPECT_EQ(loaded.error().kind, c.kind) << c.text.substr(0, 40);
    // The failed read must leave the file exactly as it was, so that its content can still be
    // recovered.
    EXPECT_EQ(read("billing.vnksamples.json"), c.text);
  }

  // A delete that fails is a failure, not a success.
  fs::remove(folder + "/billing.vnksamples.json");
  // A non-empty folder in place of the samples file makes the delete fail.
  fs::create_directories(folder + "/billing.vnksamples.json/inside");
  Status deleted = store.saveSamples(u"billing", {});
  ASSERT_FALSE(deleted);
  EXPECT_STREQ(deleted.error().context, "custom formats: delete");
}

TEST(FormatDefinitionFileTest, ParsingGivesEachMessageOnceAndUnreadableFilesTheirError) {
  // Holds two separate mistakes: the envelope never closes its group, and the field id starts with
  // a digit.
  ParsedFormatText parsed = parseFormatDefinition(
      profileText("billing", R"J(, "envelope": "(?<a>x", "fields": [{"id": "9", "group": "a"}])J"));
  // Text that can be read as a definition gives a compiled object even when it has errors, so a
  // non-null pointer does not mean that the format is usable.
  ASSERT_NE(parsed.compiled, nullptr);
  ASSERT_EQ(parsed.diagnostics.size(), 2u);
  EXPECT_EQ(parsed.diagnostics[0].path, u"fields[0].id");      // the validation's, once
  EXPECT_EQ(parsed.diagnostics[1].path, u"envelope.pattern");  // then the compilation's
  // Faults in the content are diagnostics; the read error is kept for files that could not be
  // read, as with the missing one below.
  EXPECT_FALSE(parsed.readError);

  // Text that is not complete JSON gives no compiled object at all.
  EXPECT_EQ(parseFormatDefinition("{").compiled, nullptr);

  test::TempFolder temp;
  ParsedFormatText missing = readFormatDefinitionFile(temp.wide("none.vnkformat.json"));
  ASSERT_TRUE(missing.readError);
  EXPECT_EQ(missing.readError->kind, ErrorKind::NotFound);
  EXPECT_EQ(missing.compiled, nullptr);
}

}  // namespace
}  // namespace qv
