// The window's background check of folder configuration files: an edited ".varnek" beside an open log
// has the log's format chosen again, without the user doing anything.

#include <gtest/gtest.h>

#include "app/frame/support/OpenFrameFixture.h"
#include "documents/session/DocumentSession.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

using FrameLocalConfigTest = test::OpenFrameFixture;

TEST_F(FrameLocalConfigTest, AnEditedFolderConfigReachesTheOpenDocument) {
  folder.write(".varnek", R"({"root": true})");
  openLogInFrame("app.log", "2026-12-14 10:00:00 INFO started\n2026-12-14 10:00:01 INFO ready\n");
  Workspace& workspace = *frame->workspace();
  ASSERT_EQ(workspace.fileDocumentIds().size(), 1u);
  const DocumentSession& session = *workspace.findEntryById(workspace.fileDocumentIds().front());
  ASSERT_NE(session.formatIdText(), u"builtin:logfmt");

  // Two ticks of the one-second timer: one of them is even and starts the check.
  folder.write(".varnek", R"({"root": true, "rules": [{"match": "app.log", "format": "builtin:logfmt"}]})");
  frame->onTick();
  frame->onTick();
  EXPECT_TRUE(test::waitForQtCondition([&] { return session.formatIdText() == u"builtin:logfmt"; }));
  EXPECT_EQ(session.detected().source, FormatSource::FileRule);
}

}  // namespace
}  // namespace qv::app
