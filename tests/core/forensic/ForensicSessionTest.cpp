/*
 * Tests which outputs a forensic session allows, keeps in memory or refuses, and what its write
 * log records. startForensicSession sets the process-wide session that classifyOutputPlace,
 * checkForensicOutput and forensicWriteSnapshot then use, so a test starts its session before it
 * asks them anything. validateOutputRoot turns a folder argument into the pair of given and
 * resolved path, which goes either into a restricted session or straight to checkBelowOutputRoot.
 * The folders, links and pipe are real ones in a temporary folder, since several rules depend on
 * what the file system holds.
 */
#include "core/forensic/ForensicSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "core/base/Error.h"
#include "core/forensic/ForensicOutputRoot.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

using test::TempFolder;

// The session is process-wide: every test starts its own and leaves a normal one behind.
class ForensicSessionTest : public ::testing::Test {
 protected:
  // The runtime folder is moved below the temporary folder before a session starts. The
  // memory-only test counts on it when it expects "runtime/Varnek/x.tmp" to be logged as TEMP with
  // only "Varnek/x.tmp" behind it.
  void SetUp() override {
    std::filesystem::create_directories(temp.path("data"));
    std::filesystem::create_directories(temp.path("runtime"));
    std::filesystem::create_directories(temp.path("case/sub"));
    ::setenv("XDG_RUNTIME_DIR", temp.path("runtime").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_RUNTIME_DIR");
    startForensicSession(PersistenceMode::Normal, std::nullopt, {}, {});
  }
  // The trailing slash is deliberate: the test of this mode checks that the session stores the
  // folder without it.
  void startMemoryOnly() {
    startForensicSession(PersistenceMode::MemoryOnly, std::nullopt, temp.wide("data/"), {});
  }
  // ASSERT macros need a function that returns void, so a refused root is reported with EXPECT and
  // an empty pair goes on to the caller.
  OutputRootPair root() const {
    auto validated = validateOutputRoot(temp.wide("case"));
    EXPECT_TRUE(validated.root) << toUtf8(validated.message);
    return validated.root.value_or(OutputRootPair{});
  }
  void startRestricted() {
    startForensicSession(PersistenceMode::RestrictedOutput, root(), temp.wide("data"), {});
  }

  // googletest builds a new fixture object for each test, so files and links made by one test are
  // not shared with the next.
  TempFolder temp;
};

TEST_F(ForensicSessionTest, NormalSessionAllowsEverythingAndRecordsNothing) {
  startForensicSession(PersistenceMode::Normal, std::nullopt, temp.wide("data"), {});
  EXPECT_FALSE(forensicSession().active);
  // The path lies in the data folder, which the other two modes keep in memory; a normal session
  // allows it for all four kinds.
  for (auto kind : {OutputKind::File, OutputKind::Remove, OutputKind::Registry, OutputKind::Shell}) {
    EXPECT_EQ(classifyOutputPlace(kind, temp.wide("data/x")), OutputPlace::Allowed);
  }
  EXPECT_TRUE(checkForensicOutput(u"/anywhere/x.csv"));
  // Four classifications and one check came before, and none of them was counted.
  EXPECT_EQ(forensicWriteSnapshot().total, 0u);
}

TEST_F(ForensicSessionTest, MemoryOnlyClassifiesByPlace) {
  startMemoryOnly();
  ASSERT_TRUE(forensicSession().active);
  EXPECT_EQ(forensicSession().dataFolders.front(), temp.wide("data"));  // stored without the trailing slash

  struct Case {
    OutputKind kind;
    std::u16string path;
    OutputPlace place;
    std::u16string what;
    std::u16string where;
  };
  // A path in the data folder is logged relative to it, the folder itself as ".". "data-other"
  // begins with the same letters but is a different folder, so the comparison has to end at a
  // separator. "/var/x/../y.log" is logged as "/var/y.log", with the dots already worked out. The
  // Registry and Shell rows get their label from the kind of output, not from a known folder.
  const Case cases[] = {
      {OutputKind::File, temp.wide("data/Alerts/a.json"), OutputPlace::KeptInMemory, u"Varnek data folder",
       u"Alerts/a.json"},
      {OutputKind::Folder, temp.wide("data/"), OutputPlace::KeptInMemory, u"Varnek data folder", u"."},
      {OutputKind::File, temp.wide("data-other/x"), OutputPlace::Refused, u"elsewhere",
       temp.wide("data-other/x")},
      {OutputKind::Rename, temp.wide("runtime/Varnek/x.tmp"), OutputPlace::Refused, u"TEMP", u"Varnek/x.tmp"},
      {OutputKind::File, u"/var/x/../y.log", OutputPlace::Refused, u"elsewhere", u"/var/y.log"},
      {OutputKind::Registry, u"/home/u/.config/autostart/varnek.desktop", OutputPlace::Refused,
       u"Desktop integration", u"/home/u/.config/autostart/varnek.desktop"},
      {OutputKind::Shell, u"varnek.desktop", OutputPlace::Refused, u"Menu entry tasks", u"varnek.desktop"},
  };
  // Each call also adds a log entry, so the order of the rows is the order in which the log is
  // compared below.
  for (const auto& c : cases) EXPECT_EQ(classifyOutputPlace(c.kind, c.path), c.place) << toUtf8(c.path);

  const auto refused = checkForensicOutput(temp.wide("case/report.html"));
  ASSERT_FALSE(refused);
  // rfind with position 0 can match only at the start, so this tests a prefix and leaves the rest
  // of the message open.
  EXPECT_EQ(refused.problem().rfind(u"Forensic Mode (memory only): nothing is saved on this computer", 0),
            0u);

  const ForensicWriteLog log = forensicWriteSnapshot();
  // Seven rows and the refused report make eight entries. The two rows in the data folder are kept
  // in memory; the other five and the report give the six refusals.
  ASSERT_EQ(log.entries.size(), std::size(cases) + 1);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(log.entries[i].kind, cases[i].kind);
    EXPECT_EQ(log.entries[i].disposition, cases[i].place);
    EXPECT_EQ(log.entries[i].what, cases[i].what);
    EXPECT_EQ(log.entries[i].where, cases[i].where);
  }
  EXPECT_EQ(log.entries.back().what, u"output (memory only)");
  EXPECT_EQ(log.total, 8u);
  EXPECT_EQ(log.keptInMemory, 2u);
  EXPECT_EQ(log.refused, 6u);
  EXPECT_GT(log.entries.front().firstSeen, 130000000000000000);  // after 2012, in ticks since 1601
}

TEST_F(ForensicSessionTest, WriteLogCountsRepeatsAndStopsAtItsBound) {
  startMemoryOnly();
  // Repeats of the same kind, place and path share one entry and raise its count, so a writer that
  // tries again and again cannot fill the log.
  for (int i = 0; i < 1000; ++i) classifyOutputPlace(OutputKind::File, u"/var/same.log");
  ForensicWriteLog log = forensicWriteSnapshot();
  ASSERT_EQ(log.entries.size(), 1u);
  EXPECT_EQ(log.entries[0].count, 1000u);
  EXPECT_LE(log.entries[0].firstSeen, log.entries[0].lastSeen);

  // With the entry from above, this loop offers one distinct path more than the log holds. The
  // last one gets no entry and sets the overflow flag, but the totals still count it: 1000 repeats
  // plus one for each pass.
  for (std::size_t i = 1; i <= kMaxForensicWriteEntries; ++i) {
    recordForensicWrite(OutputKind::File, OutputPlace::Refused, u"elsewhere",
                        asciiToUtf16(std::to_string(i)));
  }
  log = forensicWriteSnapshot();
  EXPECT_EQ(log.entries.size(), kMaxForensicWriteEntries);
  EXPECT_TRUE(log.overflow);
  EXPECT_EQ(log.total, 1000u + kMaxForensicWriteEntries);
  EXPECT_EQ(log.refused, log.total);
}

TEST_F(ForensicSessionTest, OutputRootRules) {
  const OutputRootPair pair = root();
  const std::string caseDir = temp.path("case");
  temp.write("case/single.txt", "x");
  temp.write("case/twice.txt", "x");
  temp.write("outside.txt", "x");
  // The second name raises the link count of twice.txt to two; single.txt keeps one name and is
  // admitted.
  ASSERT_EQ(::link((caseDir + "/twice.txt").c_str(), (caseDir + "/twice-again.txt").c_str()), 0);
  ASSERT_EQ(::symlink((caseDir + "/sub").c_str(), (caseDir + "/to-sub").c_str()), 0);
  ASSERT_EQ(::symlink((caseDir + "/single.txt").c_str(), (caseDir + "/to-single").c_str()), 0);
  // This link leads out of the case folder. Worked out as text alone,
  // "sub/to-data/../../single.txt" would become "single.txt", which is admitted, so the link has
  // to be noticed before the dots are removed.
  ASSERT_EQ(::symlink(temp.path("data").c_str(), (caseDir + "/sub/to-data").c_str()), 0);
  ASSERT_EQ(::mkfifo((caseDir + "/pipe").c_str(), 0600), 0);

  const std::u16string prefix = u"Forensic Mode: output is restricted to " + pair.fullPath;
  const std::u16string linkReason =
      prefix + u" (a junction or a link below the output root is never crossed)";
  struct Case {
    std::string path;       // below the case folder unless it starts with "/"
    std::u16string reason;  // empty: admitted
  };
  // "Exports/rows.csv" is admitted although neither the folder nor the file exists yet, so a
  // missing part of the path is no reason to refuse. The refused rows compare the whole message,
  // because each rule has its own wording behind the shared prefix.
  const Case cases[] = {
      {"Exports/rows.csv", u""},
      {"single.txt", u""},
      {"sub", u""},
      {"", u""},  // the root itself
      {"LPT0", u""},
      {"nul.txt", u""},  // device names are ordinary names here
      {"../outside.txt", prefix + u" - " + pair.fullPath + u"/../outside.txt is outside it"},
      {"twice.txt", prefix + u" (the file has another name elsewhere - a hard link)"},
      {"to-sub/x.txt", linkReason},  // a link that stays inside the root is still refused
      {"to-single", linkReason},
      {"sub/to-data/../../single.txt", linkReason},  // ".." after a link goes where the link leads
      {"pipe", prefix + u" (a reserved device name)"},
      {"sub/a\tb.txt", prefix + u" (a control character in the name)"},
  };
  for (const auto& c : cases) {
    // The empty row becomes the case folder with a slash at its end, which still counts as the
    // root.
    const auto admitted = checkBelowOutputRoot(pair, utf8ToUtf16(caseDir + "/" + c.path));
    EXPECT_EQ(admitted.hasValue(), c.reason.empty()) << c.path;
    if (!admitted) {
      EXPECT_EQ(admitted.problem(), c.reason) << c.path;
    }
  }
  const auto relative = checkBelowOutputRoot(pair, u"relative/x.txt");
  ASSERT_FALSE(relative);
  EXPECT_EQ(relative.problem(), prefix + u" (not an ordinary absolute path)");
  // An empty path gets the bare prefix with no reason behind it, unlike the relative path above.
  const auto empty = checkBelowOutputRoot(pair, u"");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.problem(), prefix);
  // A pair with one empty half counts as no root at all, even for a path below a folder that does
  // exist.
  const auto noRoot = checkBelowOutputRoot(OutputRootPair{u"/x", u""}, pair.fullPath + u"/a");
  ASSERT_FALSE(noRoot);
  EXPECT_EQ(noRoot.problem(), u"Forensic Mode: no output root - nothing is written");
}

TEST_F(ForensicSessionTest, ValidateOutputRoot) {
  temp.write("file.txt", "x");
  ASSERT_EQ(::symlink(temp.path("case").c_str(), temp.path("case-link").c_str()), 0);
  const std::u16string full = temp.wide("case");

  // Blanks, tabs and slashes at the end are dropped, so the root compares equal however it was
  // typed.
  EXPECT_EQ(validateOutputRoot(full + u" \t").root->fullPath, full);
  EXPECT_EQ(validateOutputRoot(full + u"//").root->fullPath, full);
  // The file system root is a single slash and must survive that trimming.
  EXPECT_EQ(validateOutputRoot(u"/").root->fullPath, u"/");
  // A link may be the root itself; only links below the root are refused. The pair keeps both the
  // path as given and the folder it leads to.
  const auto viaLink = validateOutputRoot(temp.wide("case-link"));
  ASSERT_TRUE(viaLink.root);
  EXPECT_EQ(viaLink.root->fullPath, temp.wide("case-link"));
  // canonical is used for the expected value because the temporary folder may itself be reached
  // through a link.
  EXPECT_EQ(viaLink.root->resolvedPath, utf8ToUtf16(std::filesystem::canonical(temp.path("case")).string()));

  struct Case {
    std::u16string argument;
    std::u16string message;
  };
  // The refusals show the steps in order: something must be left after trimming, the path must be
  // absolute, the folder must exist, and it must be a folder. The message names the trimmed path,
  // so "missing/" is reported as "missing".
  const Case refusals[] = {
      {u"  ", u"--output-root needs the folder where Evidence and reports may be written"},
      {u"case", u"--output-root: give the full path of a folder (\"/media/Case-0042\"), not a relative one"},
      {temp.wide("missing/"),
       u"--output-root: the folder does not exist - create it first (Varnek never creates the output "
       u"root): " +
           temp.wide("missing")},
      {temp.wide("file.txt"), u"--output-root: this is a file, not a folder: " + temp.wide("file.txt")},
  };
  for (const auto& c : refusals) {
    const auto result = validateOutputRoot(c.argument);
    EXPECT_FALSE(result.root) << toUtf8(c.argument);
    EXPECT_EQ(result.message, c.message);
  }
}

TEST_F(ForensicSessionTest, RestrictedOutputAdmitsTheRootAndRefusesElsewhere) {
  startRestricted();
  const ForensicSession& session = forensicSession();
  ASSERT_TRUE(session.hasOutputRoot);
  EXPECT_EQ(session.outputRoot, temp.wide("case"));

  EXPECT_EQ(classifyOutputPlace(OutputKind::File, temp.wide("case/Evidence/p.zip")), OutputPlace::Allowed);
  EXPECT_EQ(classifyOutputPlace(OutputKind::File, temp.wide("data/settings.ini")), OutputPlace::KeptInMemory);
  EXPECT_EQ(classifyOutputPlace(OutputKind::File, u"/var/x.txt"), OutputPlace::Refused);
  // An output of this kind is refused even below the root: the root opens a place for files, not
  // for desktop integration.
  EXPECT_EQ(classifyOutputPlace(OutputKind::Registry, temp.wide("case/x")), OutputPlace::Refused);

  EXPECT_TRUE(checkForensicOutput(temp.wide("case/export.csv")));
  const auto outside = checkForensicOutput(temp.wide("case/../x.csv"));
  ASSERT_FALSE(outside);
  EXPECT_NE(outside.problem().find(u"is outside it"),
            std::u16string::npos);  // the rule's own reason reaches the user

  const ForensicWriteLog log = forensicWriteSnapshot();
  // Six questions were asked, and the two that were allowed left no entry. What remains is
  // settings.ini, /var/x.txt, the Registry output and x.csv, in that order.
  ASSERT_EQ(log.entries.size(), 4u);
  EXPECT_EQ(log.entries[1].what, u"outside the output root");
  EXPECT_EQ(log.entries[1].where, u"/var/x.txt");
  EXPECT_EQ(log.entries[2].what, u"Desktop integration");
  // The log holds the path with "case/.." worked out, while the refusal is still decided against
  // the root.
  EXPECT_EQ(log.entries[3].where, temp.wide("x.csv"));
  // The Error carries no folder, so the text takes the output root from the session that is
  // running.
  EXPECT_EQ(errorText(Error{ErrorKind::ForensicRefused, 0, "w"}),
            u"not written - Forensic Mode: output is restricted to " + temp.wide("case"));
}

// The root may hold the data folder (the home folder as the root) or lie inside it: Varnek's own state
// stays in memory either way, and only a root inside the data folder takes what lies below it.
TEST_F(ForensicSessionTest, DataFolderStaysInMemoryWhereverTheRootIs) {
  // One call makes both the data folder and a case folder inside it, so the rows below can nest
  // the root either way.
  std::filesystem::create_directories(temp.path("home/.local/share/Varnek/case"));
  const std::u16string data = temp.wide("home/.local/share/Varnek");
  struct Case {
    const char* root;
    const char* path;
    OutputPlace place;
    // The expected answer of checkForensicOutput. It is false for KeptInMemory too: a file the
    // user asked for would not reach the disk there, so that place is not accepted for it.
    bool userMayChoose;
  };
  // The inner folder decides. With "home" as the root, the data folder inside it stays in memory,
  // but "home/Exports/rows.csv" is allowed. With the root at "Varnek/case", the evidence below it
  // is allowed and its neighbour recent.txt stays in memory. When both are the same folder, the
  // data folder wins.
  const Case cases[] = {
      {"home", "home/.local/share/Varnek/settings.ini", OutputPlace::KeptInMemory, false},
      {"home", "home/.local/share/Varnek", OutputPlace::KeptInMemory, false},
      {"home", "home/Exports/rows.csv", OutputPlace::Allowed, true},
      {"home/.local/share/Varnek/case", "home/.local/share/Varnek/case/Evidence/p.zip", OutputPlace::Allowed,
       true},
      {"home/.local/share/Varnek/case", "home/.local/share/Varnek/recent.txt", OutputPlace::KeptInMemory,
       false},
      // The data folder as the root: everything in it is Varnek's own, so nothing is saved there.
      {"home/.local/share/Varnek", "home/.local/share/Varnek/settings.ini", OutputPlace::KeptInMemory, false},
      {"home/.local/share/Varnek", "home/.local/share/Varnek/Exports/x.csv", OutputPlace::KeptInMemory,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.root) + " " + c.path);
    const auto validated = validateOutputRoot(temp.wide(c.root));
    ASSERT_TRUE(validated.root);
    // Each row replaces the session of the row before, so no root carries over.
    startForensicSession(PersistenceMode::RestrictedOutput, validated.root, data, {});
    EXPECT_EQ(classifyOutputPlace(OutputKind::File, temp.wide(c.path)), c.place);
    const auto admitted = checkForensicOutput(temp.wide(c.path));
    EXPECT_EQ(admitted.hasValue(), c.userMayChoose) << (admitted ? "" : toUtf8(admitted.problem()));
  }
}

}  // namespace
}  // namespace qv
