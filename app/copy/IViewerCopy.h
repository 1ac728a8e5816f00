#pragma once
// The active view's selection copied as the viewer copies it, for a pane that shows that selection and
// must not offer the copy to itself. The copy component implements it.

namespace qv::app {

class IViewerCopy {
 public:
  virtual ~IViewerCopy() = default;

  // The view's bytes of the selection, with the line numbers when asked.
  virtual void copyViewSelection(bool withLineNumbers) = 0;
};

}  // namespace qv::app
