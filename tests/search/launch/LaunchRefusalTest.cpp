#include <gtest/gtest.h>

#include <functional>

#include "core/tasks/TaskExecutor.h"
#include "core/text/utf/Utf.h"
#include "search/service/ISearchWorkspace.h"
#include "search/service/SearchService.h"
#include "support/files/TempFolder.h"

namespace qv {
namespace {

constexpr std::int64_t kLaunchTicksPerDay = 864'000'000'000;

class NothingOpenWorkspace final : public ISearchWorkspace {
 public:
  std::vector<std::uint32_t> allDocumentIds() const override { return {}; }
  DocumentSession* findEntryById(std::uint32_t) const override { return nullptr; }
  std::vector<SearchEventTab> eventTabs() const override { return {}; }
  std::shared_ptr<const CustomFormatStore> customFormats() const override { return nullptr; }
};

SearchDefinition definitionWithSources(std::vector<SearchSource> sources) {
  SearchDefinition definition;
  definition.sources = std::move(sources);
  definition.predicate = PredicateNode::group({PredicateNode::textNode(u"error", false)});
  return definition;
}

SearchSource sessionSource(std::uint64_t id) {
  SearchSource source;
  source.kind = SourceKind::session;
  source.session = id;
  return source;
}

TEST(LaunchRefusalTest, EveryRefusalSaysWhyAndLeavesNoSession) {
  NothingOpenWorkspace workspace;
  SearchService::Setup setup;
  setup.maxRunning = 100;
  SearchService service(&workspace, nullptr, std::move(setup));
  auto addParent = [&](SessionState state, bool folderSearch) {
    auto parent = std::make_shared<SearchSession>();
    parent->state = state;
    parent->folderSearch = folderSearch;
    return service.addSession(parent);
  };
  const std::uint64_t running = addParent(SessionState::running, false);
  const std::uint64_t notRun = addParent(SessionState::notRun, false);
  const std::uint64_t folder = addParent(SessionState::completed, true);

  struct Case {
    const char* label;
    std::function<void(SearchRequest&)> set;
    std::u16string message;
  };
  SearchDefinition sequenceDefinition = definitionWithSources({SearchSource{}});
  SequenceStep firstStep;
  firstStep.predicate = PredicateNode::group({PredicateNode::textNode(u"login", false)});
  SequenceStep secondStep = firstStep;
  secondStep.latest = kLaunchTicksPerDay;
  sequenceDefinition.sequence = SequenceDefinition{{firstStep, secondStep}, {}, MatchPolicy::earliest};
  SearchSource customFormatSource;
  customFormatSource.formats = {u"custom:web.access"};
  const Case cases[] = {
      {"nothing to find", [](SearchRequest&) {}, u"Type something to find, or set a time range"},
      {"from equals to",
       [](SearchRequest& r) {
         r.from = 5;
         r.to = 5;
       },
       u"The time range is empty: From must be before To"},
      {"last of 401 days", [](SearchRequest& r) { r.last = 401 * kLaunchTicksPerDay; },
       u"The relative time range is not valid"},
      {"last of 0", [](SearchRequest& r) { r.last = 0; }, u"The relative time range is not valid"},
      {"last with from",
       [](SearchRequest& r) {
         r.last = kLaunchTicksPerDay;
         r.from = 1;
       },
       u"The relative time range is not valid"},
      {"last of 24 hours, nothing open", [](SearchRequest& r) { r.last = kLaunchTicksPerDay; },
       u"No open source matches - open a file or an event log first"},
      {"nothing open", [](SearchRequest& r) { r.query.text = u"error"; },
       u"No open source matches - open a file or an event log first"},
      {"closed source",
       [](SearchRequest& r) {
         r.query.text = u"error";
         r.scope = SearchRequest::Scope::oneSource;
         r.source = u"/var/log/gone.log";
       },
       u"That source is not open any more"},
      {"unknown parent",
       [](SearchRequest& r) {
         r.query.text = u"error";
         r.scope = SearchRequest::Scope::withinSession;
         r.session = 99;
       },
       u"The parent search is no longer available - run it again first"},
      {"running parent",
       [&](SearchRequest& r) {
         r.query.text = u"error";
         r.scope = SearchRequest::Scope::withinSession;
         r.session = running;
       },
       u"Wait for the parent search to finish"},
      {"parent never ran",
       [&](SearchRequest& r) {
         r.query.text = u"error";
         r.scope = SearchRequest::Scope::withinSession;
         r.session = notRun;
       },
       u"Wait for the parent search to finish"},
      {"file-name parent",
       [&](SearchRequest& r) {
         r.query.text = u"error";
         r.scope = SearchRequest::Scope::withinSession;
         r.session = folder;
       },
       u"Folder results cannot be refined - search the folder again with the combined query"},
      {"two session sources",
       [&](SearchRequest& r) {
         r.definition = definitionWithSources({sessionSource(folder), sessionSource(folder)});
       },
       u"Search within one earlier search at a time"},
      {"custom format not installed",
       [&](SearchRequest& r) { r.definition = definitionWithSources({customFormatSource}); },
       u"Source 1: the custom format \"web.access\" is not installed - install it, or remove it from the "
       u"source's formats"},
      {"bad regular expression",
       [](SearchRequest& r) {
         r.query.text = u"(";
         r.query.regex = true;
       },
       u""},
      {"a sequence with nothing open", [&](SearchRequest& r) { r.definition = sequenceDefinition; },
       u"Step 1: none of its sources is open - open them, or choose other sources for the step"},
      {"folder names without text",
       [](SearchRequest& r) {
         r.scope = SearchRequest::Scope::folderNames;
         r.folder = u"/tmp";
       },
       u"Type what to find"},
      {"folder names without folder",
       [](SearchRequest& r) {
         r.scope = SearchRequest::Scope::folderNames;
         r.query.text = u"*.log";
       },
       u"Choose a folder to search"},
      {"folder names without executor",
       [](SearchRequest& r) {
         r.scope = SearchRequest::Scope::folderNames;
         r.query.text = u"*.log";
         r.folder = u"/tmp";
       },
       u"Folder search is not available here"},
  };
  for (const Case& c : cases) {
    SearchRequest request;
    c.set(request);
    const SearchService::Started started = service.startRequest(request);
    EXPECT_EQ(started.session, 0u) << c.label;
    if (c.message.empty()) {
      EXPECT_FALSE(started.message.empty()) << c.label;
    } else {
      EXPECT_EQ(toUtf8(started.message), toUtf8(c.message)) << c.label;
    }
    EXPECT_EQ(service.sessions().size(), 3u) << c.label;
  }
}

TEST(LaunchRefusalTest, AFolderNamesSearchStopsTheOneBeforeIt) {
  test::TempFolder folder;
  folder.write("a.log", "x");
  TaskExecutor executor(1, false);
  NothingOpenWorkspace workspace;
  SearchService service(&workspace, &executor, {});
  service.setFolderSearchExecutor([&] { return &executor; }, 2);
  SearchRequest request;
  request.scope = SearchRequest::Scope::folderNames;
  request.folder = folder.wide();
  request.query.text = u"*.log";
  const auto first = service.startRequest(request);
  ASSERT_NE(first.session, 0u) << toUtf8(first.message);
  EXPECT_TRUE(service.findSession(first.session)->folderSearch);
  const auto second = service.startRequest(request);
  ASSERT_NE(second.session, 0u);
  const auto earlier = service.findSession(first.session);
  EXPECT_TRUE(earlier->stop->load());
  EXPECT_FALSE(earlier->isRunning());
}

}  // namespace
}  // namespace qv
