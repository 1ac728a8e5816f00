#include "search/launch/RequestDefinition.h"

#include <gtest/gtest.h>

#include "core/text/utf/Utf.h"
#include "search/launch/SourceMask.h"

namespace qv {
namespace {

TEST(RequestDefinitionTest, TheScopeChoosesTheOneSource) {
  struct Case {
    SearchRequest::Scope scope;
    SourceKind kind;
    std::u16string path;
    std::uint64_t session;
  };
  const Case cases[] = {
      {SearchRequest::Scope::openSources, SourceKind::open, u"", 0},
      {SearchRequest::Scope::folderFiles, SourceKind::folder, u"/logs", 0},
      {SearchRequest::Scope::folderNames, SourceKind::folder, u"/logs", 0},
      {SearchRequest::Scope::oneSource, SourceKind::source, u"/logs/a.log", 0},
      {SearchRequest::Scope::withinSession, SourceKind::session, u"", 4},
  };
  for (const Case& c : cases) {
    SearchRequest request;
    request.scope = c.scope;
    request.folder = u"/logs";
    request.recursive = false;
    request.source = u"/logs/a.log";
    request.session = 4;
    const SearchDefinition definition = definitionOfRequest(request);
    ASSERT_EQ(definition.sources.size(), 1u);
    const SearchSource& source = definition.sources[0];
    EXPECT_EQ(source.kind, c.kind) << static_cast<int>(c.scope);
    EXPECT_EQ(source.path, c.path) << static_cast<int>(c.scope);
    EXPECT_EQ(source.session, c.session) << static_cast<int>(c.scope);
    EXPECT_EQ(source.recursive, c.kind != SourceKind::folder);
  }
}

TEST(RequestDefinitionTest, TheQueryAndTimeRangeBecomeConditions) {
  SearchRequest request;
  request.query.text = u"level = ERROR";
  request.query.fieldCondition = true;
  request.query.regex = true;  // the field condition wins
  request.last = 600'000'000;
  SearchDefinition definition = definitionOfRequest(request);
  ASSERT_EQ(definition.predicate.kind, PredicateKind::all);
  ASSERT_EQ(definition.predicate.children.size(), 2u);
  EXPECT_EQ(definition.predicate.children[0].kind, PredicateKind::field);
  EXPECT_EQ(definition.predicate.children[0].field.field, u"level");
  EXPECT_EQ(definition.predicate.children[1].last, 600'000'000);

  request = {};
  request.query.text = u"a+b";
  request.query.regex = true;
  request.query.matchCase = true;
  request.from = 10;
  definition = definitionOfRequest(request);
  ASSERT_EQ(definition.predicate.children.size(), 2u);
  EXPECT_EQ(definition.predicate.children[0], PredicateNode::regexNode(u"a+b", true));
  EXPECT_EQ(definition.predicate.children[1], PredicateNode::timeRangeNode(10, std::nullopt));

  request = {};
  request.definition = SearchDefinition{};
  request.definition->sources.resize(3);
  request.query.text = u"ignored";
  EXPECT_EQ(definitionOfRequest(request), *request.definition);
}

TEST(RequestDefinitionTest, SourceMaskNamesEverySourceThatTakesTheDocument) {
  SearchDefinition definition;
  definition.sources.resize(5);
  definition.sources[1].kind = SourceKind::source;
  definition.sources[1].path = u"/logs/a.log";
  definition.sources[2].kind = SourceKind::source;
  definition.sources[2].path = u"/logs/A.log";  // another file: paths compare exactly
  definition.sources[3].formats = {u"BUILTIN:JSONL"};
  definition.sources[4].kind = SourceKind::metric;
  struct Case {
    std::u16string path;
    std::u16string format;
    std::uint32_t mask;
  };
  const Case cases[] = {
      {u"/logs/a.log", u"builtin:jsonl", 0b1011},
      {u"/logs/a.log", u"builtin:csv", 0b0011},
      {u"/logs/b.log", u"builtin:jsonl", 0b1001},
  };
  for (const Case& c : cases) EXPECT_EQ(sourceMaskOf(definition, c.path, c.format), c.mask);
  EXPECT_TRUE(usesMetricSource(definition));
}

TEST(RequestDefinitionTest, ASourceNamingASeriesTakesTheFilesOfItsFolderThePatternMatches) {
  SearchDefinition definition;
  definition.sources.resize(1);
  definition.sources[0].kind = SourceKind::source;
  definition.sources[0].path = u"/logs/app-2026-12-01.log";
  definition.sources[0].series = u"app-{YYYY-MM-DD}.log";
  const struct {
    const char16_t* path;
    std::uint32_t mask;
  } cases[] = {
      {u"/logs/app-2026-12-01.log", 1},     {u"/logs/app-2026-12-02.log", 1},
      {u"/logs/APP-2026-12-03.LOG", 1},   // the pattern ignores case
      {u"/logs/app-2026-02-30.log", 0},   // no such day
      {u"/other/app-2026-12-02.log", 0},  // another folder
      {u"/logs/sub/app-2026-12-02.log", 0}, {u"/logs/app.log", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sourceMaskOf(definition, c.path, u"builtin:text"), c.mask) << toUtf8(c.path);
  definition.sources[0].series = u"{not a pattern}";
  EXPECT_EQ(sourceMaskOf(definition, u"/logs/app-2026-12-02.log", u"builtin:text"), 0u);
}

}  // namespace
}  // namespace qv
