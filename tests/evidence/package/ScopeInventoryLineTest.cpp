// A scope inventory line reads back as written, and each refused line says why in its own sentence.

#include <gtest/gtest.h>

#include <string>

#include "core/text/utf/Utf.h"
#include "evidence/package/ScopeInventory.h"

namespace qv {
namespace {

TEST(ScopeInventoryLine, ReadsBackAWrittenLineAndSaysWhyItRefusesOthers) {
  ScopeInventoryLine written;
  written.n = 3;
  written.name = u"app.log";
  written.matches = 7;
  const std::string text = writeScopeInventoryLine(written);
  const auto read = scopeInventoryLine(text);
  ASSERT_TRUE(read) << utf16ToUtf8(read.problem());
  EXPECT_EQ(read->n, 3u);
  EXPECT_EQ(read->name, u"app.log");
  EXPECT_EQ(read->matches, 7u);

  const auto replaced = [&](std::string_view from, std::string_view to) {
    std::string changed = text;
    const auto at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) changed.replace(at, from.size(), to);
    return changed;
  };
  const std::pair<std::string, std::u16string> refused[] = {
      {"[]", u"a line is not one flat JSON object"},
      {replaced("\"n\":3", "\"n\":0"), u"a line's \"n\" is 0"},
      {replaced("\"n\":3", "\"n\":\"3\""), u"a line has a member of the wrong type"},
      {replaced("\"n\":3", "\"n\":3,\"unheard\":1"), u"a line has a member this Varnek does not know"},
      {text + std::string(kMaxInventoryLineBytes, ' '), u"a line is longer than an inventory line may be"},
  };
  for (const auto& [line, sentence] : refused) {
    const auto refusal = scopeInventoryLine(line);
    ASSERT_FALSE(refusal) << line.substr(0, 200);
    EXPECT_EQ(refusal.problem(), sentence) << line.substr(0, 200);
  }
}

// A line of a source not read keeps no match count: the counts of the lines written and of the lines
// read back are the same whatever such a line held in memory, as the verification compares them.
TEST(ScopeInventoryLine, LinesOfSourcesNotReadCountTheSameWrittenAndReadBack) {
  for (const ScopeOutcome outcome :
       {ScopeOutcome::failed, ScopeOutcome::skipped, ScopeOutcome::excluded, ScopeOutcome::notRead}) {
    ScopeInventoryLine written;
    written.n = 1;
    written.kind = ScopeEntryKind::archive;
    written.outcome = outcome;
    written.name = u"x.zip";
    written.matches = 2;
    written.matchesExact = false;
    const auto read = scopeInventoryLine(writeScopeInventoryLine(written));
    ASSERT_TRUE(read) << utf16ToUtf8(read.problem());
    ScopeCounts fromMemory, fromFile;
    addToScopeCounts(fromMemory, written);
    addToScopeCounts(fromFile, *read);
    EXPECT_TRUE(fromMemory == fromFile) << static_cast<int>(outcome);
    EXPECT_TRUE(fromFile.matchesExact);
    EXPECT_EQ(fromFile.matches, 0u);
  }
}

}  // namespace
}  // namespace qv
