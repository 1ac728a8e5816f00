/*
 * Checks how a ledger keeps one target per source index and a capped list of entries beside them.
 * The bookkeeping test replays rows of steps on a fresh ledger, turns each target into a line of
 * text and compares the whole list. The remaining tests cover file history details, the entry cap,
 * and the fields that makeScopeEntry derives from a path alone.
 */
#include "search/ledger/ScopeLedger.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"

namespace qv {
namespace {

// One ledger operation of a bookkeeping table.
struct LedgerStep {
  // The op selects which fields count: matches reads count, finish reads searched and reason,
  // unfinished reads only reason and ignores source.
  enum Op { inScope, started, matches, finish, unfinished } op = inScope;
  std::int32_t source = 0;
  std::uint64_t count = 0;  // matches
  bool searched = true;     // finish
  std::u16string_view reason = {};
};

// The target after the steps: "in|started|finished|outcome|matches|reason", "-" for fields not set.
std::string targetText(const ScopeTarget& t) {
  // An unfinished target prints "-|-" for both finished and outcome, so its outcome is never
  // compared. An empty reason leaves a trailing bar, as in "out|-|-|-|7|".
  return std::string(t.inScope ? "in" : "out") + "|" + (t.started ? "started" : "-") + "|" +
         (t.finished ? "finished|" + toUtf8(scopeOutcomeName(t.outcome)) : "-|-") + "|" +
         std::to_string(t.matches) + "|" + toUtf8(t.reason);
}

TEST(ScopeLedgerTest, TargetBookkeeping) {
  struct Case {
    const char* label;
    std::vector<LedgerStep> steps;
    // Position is the source index, so gaps must be listed too: a step on source 5 alone needs six
    // strings.
    std::vector<std::string> targets;
  };
  // The rows show what each step implies. Starting or finishing a target also puts it in scope,
  // and a finish with no earlier start reports it as started. Adding matches does neither, which
  // is why source 3 in the last row stays out of scope and is not closed by the unfinished step.
  const Case cases[] = {
      {"index -1 changes nothing",
       {{LedgerStep::finish, -1, 0, false, u"x"}, {LedgerStep::matches, -1, 5}},
       {}},
      {"touching 5 creates 0..5, only 5 in scope",
       {{LedgerStep::started, 5}},
       {"out|-|-|-|0|", "out|-|-|-|0|", "out|-|-|-|0|", "out|-|-|-|0|", "out|-|-|-|0|", "in|started|-|-|0|"}},
      {"matches add up, zero adds nothing",
       {{LedgerStep::matches, 0, 3}, {LedgerStep::matches, 0, 0}, {LedgerStep::matches, 0, 4}},
       {"out|-|-|-|7|"}},
      {"finished searched and incomplete",
       {{LedgerStep::finish, 0, 0, true, u""}, {LedgerStep::finish, 1, 0, false, u"a.log: the file changed"}},
       {"in|started|finished|searched|0|", "in|started|finished|incomplete|0|a.log: the file changed"}},
      {"a stopped search: started incomplete, registered notRead, finished kept, out of scope left",
       {{LedgerStep::inScope, 0},
        {LedgerStep::inScope, 1},
        {LedgerStep::inScope, 2},
        {LedgerStep::finish, 0, 0, true, u""},
        {LedgerStep::started, 1},
        {LedgerStep::matches, 1, 2},
        {LedgerStep::matches, 3, 1},
        {LedgerStep::unfinished, 0, 0, true, u"cancelled"}},
       {"in|started|finished|searched|0|", "in|started|finished|incomplete|2|cancelled",
        "in|-|finished|notRead|0|cancelled", "out|-|-|-|1|"}},
  };
  for (const Case& c : cases) {
    ScopeLedger ledger;
    for (const LedgerStep& s : c.steps) {
      switch (s.op) {
        case LedgerStep::inScope:
          ledger.markInScope(s.source);
          break;
        case LedgerStep::started:
          ledger.markStarted(s.source);
          break;
        case LedgerStep::matches:
          ledger.addMatches(s.source, s.count);
          break;
        case LedgerStep::finish:
          ledger.finishTarget(s.source, s.searched, s.reason);
          break;
        case LedgerStep::unfinished:
          // Both arguments get the same text, so these rows cannot tell which of the two reasons a
          // target received.
          ledger.finishUnfinished(s.reason, s.reason);
          break;
      }
    }
    std::vector<std::string> got;
    for (const ScopeTarget& t : ledger.targets()) got.push_back(targetText(t));
    EXPECT_EQ(got, c.targets) << c.label;
  }
}

TEST(ScopeLedgerTest, ProvenanceIsKeptPerTarget) {
  ScopeLedger ledger;
  // Source 1 is used so that target 0 has to be created as well, giving two targets.
  ledger.setFileHistoryInfo(1, u"app", 3, u"numbered", true);
  const auto targets = ledger.targets();
  // An assertion that stops the test, because the lines below index targets[1].
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[1].series, u"app");
  EXPECT_EQ(targets[1].generation, 3u);
  EXPECT_EQ(targets[1].rotationKey, u"numbered");
  EXPECT_TRUE(targets[1].current);
  // Recording history alone must not bring a file into scope.
  EXPECT_FALSE(targets[1].inScope);
}

TEST(ScopeLedgerTest, EntriesAreCappedAndTheRestCounted) {
  ScopeLedger ledger;
  // One add more than the cap: the last is counted in dropped() instead of stored. All the adds
  // are identical, so this also shows that equal entries are not merged.
  for (std::size_t i = 0; i < ScopeLedger::kMaxEntries + 1; ++i) {
    ledger.add(makeScopeEntry(u"/logs/a.log", ScopeOutcome::skipped, u"binary", 1));
  }
  EXPECT_EQ(ledger.entries().size(), ScopeLedger::kMaxEntries);
  EXPECT_EQ(ledger.dropped(), 1u);
}

TEST(ScopeLedgerTest, EntryIsDerivedFromItsPath) {
  struct Case {
    std::u16string_view path;
    ScopeEntryKind kind;
    // entryPath is the expected path field: for "/logs/bundle.zip::api/api.log" it is the
    // container "/logs/bundle.zip", and entry holds the part after "::".
    std::u16string_view name, entryPath, entry, storage, archiveFormat;
  };
  // The ending decides the kind, and ".tar.gz" has to win over ".gz": old.tar.gz is an archive
  // with no storage, while app.log.2.gz is a single compressed file.
  const Case cases[] = {
      {u"/logs/bundle.zip::api/api.log", ScopeEntryKind::archiveEntry, u"bundle.zip :: api/api.log",
       u"/logs/bundle.zip", u"api/api.log", u"zipEntry", u"zip"},
      {u"/logs/old.tar.gz::x.log", ScopeEntryKind::archiveEntry, u"old.tar.gz :: x.log", u"/logs/old.tar.gz",
       u"x.log", u"tarEntry", u"tar.gz"},
      {u"/logs/app.log.2.gz", ScopeEntryKind::compressed, u"app.log.2.gz", u"/logs/app.log.2.gz", u"",
       u"gzipStream", u"gzip"},
      {u"/logs/old.tar.gz", ScopeEntryKind::archive, u"old.tar.gz", u"/logs/old.tar.gz", u"", u"", u"tar.gz"},
      {u"/logs/app.log", ScopeEntryKind::file, u"app.log", u"/logs/app.log", u"", u"plainFile", u""},
      {u"/logs/a.log.zst", ScopeEntryKind::compressed, u"a.log.zst", u"/logs/a.log.zst", u"", u"zstdStream",
       u"zstd"},
  };
  for (const Case& c : cases) {
    // Outcome, reason and scopes are the same for every row, since they must come through
    // unchanged whatever the path.
    const ScopeEntry e = makeScopeEntry(c.path, ScopeOutcome::excluded, u"mask", 5);
    const std::string label = toUtf8(c.path);
    EXPECT_EQ(e.kind, c.kind) << label;
    EXPECT_EQ(e.name, c.name) << label;
    EXPECT_EQ(e.path, c.entryPath) << label;
    EXPECT_EQ(e.entry, c.entry) << label;
    EXPECT_EQ(e.storage, c.storage) << label;
    EXPECT_EQ(e.archiveFormat, c.archiveFormat) << label;
    EXPECT_EQ(e.outcome, ScopeOutcome::excluded) << label;
    EXPECT_EQ(e.reason, u"mask") << label;
    EXPECT_EQ(e.scopes, 5u) << label;
  }
}

}  // namespace
}  // namespace qv
