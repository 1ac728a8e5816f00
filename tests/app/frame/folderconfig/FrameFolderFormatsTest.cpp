// Files a search reads outside any tab take the format the user's choices give them, as their tab would:
// a folder's ".varnek" rules apply to its files and to the entries of its archives alike.

#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/advancedsearch/CAdvancedSearchView.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/FolderSearchKeys.h"
#include "app/frame/support/FramePeers.h"
#include "app/frame/support/ShownFrame.h"
#include "app/searches/SearchesComponent.h"
#include "core/text/utf/Utf.h"
#include "search/service/SearchService.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

TEST(FrameFolderFormatsTest, AFolderSearchReadsFilesAndEntriesWithTheFoldersRules) {
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder);
  ASSERT_NE(frame, nullptr);
  const std::string logs = folder.path("logs");
  std::filesystem::create_directories(logs);
  // Neither log holds JSON, so the jsonl format expected below has to come from this rule and not
  // from the text itself.
  test::writeFile(logs + "/.varnek",
                  R"({"rules": [{"match": "*.log", "format": "builtin:jsonl"}], "root": true})");
  test::writeFile(logs + "/plain.log", "a needle in plain words\n");
  // The archive's own name does not match "*.log"; only the entry inside does, so the rule has to
  // be tried on "inner.log".
  test::writeArchive(logs + "/bundle.zip", test::Format::Zip, test::Filter::None,
                     {{"inner.log", "the needle in the zip\n"}});

  // An id of 0 means that no search started; the view's state label then goes into the failure
  // message.
  const std::uint64_t id = test::typeFolderSearch(*frame, "needle", logs);
  ASSERT_NE(id, 0u) << test::toolViewOf<app::CAdvancedSearchView>(*frame)->stateLabel()->text().toStdString();

  SearchService& searches = frame->workspace()->searchService();
  std::shared_ptr<SearchSession> session;
  // Each poll looks the session up again and stores it in the outer pointer, which keeps it alive
  // for the checks below. Sources are read only once the search has stopped, when the list is
  // complete.
  ASSERT_TRUE(test::waitForQtCondition([&] {
    session = searches.findSession(id);
    return session && !session->isRunning();
  }));
  const std::vector<SourceRecord> sources = session->storage->sources();
  // One source is plain.log and the other is inner.log. The count must come first, since the loop
  // would pass on an empty list.
  ASSERT_EQ(sources.size(), 2u);
  for (const SourceRecord& source : sources) {
    EXPECT_EQ(source.formatId, u"builtin:jsonl") << toUtf8(source.displayName);
  }
}

}  // namespace
}  // namespace qv::app
