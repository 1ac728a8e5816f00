#include "search/saved/SavedSearchFile.h"

#include <gtest/gtest.h>

#include "core/base/Format.h"
#include "core/text/utf/Utf.h"
#include "search/saved/SavedSearchRules.h"
#include "support/base/CheckedProblem.h"

namespace qv {
namespace {

constexpr std::int64_t kCreated = 133'500'000'000'000'000;  // whole seconds
constexpr std::u16string_view kDefinition =
    u"{\"schemaVersion\":1,\"sources\":[{\"kind\":\"open\"}],\"predicate\":{\"all\":[{\"text\":\"error\"}]}}";

// A file with one member replaced (or added when `value` is not empty and the member is new).
std::u16string fileWith(std::u16string_view member, std::u16string_view value) {
  struct Member {
    std::u16string_view name;
    std::u16string value;
  };
  std::vector<Member> members = {
      {u"kind", u"\"varnek.savedSearch\""},
      {u"schemaVersion", u"1"},
      {u"id", u"\"s1\""},
      {u"name", u"\"Errors\""},
      {u"version", u"3"},
      {u"createdUtc", u"\"2024-01-02T03:04:05Z\""},
      {u"modifiedUtc", u"\"2024-01-02T03:04:05.250Z\""},
      {u"definition", std::u16string(kDefinition)},
  };
  bool found = false;
  for (auto& m : members) {
    if (m.name == member) {
      m.value = std::u16string(value);
      found = true;
    }
  }
  if (!found && !member.empty()) members.push_back({member, std::u16string(value)});
  std::u16string text = u"{";
  for (const auto& m : members) {
    if (m.value.empty()) continue;
    if (text.size() > 1) text += u',';
    text += format(u"\"{}\":{}", m.name, m.value);
  }
  return text + u"}\n";
}

std::u16string savedProblemOf(std::u16string_view text) {
  const auto result = parseSavedSearch(text);
  if (result) return u"(read)";
  return result.problem();
}

TEST(SavedSearchFile, ReadsAWholeFile) {
  const auto search = parseSavedSearch(fileWith(u"description", u"\"Every error\""));
  ASSERT_TRUE(search) << toUtf8(test::problemOf(search));
  EXPECT_EQ(search->id, u"s1");
  EXPECT_EQ(search->name, u"Errors");
  EXPECT_EQ(search->description, u"Every error");
  EXPECT_EQ(search->version, 3u);
  EXPECT_EQ(search->modifiedUtc - search->createdUtc, 2'500'000);
  EXPECT_EQ(search->definition.predicate.children.at(0).text, u"error");
}

TEST(SavedSearchFile, RefusesWithTheFirstProblem) {
  std::u16string tooLong(121, u'n');
  const struct {
    std::u16string text;
    std::u16string_view message;
  } kCases[] = {
      {u"[]", u"not a saved search (a JSON object expected)"},
      {fileWith(u"kind", u"\"varnek.alert\""),
       u"not a saved search (\"kind\" is not \"varnek.savedSearch\")"},
      {fileWith(u"kind", u""), u"not a saved search (\"kind\" is not \"varnek.savedSearch\")"},
      {fileWith(u"tags", u"[]"), u"unknown member \"tags\""},
      {fileWith(u"schemaVersion", u"2"),
       u"saved search schema version 2 is not supported by this Varnek (it reads version 1)"},
      {fileWith(u"schemaVersion", u"-1"), u"no \"schemaVersion\""},
      {fileWith(u"schemaVersion", u"1.0"), u"no \"schemaVersion\""},
      {fileWith(u"schemaVersion", u"\"1\""), u"no \"schemaVersion\""},
      {fileWith(u"id", u"\"sAbc\""), u"no valid \"id\""},
      {fileWith(u"id", u"\"" + std::u16string(u"s") + std::u16string(65, u'a') + u"\""), u"no valid \"id\""},
      {fileWith(u"id", u"\"x1\""), u"no valid \"id\""},
      {fileWith(u"id", u"\"\""), u"no valid \"id\""},
      {fileWith(u"name", u""), u"no \"name\""},
      {fileWith(u"name", u"\"   \""), u"Give the saved search a name"},
      {fileWith(u"name", u"\"" + tooLong + u"\""), u"A name has at most 120 characters"},
      {fileWith(u"name", u"\"a\\tb\""), u"A name cannot contain control characters"},
      {fileWith(u"description", u"\"" + std::u16string(2'001, u'd') + u"\""), u"the description is too long"},
      {fileWith(u"description", u"5"), u"\"description\" must be text"},
      {fileWith(u"version", u"0"), u"no valid \"version\""},
      {fileWith(u"version", u"2147483648"), u"no valid \"version\""},
      {fileWith(u"version", u"1.5"), u"no valid \"version\""},
      {fileWith(u"createdUtc", u"\"2024-01-02T03:04:05\""), u"\"createdUtc\" is not a UTC time"},
      {fileWith(u"modifiedUtc", u"7"), u"\"modifiedUtc\" is not a UTC time"},
      {fileWith(u"definition", u"[]"), u"no \"definition\""},
      {fileWith(u"definition",
                u"{\"schemaVersion\":1,\"sources\":[],\"predicate\":{\"all\":[{\"regex\":\"a\"}]}}"),
       u"definition: a regular expression without \"regexDialect\""},
      {fileWith(
           u"definition",
           u"{\"schemaVersion\":1,\"sources\":[{\"kind\":\"open\"},{\"kind\":\"session\",\"session\":7}],"
           u"\"predicate\":{\"all\":[]}}"),
       u"Source 2 is the results of search #7 - they exist in this Varnek session only. Save the effective "
       u"search "
       u"(Search Results) or the results instead."},
  };
  for (const auto& c : kCases) EXPECT_EQ(savedProblemOf(c.text), c.message) << toUtf8(c.text);
  EXPECT_TRUE(savedProblemOf(u"{").starts_with(u"not valid JSON: "));
  auto twice = fileWith(u"", u"");
  twice.insert(1, u"\"name\":\"Other\",");
  EXPECT_EQ(savedProblemOf(twice), u"\"name\" appears twice");
  EXPECT_EQ(savedProblemOf(fileWith(u"name", u"\"  " + std::u16string(120, u'n') + u" \"")), u"(read)");
}

TEST(SavedSearchFile, WritesWhatItReads) {
  SavedSearch search;
  search.id = u"s0123456789abcdef";
  search.name = u"Slow \"requests\"";
  search.version = 7;
  search.createdUtc = kCreated;
  search.modifiedUtc = kCreated + 1'230'000;
  search.definition.sources.emplace_back();
  search.definition.predicate = PredicateNode::group({PredicateNode::regexNode(u"took \\d+ms", false)});

  const auto text = writeSavedSearchJson(search);
  EXPECT_TRUE(
      text.starts_with(u"{\"kind\":\"varnek.savedSearch\",\"schemaVersion\":1,\"id\":\"s0123456789abcdef\","
                       u"\"name\":\"Slow \\\"requests\\\"\",\"version\":7,\"createdUtc\":\""))
      << toUtf8(text);
  EXPECT_NE(text.find(u"Z\",\"modifiedUtc\":\""), std::u16string::npos);
  EXPECT_EQ(text.find(u"description"), std::u16string::npos);
  EXPECT_NE(text.find(u".123Z\""), std::u16string::npos) << toUtf8(text);
  EXPECT_TRUE(text.ends_with(u"}}\n"));

  const auto read = parseSavedSearch(text);
  ASSERT_TRUE(read) << toUtf8(test::problemOf(read));
  EXPECT_EQ(*read, search);

  search.description = u"with a description";
  const auto again = parseSavedSearch(writeSavedSearchJson(search));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, search);
}

TEST(SavedSearchRules, IdsAndNames) {
  EXPECT_TRUE(isSavedSearchId(u"s1"));
  EXPECT_TRUE(isSavedSearchId(u"s0123456789abcdef"));
  EXPECT_TRUE(isSavedSearchId(u"s" + std::u16string(64, u'-')));
  EXPECT_FALSE(isSavedSearchId(u"s" + std::u16string(65, u'a')));
  EXPECT_FALSE(isSavedSearchId(u"s"));
  EXPECT_FALSE(isSavedSearchId(u"sA"));
  EXPECT_EQ(trimSpaces(u"  a\tb  "), u"a\tb");
  EXPECT_EQ(trimSpaces(u"\ta "), u"\ta");
  EXPECT_TRUE(checkSavedSearchName(u" " + std::u16string(120, u'n') + u" "));
  const Checked<void> tooLong = checkSavedSearchName(std::u16string(121, u'n'));
  ASSERT_FALSE(tooLong);
  EXPECT_EQ(tooLong.problem(), u"A name has at most 120 characters");
}

}  // namespace
}  // namespace qv
