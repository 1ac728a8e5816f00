/*
 * Checks how redaction rules are read from JSON text and from the data folder's file. The first
 * two tests feed readRedactionRulesFile text built by fileWith, one for accepted rules and one for
 * refusals, compared by their exact sentence. The last test goes through
 * loadEvidenceRedactionRules with a temporary folder, where the same file is absent, good, of
 * another kind and too large in turn.
 */
#include "evidence/redactionrules/RedactionRulesFile.h"

#include <gtest/gtest.h>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

// Splices `rules` into the list unparsed, so an empty text gives an empty list, and several rules
// need their own commas between them.
std::u16string fileWith(std::u16string_view rules) {
  return u"{\"kind\":\"varnek.redactionRules\",\"schemaVersion\":1,\"rules\":[" + std::u16string(rules) +
         u"]}";
}

// The reader's sentence for `text`; empty when it reads.
std::u16string problemOf(std::u16string_view text) {
  // A text that reads gives an empty string, so a case that wrongly reads shows up as a mismatch
  // with its sentence.
  auto rules = readRedactionRulesFile(text);
  if (rules) return {};
  return rules.problem();
}

// Sets just id, name and pattern, so whatever else the reader fills in is a default.
constexpr std::u16string_view kCustomer =
    u"{\"id\":\"acme.customer\",\"name\":\"Customers\",\"pattern\":\"CUST-[0-9]+\"}";

TEST(RedactionRulesFileTest, ARuleReadsWithItsDefaultsOrItsValues) {
  auto plain = readRedactionRulesFile(fileWith(kCustomer));
  ASSERT_TRUE(plain);
  ASSERT_EQ(plain->size(), 1u);
  const RedactionRule& rule = plain->front();
  EXPECT_EQ(rule.id, u"acme.customer");
  EXPECT_EQ(rule.name, u"Customers");
  EXPECT_EQ(rule.version, 1);
  EXPECT_EQ(rule.pattern, u"CUST-[0-9]+");
  EXPECT_FALSE(rule.matchCase);
  EXPECT_EQ(rule.replacement, RedactionRule::Replacement::Marker);
  EXPECT_TRUE(rule.enabled);
  EXPECT_EQ(rule.scope, RedactionRule::Scope::Global);
  EXPECT_FALSE(rule.builtin);

  // Gives the optional members values that differ from the defaults above, such as version 3 for 1
  // and enabled false for true; a member the reader ignored would then keep its default and fail
  // here.
  auto full = readRedactionRulesFile(fileWith(
      u"{\"id\":\"sid\",\"name\":\"SIDs\",\"version\":3,\"pattern\":\"S-1-[0-9-]+\",\"matchCase\":true,"
      u"\"replacement\":\"fixed\",\"text\":\"<sid>\",\"enabled\":false,\"scope\":\"source\",\"scopeValue\":"
      u"\"*.log\"}," +
      std::u16string(kCustomer)));
  ASSERT_TRUE(full);
  ASSERT_EQ(full->size(), 2u);
  const RedactionRule& sid = full->front();
  EXPECT_EQ(sid.version, 3);
  EXPECT_TRUE(sid.matchCase);
  EXPECT_EQ(sid.replacement, RedactionRule::Replacement::Fixed);
  EXPECT_EQ(sid.text, u"<sid>");
  EXPECT_FALSE(sid.enabled);
  EXPECT_EQ(sid.scope, RedactionRule::Scope::Source);
  EXPECT_EQ(sid.scopeValue, u"*.log");
  // The list keeps the order of the file: "sid" was written first and is at the front.
  EXPECT_EQ(full->back().id, u"acme.customer");

  // An empty list is a valid file without rules, not a problem.
  auto empty = readRedactionRulesFile(fileWith(u""));
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(RedactionRulesFileTest, TheFirstProblemRefusesTheWholeFile) {
  // One rule more than the 100 allowed. The ids run from rule0 to rule100, so no id repeats and
  // the count is what refuses the file.
  std::u16string hundredAndOne;
  for (int i = 0; i < 101; ++i) {
    if (i > 0) hundredAndOne += u",";
    // The doubled braces are format's escape for one literal brace; the single pair takes the
    // number.
    hundredAndOne += format(u"{{\"id\":\"rule{}\",\"name\":\"n\",\"pattern\":\"x\"}}", i);
  }
  // Appends members to a rule that is otherwise complete, so the refusal comes from what a case
  // adds. `members` must begin with its comma.
  auto rule = [](std::u16string_view members) {
    return fileWith(u"{\"id\":\"acme\",\"name\":\"n\",\"pattern\":\"x\"" + std::u16string(members) + u"}");
  };
  struct Case {
    std::u16string text;
    std::u16string_view problem;
  };
  // Names and values are compared with their case: "Kind" is unknown and "Fixed" is no
  // replacement. Version -1 already fails as a number, 0 is a number but breaks the rule's own
  // range, and 2147483648 is one more than a 32-bit int holds.
  const Case cases[] = {
      {u"[1]", u"redaction rules: an object expected"},
      {u"{\"kind\":\"varnek.redactionRules\",\"schemaVersion\":1,\"rules\":[],\"x\":1}",
       u"redaction rules: unknown member \"x\""},
      {u"{\"kind\":\"a\",\"kind\":\"b\"}", u"redaction rules: \"kind\" appears twice"},
      {u"{\"schemaVersion\":1,\"rules\":[]}", u"\"kind\" is required"},
      {u"{\"kind\":\"varnek.redactionRules\",\"schemaVersion\":\"1\",\"rules\":[]}",
       u"\"schemaVersion\" must be a whole number"},
      {u"{\"kind\":\"Varnek.RedactionRules\",\"schemaVersion\":1,\"rules\":[]}",
       u"not a redaction rules file (kind \"Varnek.RedactionRules\")"},
      {u"{\"kind\":\"varnek.redactionRules\",\"schemaVersion\":2,\"rules\":[]}",
       u"schema version 2 is not supported (this Varnek reads 1)"},
      {u"{\"kind\":\"varnek.redactionRules\",\"schemaVersion\":1}",
       u"\"rules\" must be a list of at most 100 rules"},
      {fileWith(hundredAndOne), u"\"rules\" must be a list of at most 100 rules"},
      {fileWith(u"1"), u"rule: an object expected"},
      {rule(u",\"Kind\":1"), u"rule: unknown member \"Kind\""},
      {fileWith(u"{\"name\":\"n\",\"pattern\":\"x\"}"), u"\"id\" is required"},
      {rule(u",\"version\":-1"), u"\"version\" must be a whole number"},
      {rule(u",\"version\":2147483648"), u"\"version\" is too large"},
      {rule(u",\"version\":0"), u"rule \"acme\": The version must be 1 or more"},
      {rule(u",\"enabled\":\"yes\""), u"\"enabled\" must be true or false"},
      {rule(u",\"replacement\":\"Fixed\""), u"rule \"acme\": \"replacement\" is marker or fixed"},
      {rule(u",\"replacement\":\"fixed\""),
       u"rule \"acme\": A fixed replacement must be 1-64 characters without control characters"},
      {rule(u",\"scope\":\"file\""), u"rule \"acme\": \"scope\" is global, format or source"},
      {rule(u",\"scope\":\"format\",\"scopeValue\":\"iis\""),
       u"rule \"acme\": A format scope names a format by its id (\"builtin:iis\", \"custom:acme.billing\")"},
      {fileWith(u"{\"id\":\"builtin-x\",\"name\":\"n\",\"pattern\":\"x\"}"),
       u"rule \"builtin-x\": The id must be 3-64 characters: a lowercase letter first, then letters, digits, "
       u"'.', "
       u"'_' or '-' (not \"builtin...\")"},
      {fileWith(std::u16string(kCustomer) + u"," + std::u16string(kCustomer)),
       u"two rules have the id \"acme.customer\""},
  };
  for (const Case& c : cases) EXPECT_EQ(problemOf(c.text), c.problem) << toUtf8(c.text);

  // Just the opening is compared, since the parser's own words follow it.
  EXPECT_TRUE(problemOf(u"{").starts_with(u"not JSON: "));
  // Every rule is compiled, a disabled one too: a broken pattern cannot wait in the file.
  const std::u16string broken =
      problemOf(fileWith(u"{\"id\":\"acme\",\"name\":\"n\",\"pattern\":\"(\",\"enabled\":false}"));
  EXPECT_TRUE(broken.starts_with(u"rule \"acme\": ")) << toUtf8(broken);
  // The sentence must go on after the rule's name, with what is wrong in the pattern.
  EXPECT_GT(broken.size(), std::u16string_view(u"rule \"acme\": ").size());
}

TEST(RedactionRulesFileTest, TheLoaderReadsTheFileOfTheDataFolder) {
  test::TempFolder folder;
  const std::u16string path = redactionRulesFilePath(folder.wide());
  EXPECT_EQ(path, folder.wide("redaction-rules.json"));

  // No file means no rules, so a folder that never had one is not an error.
  auto absent = loadEvidenceRedactionRules(path);
  ASSERT_TRUE(absent);
  EXPECT_TRUE(absent->empty());

  folder.write("redaction-rules.json", toUtf8(fileWith(kCustomer)));
  auto read = loadEvidenceRedactionRules(path);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(read->front().id, u"acme.customer");

  // The loader puts the path before the reader's sentence. The file is rewritten under the same
  // path, so these checks also need the loader to read it afresh at each call.
  folder.write("redaction-rules.json", "{\"kind\":\"other\",\"schemaVersion\":1,\"rules\":[]}");
  const auto other = loadEvidenceRedactionRules(path);
  ASSERT_FALSE(other);
  EXPECT_EQ(other.problem(), path + u": not a redaction rules file (kind \"other\")");

  // 4,194,305 bytes is one more than 4 MiB (4 x 1,048,576 = 4,194,304). The refusal is about
  // reading the file, not about its blanks being no JSON.
  folder.write("redaction-rules.json", std::string(4'194'305, ' '));
  const auto huge = loadEvidenceRedactionRules(path);
  ASSERT_FALSE(huge);
  EXPECT_TRUE(huge.problem().starts_with(path + u" cannot be read: ")) << toUtf8(huge.problem());
}

}  // namespace
}  // namespace qv
