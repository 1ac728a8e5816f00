#pragma once
// The search tool views (Search Results, Advanced Search) as the bottom tool panel makes them in their
// place among its tabs. The searches implement it.

namespace qv::app {

class ISearchPanelViews {
 public:
  virtual ~ISearchPanelViews() = default;
  // Into the panel, which exists by then; with them the searches of the last run.
  virtual void addSearchViews() = 0;
};

}  // namespace qv::app
