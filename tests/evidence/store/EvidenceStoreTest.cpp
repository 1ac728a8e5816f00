/*
 * Runs the evidence store against a temporary data folder and checks both its answers and the
 * files it leaves. Tests prepare catalog.jsonl, packages/ and .work/ by hand, open a store on
 * them, and compare the listing with what is then on disk. The catalogue is a journal of lines
 * replayed at open, and packages without a line are recovered from their archives. One store at a
 * time may hold the folder, so a test that reopens it lets go of the first store before opening
 * the next.
 */
#include "evidence/store/EvidenceStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/base/Format.h"
#include "core/ids/Sha256.h"
#include "core/text/utf/Utf.h"
#include "evidence/package/EvidencePackageId.h"
#include "evidence/support/PackageFixture.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

constexpr const char* kBusy = "open the evidence catalog (another Varnek may use this data folder)";
// 64 lowercase hex digits, the form a catalogue line's hash must have to be accepted.
const std::string kCatalogSha(64, 'a');

// Makes one catalogue line without its line feed. Doubled braces are fmt's escape for a single
// one, and \\t reaches the file as the JSON escape for a tab, which separates the two source
// names. The note goes in unescaped, so it must hold no quote or backslash.
std::string packageLine(std::string_view id, std::string_view note = "", std::string_view sha = kCatalogSha) {
  return fmt::format(
      "{{\"t\":\"pkg\",\"id\":\"{}\",\"created\":5,\"note\":\"{}\",\"sources\":\"a.log\\tb.log\","
      "\"bytes\":100,\"sha256\":\"{}\"}}",
      id, note, sha);
}

// Sixteen lowercase hex digits, zero-padded: 1 gives ev-0000000000000001 and 100 gives
// ev-0000000000000064.
std::string idOf(int n) {
  return fmt::format("ev-{:016x}", n);
}

// Counts line feeds, so a last line without one would not be counted.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Creates the store's folders before any store exists, so that a test can put catalogues, packages
// and leftovers there for open() to find.
class EvidenceStoreTest : public ::testing::Test {
 protected:
  EvidenceStoreTest() {
    std::filesystem::create_directories(folder.path("Evidence/packages"));
    std::filesystem::create_directories(folder.path("Evidence/.work"));
  }

  // The store comes back unopened, and each test calls open() itself. The callback captures the
  // fixture to count changes, so the store must not outlive it.
  std::unique_ptr<EvidenceStore> makeStore() {
    EvidenceStoreConfig config;
    config.root = folder.wide("Evidence");
    return std::make_unique<EvidenceStore>(config, [this] { ++changes; });
  }

  // A package written as a capture would leave it in packages/, with the manifest naming `id`.
  std::vector<std::uint8_t> packageNamed(std::u16string_view id) {
    auto manifest = test::packageManifest();
    manifest.packageId = std::u16string(id);
    return test::packageBytes(test::packageMembers(), manifest);
  }
  // The file name comes from `fileId` and not from the manifest inside, so a test can make the two
  // disagree.
  void putPackage(std::string_view fileId, const std::vector<std::uint8_t>& bytes) {
    folder.write("Evidence/packages/" + std::string(fileId) + ".zip",
                 std::string(bytes.begin(), bytes.end()));
  }

  test::TempFolder folder;
  int changes = 0;
};

TEST_F(EvidenceStoreTest, TheCatalogueIsAJournalAndBadLinesAreCompactedAway) {
  // Replayed in order: the second line for id 1 replaces the first, and its \r\n ending does no
  // harm. Id 2 is added and then deleted. Ids 3 and 4 are refused for a hash of 63 digits and one
  // in capitals, and the last line is not JSON. One entry is left.
  folder.write("Evidence/catalog.jsonl", packageLine(idOf(1), "first") + "\n" +
                                             packageLine(idOf(1), "second") + "\r\n" + packageLine(idOf(2)) +
                                             "\n\n{\"t\":\"del\",\"id\":\"" + idOf(2) + "\"}\n" +
                                             packageLine(idOf(3), "", std::string(63, 'a')) + "\n" +
                                             packageLine(idOf(4), "", std::string(64, 'A')) + "\nnot json\n");
  auto store = makeStore();
  ASSERT_TRUE(store->open());
  const auto listing = store->list(0, 500);
  ASSERT_EQ(listing.total, 1u);
  EXPECT_EQ(listing.entries[0].note, u"second");
  EXPECT_EQ(listing.entries[0].sources, (std::vector<std::u16string>{u"a.log", u"b.log"}));
  EXPECT_EQ(listing.entries[0].nSources, 2u);  // the names' count when the line has none
  // No archive was written for id 1. The entry stays listed and is marked, but the 100 bytes its
  // line claims do not count in storeBytes().
  EXPECT_TRUE(listing.entries[0].archiveMissing);
  EXPECT_EQ(store->storeBytes(), 0u);
  EXPECT_EQ(lineCount(folder.read("Evidence/catalog.jsonl")), 1u);  // the bad lines forced a compaction
  // Neither opening nor the compaction during it calls the change callback.
  EXPECT_EQ(changes, 0);
}

TEST_F(EvidenceStoreTest, ALongCatalogueIsCompactedOnlyPastTwiceItsEntriesAndAHundred) {
  for (const std::size_t lines : {300u, 301u}) {
    std::string text;
    // The ids run from 1 to 100 over and over, so both files hold 100 entries and differ just in
    // how many lines were written for them.
    for (std::size_t i = 0; i < lines; ++i) text += packageLine(idOf(static_cast<int>(i % 100 + 1))) + "\n";
    folder.write("Evidence/catalog.jsonl", text);
    auto store = makeStore();
    ASSERT_TRUE(store->open());
    // The limit is 2 * 100 + 100 = 300 lines. At 300 the file is left alone; at 301 it is
    // rewritten with one line per entry.
    EXPECT_EQ(lineCount(folder.read("Evidence/catalog.jsonl")), lines == 300 ? 300u : 100u) << lines;
  }
}

TEST_F(EvidenceStoreTest, ACommittedPackageIsListedWithItsShaFileAndNeverReplaced) {
  auto store = makeStore();
  ASSERT_TRUE(store->open());
  const std::u16string id = newEvidencePackageId(test::kPackageCreated);
  auto work = store->createPartial(id);
  ASSERT_TRUE(work);
  // The id's partial file exists by now, so a second request for it is refused instead of sharing
  // the file.
  EXPECT_EQ(store->createPartial(id).error().context, std::string_view("create an evidence package"));
  EXPECT_EQ(store->createPartial(u"ev-x").error(), makeError(ErrorKind::InvalidArgument, "evidence store"));
  const auto bytes = packageNamed(id);
  // Stands in for the capture: the finished archive is written at the partial path that
  // commitPackage() moves into packages/.
  folder.write("Evidence/.work/" + toUtf8(id) + ".zip.partial", std::string(bytes.begin(), bytes.end()));
  auto manifest = test::packageManifest();
  manifest.packageId = id;
  test::listArtifacts(manifest, test::packageMembers());
  const std::u16string sha = sha256Hex(bytes);
  auto entry = store->commitPackage(*work, manifest, bytes.size(), sha);
  ASSERT_TRUE(entry) << entry.error();
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(entry->sha256, sha);
  // These values come from the manifest, which has one source, two scope entries and the state
  // "complete".
  EXPECT_EQ(entry->nEvidence, 1u);
  EXPECT_EQ(entry->scope, 2u);
  EXPECT_EQ(entry->complete, u"complete");
  // The line has the form sha256sum uses for binary files: the hash, a space, an asterisk and the
  // file name.
  EXPECT_EQ(folder.read("Evidence/packages/" + toUtf8(id) + ".zip.sha256"),
            toUtf8(sha) + " *" + toUtf8(id) + ".zip\n");
  EXPECT_EQ(store->storeBytes(), bytes.size());
  ASSERT_TRUE(store->find(id));

  // A second package of the same id does not replace the first.
  folder.write("Evidence/.work/other.zip.partial", "other");
  auto again = store->commitPackage(folder.wide("Evidence/.work/other.zip.partial"), manifest, 5, sha);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().context, std::string_view("move the evidence package into the store"));
  EXPECT_EQ(folder.read("Evidence/packages/" + toUtf8(id) + ".zip"), std::string(bytes.begin(), bytes.end()));

  // Another store (another Varnek on this data folder) cannot open it meanwhile.
  auto second = makeStore();
  // The first store is still alive here and holds the catalogue, which is what makes this open
  // fail.
  const Status refused = second->open();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().context, std::string_view(kBusy));
}

TEST_F(EvidenceStoreTest, OpeningRecoversPackagesWithoutALineAndRebuildsALostCatalogue) {
  const std::u16string good = u"ev-0000000000002000";
  const std::u16string changed = u"ev-0000000000003000";
  putPackage(toUtf8(good), packageNamed(good));
  auto damaged = packageNamed(changed);
  // 30 is the fixed part of a ZIP local header and 31 the length of
  // "sources/source-001/original.txt"; 10 more lands within the data. The manifest at the
  // archive's end stays readable.
  damaged[30 + 31 + 10] ^= 1;  // inside the first member's data: the package still names its id
  putPackage(toUtf8(changed), damaged);
  putPackage("ev-0000000000004000", packageNamed(u"ev-0000000000009999"));  // names another id
  putPackage("ev-000000000000ABCD", packageNamed(u"ev-000000000000abcd"));  // not a package id
  auto half = packageNamed(u"ev-0000000000005000");
  half.resize(half.size() / 2);
  putPackage("ev-0000000000005000", half);  // half written: no manifest to read
  folder.write("Evidence/.work/ev-0000000000006000.zip.partial", "half");
  folder.write("Evidence/.work/keep.zip.partial", "not ours");
  // Shows that the leftover is there before the open, so its absence afterwards is the store's
  // doing.
  ASSERT_TRUE(std::filesystem::exists(folder.path("Evidence/.work/ev-0000000000006000.zip.partial")));

  auto store = makeStore();
  ASSERT_TRUE(store->open());
  // The sound package and the damaged one are recovered. Recovery needs a readable manifest that
  // names the file's own id; it does not require the members to match their hashes.
  EXPECT_EQ(store->recoveredCount(), 2u);
  const auto listing = store->list(0, 500);
  ASSERT_EQ(listing.total, 2u);
  EXPECT_EQ(listing.entries[0].id, changed);  // newest first
  EXPECT_EQ(listing.entries[1].id, good);
  // The first argument skips entries, so starting at 1 leaves out the newest and begins with the
  // older package.
  EXPECT_FALSE(store->list(1, 500).entries.empty());
  EXPECT_EQ(store->list(1, 500).entries[0].id, good);
  // The hash recorded is that of the archive as it was found, damage included.
  EXPECT_EQ(listing.entries[0].sha256, sha256Hex(damaged));
  EXPECT_FALSE(std::filesystem::exists(folder.path("Evidence/.work/ev-0000000000006000.zip.partial")));
  // A partial file is cleared away when it is named by a package id; one with another name is left
  // alone.
  EXPECT_TRUE(std::filesystem::exists(folder.path("Evidence/.work/keep.zip.partial")));
  EXPECT_TRUE(std::filesystem::exists(folder.path("Evidence/packages/" + toUtf8(good) + ".zip.sha256")));
  EXPECT_EQ(lineCount(folder.read("Evidence/catalog.jsonl")), 2u);

  // The catalogue lost: the next open lists the same packages again from the files.
  store.reset();
  // The store was let go just before, so the catalogue is not held open when it is removed.
  std::filesystem::remove(folder.path("Evidence/catalog.jsonl"));
  store = makeStore();
  ASSERT_TRUE(store->open());
  EXPECT_EQ(store->recoveredCount(), 2u);
  EXPECT_EQ(store->list(0, 500).total, 2u);
}

TEST_F(EvidenceStoreTest, CatalogueOnlyChangesAndRemoval) {
  const std::u16string id = u"ev-0000000000002000";
  putPackage(toUtf8(id), packageNamed(id));
  auto store = makeStore();
  // No catalogue exists yet, so the package gets its entry by recovery during this open.
  ASSERT_TRUE(store->open());
  ASSERT_TRUE(store->linkIncident(id, u"00000000000000ab"));
  EXPECT_EQ(store->find(id)->incident, u"00000000000000ab");
  // An incident id is 16 lowercase hex digits: the first is too short and the second has capitals.
  for (const auto bad : {u"abc", u"00000000000000AB"}) {
    EXPECT_EQ(store->linkIncident(id, bad).error(), makeError(ErrorKind::InvalidArgument, "evidence store"));
  }
  // An empty incident is accepted and takes the link off again.
  ASSERT_TRUE(store->linkIncident(id, u""));
  ASSERT_TRUE(store->requestDeletion(id, u"aiClient", 77));
  EXPECT_EQ(store->find(id)->delReq, u"aiClient");
  ASSERT_TRUE(store->clearDeletionRequest(id));
  const std::string catalog = folder.read("Evidence/catalog.jsonl");
  // The search starts before the file's final line feed and finds the one ahead of it, so `last`
  // is the final line. With a single line rfind gives npos, and adding 1 wraps to 0, the start of
  // the text.
  const std::string last = catalog.substr(catalog.rfind('\n', catalog.size() - 2) + 1);
  // Cleared values are left out of the line altogether, not written as empty strings.
  EXPECT_EQ(last.find("delReq"), std::string::npos);
  EXPECT_EQ(last.find("incident"), std::string::npos);
  EXPECT_EQ(store->linkIncident(u"ev-0000000000000001", u"").error(),
            makeError(ErrorKind::NotFound, "evidence package"));

  ASSERT_TRUE(store->remove(id));
  EXPECT_FALSE(std::filesystem::exists(folder.path("Evidence/packages/" + toUtf8(id) + ".zip")));
  EXPECT_FALSE(store->find(id));
  EXPECT_EQ(store->remove(id).error(), makeError(ErrorKind::NotFound, "evidence package"));
  // Two links, a deletion request, its clearing and the removal make five. Refused calls do not
  // count, nor does the recovery at open.
  EXPECT_EQ(changes, 5);
  store.reset();
  store = makeStore();
  ASSERT_TRUE(store->open());
  EXPECT_EQ(store->list(0, 500).total, 0u);
}

TEST_F(EvidenceStoreTest, AStoredPackageIsVerifiedAgainstItsRecordedHash) {
  const std::u16string id = u"ev-0000000000002000";
  const std::u16string other = u"ev-0000000000003000";
  putPackage(toUtf8(id), packageNamed(id));
  putPackage(toUtf8(other), packageNamed(other));
  auto store = makeStore();
  ASSERT_TRUE(store->open());
  // An unknown id gives no result at all, whereas a listed package whose archive is gone still
  // gets a verdict, as the end of this test shows.
  EXPECT_FALSE(store->verify(u"ev-0000000000000001"));
  auto valid = store->verify(id);
  ASSERT_TRUE(valid);
  EXPECT_EQ(valid->verdict, EvidenceVerdict::valid);
  EXPECT_TRUE(valid->archiveHashChecked);

  // Another package's archive copied over this one's name.
  std::filesystem::copy_file(folder.path("Evidence/packages/" + toUtf8(other) + ".zip"),
                             folder.path("Evidence/packages/" + toUtf8(id) + ".zip"),
                             std::filesystem::copy_options::overwrite_existing);
  auto swapped = store->verify(id);
  ASSERT_TRUE(swapped);
  EXPECT_EQ(swapped->verdict, EvidenceVerdict::modified);
  // The copied archive is a sound package in itself; what gives it away is the hash and the id on
  // record for this entry.
  EXPECT_EQ(swapped->problems,
            (std::vector<std::u16string>{
                u"the archive's SHA-256 is not the one recorded when the package was saved",
                u"the archive holds another package (ev-0000000000003000)"}));

  std::filesystem::remove(folder.path("Evidence/packages/" + toUtf8(id) + ".zip"));
  auto gone = store->verify(id);
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->verdict, EvidenceVerdict::incomplete);
  ASSERT_EQ(gone->problems.size(), 1u);
  EXPECT_TRUE(gone->problems[0].starts_with(u"the archive is missing from the Evidence Store ("))
      << toUtf8(gone->problems[0]);
}

TEST_F(EvidenceStoreTest, FailureRecordsKeepTheLastFiftyOfThirtyDays) {
  // One day in ticks of 100 ns: 86,400 seconds times 10,000,000.
  constexpr std::int64_t kDay = 864'000'000'000;
  auto store = makeStore();
  ASSERT_TRUE(store->open());
  for (int i = 1; i <= 51; ++i) {
    EvidenceFailureRecord record;
    record.id = u"ev-" + utf8ToUtf16(fmt::format("{:016x}", i));
    // The records end one tick apart, so their order by time is the order of their numbers.
    record.ended = 100 * kDay + i;
    record.code = u"capture_failed";
    record.reason = std::u16string(1500, u'r');
    store->recordFailure(record);
  }
  auto failures = store->failures();
  // 51 records went in and the oldest fell out. The ids are hexadecimal: 0x33 is 51, the newest,
  // and 2 is the oldest left. The reason is cut from 1500 characters to 1000.
  ASSERT_EQ(failures.size(), 50u);
  EXPECT_EQ(failures.front().id, u"ev-0000000000000033");  // newest first
  EXPECT_EQ(failures.back().id, u"ev-0000000000000002");
  EXPECT_EQ(failures.front().reason.size(), 1000u);

  store->dismissFailure(u"ev-0000000000000033");
  EXPECT_FALSE(store->findFailure(u"ev-0000000000000033"));
  EvidenceFailureRecord late;
  late.id = u"ev-00000000000000ff";
  late.ended = 100 * kDay + 2 + 29 * kDay + kDay / 2;  // 29.5 days after the oldest kept, 31 after none
  store->recordFailure(late);
  // Dismissing one left 49, and this record makes 50 again, so neither the count nor the age limit
  // drops anything.
  EXPECT_EQ(store->failures().size(), 50u);
  late.id = u"ev-0000000000000100";
  // Thirty days before this record is day 101 plus 40 ticks, later than every record made in the
  // loop. The one numbered ff ended about a day and a half before this one and stays.
  late.ended = 100 * kDay + 31 * kDay + 40;
  store->recordFailure(late);
  failures = store->failures();
  EXPECT_TRUE(std::none_of(failures.begin(), failures.end(),
                           [&](const auto& f) { return f.ended < 100 * kDay + 40; }));
  EXPECT_TRUE(store->findFailure(u"ev-00000000000000ff"));

  // They are read back at the next open.
  store.reset();
  store = makeStore();
  ASSERT_TRUE(store->open());
  // Compared with the count from before the close, so what had been dropped or dismissed must not
  // come back.
  EXPECT_EQ(store->failures().size(), failures.size());
}

}  // namespace
}  // namespace qv
