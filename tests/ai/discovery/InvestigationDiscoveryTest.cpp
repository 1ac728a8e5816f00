#include "ai/discovery/InvestigationDiscovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "support/files/TempFolder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::uint64_t runToEnd(InvestigationDiscovery& discovery) {
  std::uint64_t slices = 0;
  while (discovery.step()) ++slices;
  return slices + 1;
}

std::vector<std::u16string> relativePaths(const InvestigationDiscovery& discovery) {
  std::vector<std::u16string> paths;
  for (const DiscoveredFile& file : discovery.files()) paths.push_back(file.relativePath);
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST(InvestigationDiscovery, KeepsMatchingFilesBelowTheRootAndLeavesOutLinksHiddenAndRefusedOnes) {
  test::TempFolder root;
  fs::create_directories(root.path("sub/deeper"));
  fs::create_directories(root.path("outside"));
  root.write("app.log", "12345");
  root.write("notes.txt", "x");
  root.write("sub/api.log", "x");
  root.write("sub/deeper/old.log", "x");
  root.write("sub/secret.log", "x");
  root.write(".hidden.log", "x");
  root.write("outside/far.log", "x");
  fs::create_directory_symlink(root.path("outside"), root.path("sub/jump"));
  fs::create_symlink(root.path("outside/far.log"), root.path("linked.log"));

  DiscoveryRequest request;
  request.folder = root.wide();
  request.include = u"*.log";
  request.exclude = u" old* ";
  request.accessFilter = [](std::u16string_view path) { return !path.ends_with(u"secret.log"); };
  InvestigationDiscovery discovery(std::move(request));
  runToEnd(discovery);

  EXPECT_EQ(relativePaths(discovery),
            (std::vector<std::u16string>{u"app.log", u"outside/far.log", u"sub/api.log"}));
  // The refused file is counted nowhere; the file link and the folder link are skipped.
  EXPECT_EQ(discovery.matched(), 3u);
  EXPECT_EQ(discovery.skippedLinks(), 2u);
  EXPECT_EQ(discovery.directoriesListed(), 4u);
  EXPECT_FALSE(discovery.truncated());
  EXPECT_TRUE(discovery.stopReason().empty());
  const auto app = std::find_if(discovery.files().begin(), discovery.files().end(),
                                [](const DiscoveredFile& file) { return file.relativePath == u"app.log"; });
  ASSERT_NE(app, discovery.files().end());
  EXPECT_EQ(app->sizeBytes, 5u);
  EXPECT_NE(app->modified, 0);
  EXPECT_EQ(app->path, root.wide("app.log"));
}

TEST(InvestigationDiscovery, AMaskWithAFolderPartMatchesThePathBelowTheRoot) {
  test::TempFolder root;
  fs::create_directories(root.path("api"));
  fs::create_directories(root.path("web"));
  root.write("api/a.log", "x");
  root.write("web/a.log", "x");
  DiscoveryRequest request;
  request.folder = root.wide();
  request.include = u"/api/*";
  InvestigationDiscovery discovery(std::move(request));
  runToEnd(discovery);
  EXPECT_EQ(relativePaths(discovery), (std::vector<std::u16string>{u"api/a.log"}));
}

TEST(InvestigationDiscovery, StopsAtItsBoundsWithTheirReasons) {
  test::TempFolder root;
  for (int i = 0; i < 25; ++i) root.write("f" + std::to_string(i) + ".log", "x");
  for (int i = 0; i < 100; ++i) fs::create_directories(root.path("d" + std::to_string(i)));

  {
    DiscoveryRequest request;
    request.folder = root.wide();
    request.maxFiles = 10;
    InvestigationDiscovery discovery(std::move(request));
    runToEnd(discovery);
    EXPECT_EQ(discovery.files().size(), 10u);
    EXPECT_EQ(discovery.matched(), 25u);
    EXPECT_TRUE(discovery.truncated());
    EXPECT_EQ(discovery.stopReason(), u"maxFiles");
  }
  {
    DiscoveryRequest request;
    request.folder = root.wide();
    request.maxDirectories = 50;
    InvestigationDiscovery discovery(std::move(request));
    runToEnd(discovery);
    EXPECT_EQ(discovery.directoriesListed(), 50u);
    EXPECT_EQ(discovery.stopReason(), u"maxDirectories");
    EXPECT_FALSE(discovery.step());
  }
  {
    DiscoveryRequest request;
    request.folder = root.wide();
    InvestigationDiscovery discovery(std::move(request));
    discovery.requestCancel();
    EXPECT_FALSE(discovery.step());
    EXPECT_TRUE(discovery.files().empty());
    EXPECT_EQ(discovery.stopReason(), u"cancelled");
  }
  {
    DiscoveryRequest request;
    request.folder = root.wide();
    request.recursive = false;
    InvestigationDiscovery discovery(std::move(request));
    EXPECT_FALSE(discovery.step());
    EXPECT_EQ(discovery.directoriesListed(), 1u);
  }
}

TEST(InvestigationDiscovery, AFolderThatCannotBeListedIsCountedAndTheWalkGoesOn) {
  test::TempFolder root;
  root.write("a.log", "x");
  DiscoveryRequest request;
  request.folder = root.wide("gone");
  InvestigationDiscovery discovery(std::move(request));
  runToEnd(discovery);
  EXPECT_EQ(discovery.skippedDirectories(), 1u);
  EXPECT_TRUE(discovery.files().empty());
}

}  // namespace
}  // namespace qv
