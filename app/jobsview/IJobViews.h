#pragma once
// The Jobs view as the window's other parts tell it of work: a document's line index moved on, or the
// jobs changed and the view and the panel header follow.

namespace qv {
class DocumentSession;
}  // namespace qv

namespace qv::app {

class IJobViews {
 public:
  virtual ~IJobViews() = default;

  // The document's line index as a job of the list, after the document reported a change.
  virtual void onIndexJobProgress(DocumentSession& session) = 0;
  // The view, and the panel header when the number of active jobs changed.
  virtual void refreshJobViews() = 0;
};

}  // namespace qv::app
