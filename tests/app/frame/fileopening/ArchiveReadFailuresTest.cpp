// Compressed logs whose reading fails for good after their tab opened, in the real window: a damaged
// member, an archive replaced, deleted or made unreadable under the open tab. None of these is read again, so
// the tab and Problems say what happened and never that Varnek is retrying.

#include <gtest/gtest.h>

#include <QTest>

#include <fcntl.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/support/ArchiveTab.h"
#include "app/frame/support/OpenFrameFixture.h"
#include "app/problems/ProblemKey.h"
#include "app/problems/ProblemsComponent.h"
#include "app/status/StatusComponent.h"
#include "app/views/logview/CTailView.h"
#include "core/text/utf/Utf.h"
#include "documents/session/DocumentSession.h"
#include "sources/archive/ArchiveFixtures.h"
#include "support/window/QtWaitFor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

class ArchiveReadFailuresTest : public test::OpenFrameFixture {
 protected:
  DocumentSession* openTab(const std::u16string& key) { return test::openArchiveTab(*frame, key); }

  std::u16string problemText(std::u16string_view kind, const std::u16string& path) {
    const Problem* problem = frame->components().problems_->problems().find(problemKey(kind, path));
    return problem != nullptr ? problem->description : std::u16string();
  }

  // Reads the tab from its first line and from its last, as the keys do: a pass over the archive
  // begins again once the decoded bytes kept behind are not enough.
  void readBothEnds() {
    CTailView* view = frame->activeTailView();
    ASSERT_NE(view, nullptr);
    view->setFocus();
    for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home}) {
      QTest::keyClick(view, key, Qt::ControlModifier);
      view->repaint();
    }
  }
};

enum class Harm { CorruptMember, Replace, Delete, Folder };

TEST_F(ArchiveReadFailuresTest, AFailureAfterTheTabOpenedIsSaidAsWhatItIsAndNotAsRetrying) {
  frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
  const std::string text = test::numberedLines(24u << 20);
  const struct {
    const char* name;
    test::Format format;
    test::Filter filter;
    Harm harm;
    ArchiveFailure failure;
    const char16_t* said;
  } cases[] = {
      {"damaged.zip", test::Format::Zip, test::Filter::None, Harm::CorruptMember, ArchiveFailure::Damaged,
       u"Not read to its end: the archive is damaged or truncated"},
      {"replaced.log.gz", test::Format::Raw, test::Filter::Gzip, Harm::Replace, ArchiveFailure::Changed,
       u"Not read to its end: the archive file was replaced while it was being read"},
      {"replaced.zip", test::Format::Zip, test::Filter::None, Harm::Replace, ArchiveFailure::Changed,
       u"Not read to its end: the archive file was replaced while it was being read"},
      {"gone.log.xz", test::Format::Raw, test::Filter::Xz, Harm::Delete, ArchiveFailure::NotThere,
       u"Not read to its end: it is not there (or the entry is not in the archive)"},
      // A folder where the archive was cannot be read as one.
      {"unreadable.log.zst", test::Format::Raw, test::Filter::Zstd, Harm::Folder, ArchiveFailure::Unreadable,
       u"Not read to its end: it could not be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder.path(c.name);
    std::u16string key = utf8ToUtf16(path);
    const auto write = [&](const std::string& to, const std::string& content) {
      if (c.format == test::Format::Raw) {
        test::writeCompressed(to, c.filter, content);
      } else {
        test::writeArchive(to, c.format, c.filter, {{"app.log", content}});
      }
    };
    write(path, text);
    if (c.format != test::Format::Raw) key += u"::app.log";
    if (c.harm == Harm::CorruptMember) {
      // Bytes in the middle of the member's compressed data, well after what opening the tab reads.
      std::string bytes = test::readFile(path);
      for (std::size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i)
        bytes[i] = static_cast<char>(~bytes[i]);
      test::writeFile(path, bytes);
    }
    DocumentSession* session = openTab(key);
    ASSERT_NE(session, nullptr);
    if (c.harm == Harm::Replace) {
      const std::string other = folder.path("other.tmp");
      write(other, "2026-01-02 10:00:00 INFO another log\n");
      std::filesystem::rename(other, path);
    } else if (c.harm == Harm::Folder) {
      // In one step: a look between a removal and a new folder would find nothing there instead.
      const std::string emptied = folder.path("folder.tmp");
      std::filesystem::create_directory(emptied);
      ASSERT_EQ(::renameat2(AT_FDCWD, emptied.c_str(), AT_FDCWD, path.c_str(), RENAME_EXCHANGE), 0);
      std::filesystem::remove(emptied);
    } else if (c.harm == Harm::Delete) {
      std::filesystem::remove(path);
    }
    EXPECT_TRUE(test::waitForQtCondition([&] {
      readBothEnds();
      return session->readStopped() != ArchiveFailure::None;
    })) << toUtf8(frame->components().status_->statusText());
    EXPECT_EQ(session->readStopped(), c.failure);
    EXPECT_TRUE(test::waitForQtCondition([&] { return problemText(u"stopped", key) == c.said; }))
        << toUtf8(problemText(u"stopped", key));
    // Nothing is tried again, so nothing says so.
    EXPECT_EQ(session->liveStatus(), LiveStatus::Live);
    EXPECT_EQ(problemText(u"access", key), u"");
    const TailViewTarget shown = frame->currentDocument(frame->activeView()->viewId);
    EXPECT_EQ(shown.statusBanner, c.said);
    // An AI client's list of sources says the same, and gives no complete time range of it.
    const test::ListedFileState listed = test::listedFileState(*frame, session->path());
    EXPECT_EQ(listed.state, c.failure == ArchiveFailure::Damaged ? u"damaged" : u"cut");
    EXPECT_EQ(listed.readStopped, c.said);
    EXPECT_NE(listed.timeRangeState, u"complete");
    EXPECT_EQ(listed.timeRangeComplete, u"false");
  }
}

}  // namespace
}  // namespace qv::app
