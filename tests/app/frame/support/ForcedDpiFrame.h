#pragma once
// A shown main frame at a forced DPI (the test's parameter, as VARNEK_DPI gives it), and the theme put
// back to the desktop's 96 DPI afterwards so that later tests start from it.

#include <gtest/gtest.h>

#include <QRect>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/frame/CMainFrame.h"
#include "app/frame/support/ShownFrame.h"
#include "support/files/TempFolder.h"
#include "ui/theme/Theme.h"

namespace qv::test {

class ForcedDpiFrameTest : public ::testing::TestWithParam<int> {
 protected:
  // Settles what the frame starts with, and where, before it is made.
  virtual void prepare(app::WindowStartRequest&) {}
  virtual QRect frameRect() const { return QRect(0, 0, 1200, 800); }

  void SetUp() override {
    setenv("VARNEK_DPI", std::to_string(GetParam()).c_str(), 1);
    prepare(start);
    frame = makeShownFrame(start, folder, frameRect());
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(ui::currentTheme().dpi, static_cast<std::uint32_t>(GetParam()));
  }
  void TearDown() override {
    frame.reset();
    unsetenv("VARNEK_DPI");
    ui::currentTheme().apply(false, 96);
  }

  TempFolder folder;
  app::WindowStartRequest start;
  std::unique_ptr<app::CMainFrame> frame;
};

}  // namespace qv::test
