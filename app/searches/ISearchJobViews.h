#pragma once
// The Jobs view as a search's progress, its saved results and its opened ones show in it. The jobs
// implement it; it lives here because they stand above the searches.

namespace qv::app {

class ISearchJobViews {
 public:
  virtual ~ISearchJobViews() = default;

  // The view's rows while it is shown, and its timer.
  virtual void refreshJobsView() = 0;
  // The view, and the panel header when the number of active jobs changed.
  virtual void refreshJobViews() = 0;
};

}  // namespace qv::app
