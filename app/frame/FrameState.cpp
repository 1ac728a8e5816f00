/*
 * Defines the window state's constructor and destructor where the service types are complete, as
 * its unique_ptr members need.
 */
#include "app/frame/FrameState.h"

#include "app/tableexport/ExportService.h"
#include "app/views/render/RenderContext.h"
#include "core/tasks/TaskExecutor.h"
#include "formats/custom/CustomFormatStore.h"
#include "formats/folderconfig/LocalConfigStore.h"
#include "search/saved/SavedSearchStore.h"
#include "sources/archive/ArchiveMemberJobs.h"
#include "sources/watch/TailMonitor.h"
#include "workspace/model/Workspace.h"

namespace qv::app {

// Keeps a pointer to the start request, which must therefore outlive this state, but takes its own
// copy of the settings.
FrameState::FrameState(WindowStartRequest& start)
    : start_(&start), settings_(start.settings), alive_(std::make_shared<std::atomic<bool>>(true)) {}

FrameState::~FrameState() = default;

}  // namespace qv::app
