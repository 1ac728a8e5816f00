#pragma once
// The window's services for a component under test: the test's own fakes where it gives them, quiet
// ones (no status kept, no strip refreshed, no problems kept, no tab, default settings, no executors, an
// empty start request, a hidden widget) for the rest. It outlives the components made from its services.

#include <QWidget>

#include <type_traits>

#include "app/framehost/components/FrameServices.h"
#include "support/window/FakeSettingsWindow.h"

namespace qv::test {

// The services a test gives; those left null are the stand-in's quiet ones.
struct GivenServices {
  app::IStatusSink* status = nullptr;
  app::IStatusStrip* strip = nullptr;
  app::IProblemSink* problems = nullptr;
  app::IActiveViewSource* activeView = nullptr;
  app::ISettingsSource* settings = nullptr;
  app::ITaskExecutors* executors = nullptr;
  const app::WindowStartRequest* start = nullptr;
  QWidget* window = nullptr;
};

class FrameServicesStandIn : app::IStatusSink, app::IStatusStrip, app::IProblemSink, app::ITaskExecutors {
 public:
  // Each service the fake offers is the fake's; the start request is `start` when given.
  template <class Fake>
  app::FrameServices servicesOf(Fake& fake, const app::WindowStartRequest* start = nullptr) {
    GivenServices given;
    if constexpr (std::is_base_of_v<app::IStatusSink, Fake>) given.status = &fake;
    if constexpr (std::is_base_of_v<app::IStatusStrip, Fake>) given.strip = &fake;
    if constexpr (std::is_base_of_v<app::IProblemSink, Fake>) given.problems = &fake;
    if constexpr (std::is_base_of_v<app::IActiveViewSource, Fake>) given.activeView = &fake;
    if constexpr (std::is_base_of_v<app::ISettingsSource, Fake>) given.settings = &fake;
    if constexpr (std::is_base_of_v<app::ITaskExecutors, Fake>) given.executors = &fake;
    given.start = start;
    return services(given);
  }

  app::FrameServices services(const GivenServices& given = {}) {
    return app::FrameServices{
        .status = given.status != nullptr ? *given.status : *this,
        .strip = given.strip != nullptr ? *given.strip : *this,
        .problems = given.problems != nullptr ? *given.problems : *this,
        .activeView = given.activeView != nullptr ? *given.activeView : quietWindow_,
        .settings = given.settings != nullptr ? *given.settings : quietWindow_,
        .executors = given.executors != nullptr ? *given.executors : *this,
        .start = given.start != nullptr ? *given.start : start_,
        .window = given.window != nullptr ? *given.window : widget_,
    };
  }

 private:
  void setStatus(const std::u16string&, bool) override {}
  void updateStatusStrip() override {}
  void requestStatusStripRefresh() override {}
  void setProblem(app::FrameProblem, bool) override {}
  void clearProblem(const std::u16string&) override {}
  TaskExecutor* backgroundExecutor() const override { return nullptr; }
  TaskExecutor* normalExecutor() const override { return nullptr; }

  FakeSettingsWindow quietWindow_;
  app::WindowStartRequest start_;
  QWidget widget_;
};

}  // namespace qv::test
