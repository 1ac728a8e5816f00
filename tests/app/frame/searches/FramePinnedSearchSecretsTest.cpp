// A pinned search is kept across a restart in the data folder, redacted: an excerpt of a long line cut
// inside a token keeps no part of the token there.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/support/ShownFrame.h"
#include "core/text/utf/Utf.h"
#include "search/service/SearchService.h"
#include "support/files/TempFolder.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Every pinned search file the data folder holds, as one text.
std::string pinnedFiles(const test::TempFolder& folder) {
  std::string text;
  const std::filesystem::path pinned = folder.path("data/Pinned Searches");
  if (!std::filesystem::exists(pinned)) return text;
  for (const auto& entry : std::filesystem::directory_iterator(pinned)) {
    if (entry.path().extension() != ".vnkresults") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return text;
}

TEST(FramePinnedSearchSecretsTest, AnExcerptCutInsideATokenKeepsNoPartOfIt) {
  test::TempFolder folder;
  WindowStartRequest start;
  std::unique_ptr<CMainFrame> frame = test::makeShownFrame(start, folder);
  ASSERT_NE(frame, nullptr);
  const std::string token = "ghp_QWXZJ0QWXZJ1QWXZJ2QWXZJ3QWXZJ4QWXZJ5Q";
  // The hit's excerpt keeps the line's first 159 units: it ends 15 characters into the token.
  const std::string head = "NEEDLE push with token ";
  const std::string line = head + std::string(159 - 15 - 1 - head.size(), 'a') + " " + token + " ok";
  test::openFileInFrame(*frame, folder.write("push.log", "start\n" + line + "\nend\n"));
  ASSERT_NE(frame->activeDocument(), nullptr);
  SearchService& searches = frame->workspace()->searchService();
  SearchRequest request;
  request.scope = SearchRequest::Scope::openSources;
  request.query.text = u"NEEDLE";
  const SearchService::Started started = searches.startRequest(request);
  ASSERT_NE(started.session, 0u);
  ASSERT_TRUE(test::waitForQtCondition([&] {
    const auto summary = searches.summaryText(started.session);
    return summary && summary->state != SessionState::running;
  }));
  ASSERT_TRUE(searches.setPinned(started.session, true, SearchRequest::Requester::user));
  std::string kept;
  ASSERT_TRUE(test::waitForQtCondition([&] {
    kept = pinnedFiles(folder);
    return kept.find("NEEDLE push with token") != std::string::npos;
  })) << kept;
  EXPECT_NE(kept.find("aaa [REDACTED:api-key-shapes]\u2026\"}"), std::string::npos) << kept;
  for (std::size_t at = 0; at + 6 <= token.size(); ++at)
    EXPECT_EQ(kept.find(token.substr(at, 6)), std::string::npos) << kept;
}

}  // namespace
}  // namespace qv::app
