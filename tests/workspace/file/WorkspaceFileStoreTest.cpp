/*
 * Saves and loads a workspace layout through real files in a temporary folder and checks what each
 * load does to the file on disk. A file that parses badly is renamed and the load stays writable;
 * a newer or unreadable one is left where it is and the load is not writable. The steps of a test
 * share one folder, so each write replaces the file that the step before it left.
 */
#include "workspace/file/WorkspaceFileStore.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/files/TempFolder.h"

namespace qv {
namespace {

TEST(WorkspaceFileStoreTest, SavesAndLoadsThroughTheDataFolder) {
  test::TempFolder folder;
  const std::u16string data = folder.wide("data");
  // Nothing has been saved yet, which is an outcome of its own and not a read failure.
  EXPECT_EQ(loadWorkspaceFile(data).outcome, WorkspaceLoadOutcome::Missing);
  LayoutSnapshotNode root;
  ViewTransferDescriptor tab;
  tab.caption = u"a.log";
  tab.file.path = u"/a.log";
  root.tabs.push_back(tab);
  ASSERT_TRUE(saveWorkspaceFile(data, root));
  EXPECT_EQ(folder.read("data/workspace.json"), writeWorkspaceFile(root));
  WorkspaceLoad load = loadWorkspaceFile(data);
  ASSERT_EQ(load.outcome, WorkspaceLoadOutcome::Read);
  EXPECT_TRUE(load.writable());
  EXPECT_EQ(load.snapshot->tabs, root.tabs);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path("data")))
    EXPECT_EQ(entry.path().filename(), "workspace.json") << "no temporary is left behind";
}

TEST(WorkspaceFileStoreTest, BrokenFilesGoAsideAndNewerOnesStay) {
  test::TempFolder folder;
  // An earlier set-aside file is already there; the read of workspace.json.bad below shows that
  // the new one replaces it.
  folder.write("workspace.json.bad", "old");
  folder.write("workspace.json", R"({"schemaVersion":1,"layout":{"tabs":[{"kind":"x"}]}})");
  WorkspaceLoad broken = loadWorkspaceFile(folder.wide());
  EXPECT_EQ(broken.outcome, WorkspaceLoadOutcome::SetAside);
  EXPECT_EQ(broken.message, u"tab: \"kind\", \"caption\" and \"view\" are required");
  EXPECT_EQ(broken.path, folder.wide("workspace.json.bad"));
  EXPECT_FALSE(broken.snapshot) << "nothing of a broken file is applied";
  EXPECT_TRUE(broken.writable());
  EXPECT_FALSE(std::filesystem::exists(folder.path("workspace.json")));
  EXPECT_EQ(folder.read("workspace.json.bad"), R"({"schemaVersion":1,"layout":{"tabs":[{"kind":"x"}]}})");

  const std::string newer = R"({"schemaVersion":9,"layout":{}})";
  folder.write("workspace.json", newer);
  WorkspaceLoad kept = loadWorkspaceFile(folder.wide());
  EXPECT_EQ(kept.outcome, WorkspaceLoadOutcome::Newer);
  EXPECT_FALSE(kept.writable());
  EXPECT_EQ(kept.message, u"written by a newer Varnek (schema 9; this one reads 2)");
  EXPECT_EQ(folder.read("workspace.json"), newer);

  // Spaces alone are not JSON either, so Unreadable instead of SetAside shows that the size is
  // judged before the content is parsed.
  folder.write("workspace.json", std::string(kMaxWorkspaceFileBytes + 10, ' '));
  WorkspaceLoad large = loadWorkspaceFile(folder.wide());
  EXPECT_EQ(large.outcome, WorkspaceLoadOutcome::Unreadable) << "a read failure leaves the file as it is";
  EXPECT_FALSE(large.writable());
  EXPECT_TRUE(std::filesystem::exists(folder.path("workspace.json")));
}

}  // namespace
}  // namespace qv
