// The window's tab limit: files asked for beyond it are refused with one sentence that names the limit,
// once for the request, not once per file.

#include <gtest/gtest.h>

#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/StatusComponent.h"
#include "core/problems/ProblemList.h"
#include "core/text/utf/Utf.h"
#include "workspace/file/WorkspaceFile.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

using FrameTabLimitTest = test::OpenFrameFixture;

TEST_F(FrameTabLimitTest, FilesBeyondTheTabLimitAreRefusedOnceWithTheLimit) {
  IpcCommand open;
  open.kind = IpcKind::OpenFiles;
  for (std::size_t i = 0; i < kMaxWorkspaceTabs + 3; ++i)
    open.paths.push_back(utf8ToUtf16(folder.write("log" + std::to_string(i) + ".log", "line\n")));
  const std::size_t before = frame->components().problems_->problems().size();
  frame->openFiles(open);

  EXPECT_EQ(frame->workspace()->fileDocumentIds().size(), kMaxWorkspaceTabs);
  const std::u16string limit = u"Varnek keeps at most 256 tabs - close some to open more";
  EXPECT_EQ(frame->components().problems_->problems().size(), before + 1);
  std::size_t saying = 0;
  for (const Problem& problem : frame->components().problems_->problems().entries())
    saying += problem.description == limit;
  EXPECT_EQ(saying, 1u);
  EXPECT_EQ(frame->components().status_->statusText(), limit);
}

}  // namespace
}  // namespace qv::app
