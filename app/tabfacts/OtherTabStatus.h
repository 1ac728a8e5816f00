#pragma once
// The status strip's facts of an event-log tab and of a Metrics tab.

namespace qv {
class Workspace;
struct ViewState;
}  // namespace qv

namespace qv::app {

struct StatusStripState;

// The tab's kind and fields in `state`: an event-log tab, a Metrics tab, or another kind.
void gatherOtherTabStatus(Workspace& workspace, const ViewState& active, StatusStripState& state);

}  // namespace qv::app
