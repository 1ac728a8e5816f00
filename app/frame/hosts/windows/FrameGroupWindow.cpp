/*
 * Answers the questions about group identity that several host interfaces share, with one body per
 * question for them all. Role, ids and pipe name are read from the frame's state, while tab
 * actions go to the frame's methods.
 */
#include "app/frame/hosts/windows/FrameGroupWindow.h"

#include "app/frame/CMainFrame.h"
#include "app/frame/FrameState.h"
#include "app/linkedwindows/ILinkedWindowsHost.h"
#include "app/transfer/ITabTransferHost.h"

namespace qv::app {

template <class Host>
Workspace* FrameGroupWindow<Host>::workspace() const {
  return frame_.state().workspace_.get();
}

template <class Host>
WindowRole FrameGroupWindow<Host>::windowRole() const {
  return frame_.state().role_;
}

template <class Host>
const std::u16string& FrameGroupWindow<Host>::instanceId() const {
  // Returns a reference into the state, so a later takeLinkedInstance shows through it; copy the
  // string to keep the old id.
  return frame_.state().windowId_;
}

template <class Host>
const std::u16string& FrameGroupWindow<Host>::groupId() const {
  return frame_.state().groupId_;
}

template <class Host>
const std::u16string& FrameGroupWindow<Host>::mainPipeName() const {
  return frame_.state().mainPipeName_;
}

template <class Host>
bool FrameGroupWindow<Host>::exiting() const {
  return frame_.state().exiting_;
}

template <class Host>
void FrameGroupWindow<Host>::storeTailState(std::uint32_t viewId) {
  frame_.storeTailState(viewId);
}

template <class Host>
void FrameGroupWindow<Host>::activateDocument(std::uint32_t viewId) {
  frame_.activateDocument(viewId);
}

template <class Host>
void FrameGroupWindow<Host>::refreshWorkspaceView() {
  frame_.refreshWorkspaceView();
}

// The two hosts that ask for the window as a group member.
template class FrameGroupWindow<ILinkedWindowsHost>;
// The member bodies live in this source file, so a further Host type needs its own instantiation
// here or its users fail to link.
template class FrameGroupWindow<ITabTransferHost>;

}  // namespace qv::app
