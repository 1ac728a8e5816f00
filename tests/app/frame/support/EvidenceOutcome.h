#pragma once
// The status line's word on a capture the window started: saved, or not saved and why.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/status/StatusComponent.h"
#include "core/text/utf/Utf.h"
#include "support/window/QtWaitFor.h"

namespace qv::test {

// Waits until the status says whether the capture saved its package; a capture of many compressed logs
// takes a while in a sanitizer build on a busy machine.
inline void waitForEvidenceOutcome(app::CMainFrame& frame) {
  EXPECT_TRUE(waitForQtCondition(
      [&] {
        const std::u16string& text = frame.components().status_->statusText();
        return text.starts_with(u"Evidence saved: ") || text.starts_with(u"Evidence not saved: ");
      },
      std::chrono::seconds(240)))
      << toUtf8(frame.components().status_->statusText());
}

}  // namespace qv::test
