// Files, folders, event logs and metrics dragged onto the window: they open in the pane under the
// pointer, or in a new split at one of its edges; a folder is shown in the Explorer; metrics dropped on a
// Metrics View join it.

#include <unistd.h>
#include <QDropEvent>
#include <QMimeData>

#include <filesystem>

#include "app/dragfeedback/DropFeedbackComponent.h"
#include "app/drop/DroppedPaths.h"
#include "app/frame/CMainFrame.h"
#include "app/frame/FrameComponents.h"
#include "app/frame/FrameState.h"
#include "app/metricsframe/MetricsComponent.h"
#include "app/views/metrics/CMetricsView.h"
#include "app/workspaceview/CWorkspaceView.h"
#include "core/base/Format.h"
#include "core/text/Utf.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/document/MetricsDocument.h"
#include "ui/theme/Theme.h"
#include "workspace/drag/DropZone.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// Answers drags of files, folders, event logs and metrics, and opens them when they are dropped.
// onSourceDragEvent turns the Qt event into a request; answerSourceDrag says for each move whether
// and where it can be dropped, and dropSources carries it out after asking once more. Both work
// out the target from the pointer by the same steps, so a change to one must be matched in the
// other or the label will promise something else than the drop does. openInTarget chooses or
// splits the pane, and openDroppedSources then opens into the active one.
bool isFolderPath(std::u16string_view path) {
  std::error_code ignored;
  // An error counts as "not a folder", so a path that cannot be examined is taken for a file.
  return std::filesystem::is_directory(std::filesystem::path(utf16ToUtf8(path)), ignored);
}

std::uint32_t thisProcess() {
  return static_cast<std::uint32_t>(::getpid());
}

// False for an empty list, so a caller that got true may read the first item.
bool onlyOfKind(const std::vector<DragItem>& items, DragItemKind kind) {
  for (const DragItem& item : items)
    if (item.kind != kind) return false;
  return !items.empty();
}

// The Metrics View the pane shows now, when it shows one.
CMetricsView* shownMetricsView(const CWorkspaceView& view, std::uint32_t paneId) {
  // A chart that exists in the pane but is hidden, as behind another tab, counts as none, so
  // metrics are not added to a view the user cannot see.
  CMetricsView* chart = view.metricsViewOf(paneId);
  return chart != nullptr && chart->isVisible() ? chart : nullptr;
}

}  // namespace

// Describes what a drop at this point would do, without opening anything. A refusal is an answer
// whose accepts stays false; its label may still give the reason.
DragAnswer CMainFrame::answerSourceDrag(const DragRequest& request) {
  DragAnswer answer;
  if (!state_->workspace_ || state_->exiting_ || state_->workspaceView_ == nullptr) return answer;
  // Refused, but with a label, so that the status shows this reason in place of "Nothing to drop
  // here." Drags from the shell skip the process test.
  if (!request.fromShell && request.process != thisProcess()) {
    answer.label =
        u"Dragged from another Varnek window's panel: drop it into that window (to move a tab between "
        u"windows, "
        u"drag the tab).";
    return answer;
  }
  const WorkspaceDropTarget drop = state_->workspaceView_->dropTargetAt(request.point);
  if (!drop.present) return answer;
  answer.accepts = true;
  const std::u16string payload = describeDragPayload(request.items);
  const bool onlyMetrics = onlyOfKind(request.items, DragItemKind::Metric);
  // Over a strip the sources open in that pane, as over its middle.
  const TabPlacement zone = drop.overStrip ? TabPlacement::Into : drop.target.placement;
  if (onlyMetrics && zone == TabPlacement::Into) {
    if (const CMetricsView* chart = shownMetricsView(*state_->workspaceView_, drop.target.paneId)) {
      answer.highlight = drop.highlight;
      answer.label = format(u"Add {} to {}", payload, state_->workspace_->displayNameOf(chart->viewId()));
      const auto lane = chart->laneRectAt(request.point);
      // Only the first metric is resolved for the lane hint, so a drag of several is described by
      // the unit of that one.
      const ResolvedMetrics first = components_->metrics_->resolveMetrics({request.items.front().text});
      const ViewState* shown = state_->workspace_->findView(chart->viewId());
      const MetricsDocument* document =
          shown != nullptr ? state_->workspace_->documentById(shown->documentId) : nullptr;
      // Without a lane under the pointer, a resolved metric or the document, the highlight of the
      // whole target and the plain "Add" label remain.
      if (lane && !first.metrics.empty() && document != nullptr) {
        answer.highlight = lane->screen;
        const MetricUnit unit = first.metrics.front().unit;
        const auto unitText = [](MetricUnit of) {
          const std::u16string_view text = metricUnitText(of);
          // A unit without text is called "count", so that the lane label below has a word for it.
          return text.empty() ? std::u16string(u"count") : std::u16string(text);
        };
        if (unit == lane->unit)
          answer.label += document->styles().overlay ? u" - it joins this lane"
                                                     : u" - its own lane (One Lane per Unit is off)";
        else
          answer.label +=
              format(u" - its own {} lane, not on this {} axis", unitText(unit), unitText(lane->unit));
      }
      return answer;
    }
  }
  // The same answer for every zone: folders go to the Explorer, so no split is offered and no pane
  // is highlighted.
  if (onlyOfKind(request.items, DragItemKind::Folder)) {
    answer.label = u"Show " + payload + u" in the Explorer";
    return answer;
  }
  answer.highlight = drop.highlight;
  answer.marker = DropZoneFrame{drop.highlight, drop.splitSideBySide, drop.splitStacked, zone};
  // Metrics get here only at an edge or over a pane that shows no Metrics View, so they are
  // announced as a new view.
  answer.label =
      format(u"Open {}{} {}", payload, onlyMetrics ? u" in a new Metrics View" : u"", dropZoneText(zone));
  std::size_t files = 0;
  // Only files count towards the limit; folders, event logs and metrics in the same drag do not.
  for (const DragItem& item : request.items) files += item.kind == DragItemKind::File ? 1 : 0;
  if (files > kMaxDroppedFiles)
    answer.label +=
        format(u" (the first {} - at most {} files at a time)", kMaxDroppedFiles, kMaxDroppedFiles);
  return answer;
}

// Carries out what answerSourceDrag promised, with the guards and the target worked out again from
// the request. Metrics alone may join a chart and end there; otherwise the sources open first,
// then the folder is shown, and the status text comes last.
void CMainFrame::dropSources(const DragRequest& request) {
  if (!state_->workspace_ || state_->exiting_ || state_->workspaceView_ == nullptr) return;
  if (!request.fromShell && request.process != thisProcess()) return;
  const WorkspaceDropTarget drop = state_->workspaceView_->dropTargetAt(request.point);
  if (!drop.present) return;
  std::vector<std::u16string> paths;
  std::vector<std::u16string> channels;
  std::vector<std::u16string> metricKeys;
  for (const DragItem& item : request.items) {
    // Files and folders stay in one list here, because sortDroppedPaths separates them below.
    if (item.kind == DragItemKind::File || item.kind == DragItemKind::Folder) paths.push_back(item.text);
    if (item.kind == DragItemKind::EventLog) channels.push_back(item.text);
    if (item.kind == DragItemKind::Metric) metricKeys.push_back(item.text);
  }
  const TabPlacement placement = drop.overStrip ? TabPlacement::Into : drop.target.placement;
  // Only metrics over a Metrics View join that view.
  if (metricKeys.size() == request.items.size() && placement == TabPlacement::Into) {
    if (const CMetricsView* chart = shownMetricsView(*state_->workspaceView_, drop.target.paneId)) {
      const ResolvedMetrics resolved = components_->metrics_->resolveMetrics(metricKeys);
      components_->metrics_->addMetricsToView(chart->viewId(), resolved.metrics, resolved.unresolved);
      return;
    }
  }
  // The folder test is the items' own kind: the desktop's list was sorted when it was read.
  const DroppedPaths dropped = sortDroppedPaths(paths, [&request](std::u16string_view path) {
    // The first item with the same text decides; a path found in no item is treated as a file.
    for (const DragItem& item : request.items)
      if (item.text == path) return item.kind == DragItemKind::Folder;
    return false;
  });
  std::u16string messages;
  if (!dropped.files.empty() || !channels.empty() || !metricKeys.empty())
    openInTarget(drop.target.paneId, placement, [&](std::uint32_t) {
      // The opener runs inside openInTarget, before it returns, so the captured references are
      // valid and messages is filled when it is read below. If the pane is gone, the opener is not
      // run and messages stays empty.
      const std::u16string opened = openDroppedSources(dropped.files, channels, metricKeys);
      messages = dropped.files.empty() ? std::u16string() : droppedFilesCapNote(dropped);
      if (!opened.empty()) messages += (messages.empty() ? u"" : u" ") + opened;
    });
  if (!dropped.folder.empty()) {
    IpcCommand show;
    show.kind = IpcKind::ShowFolder;
    show.paths.push_back(dropped.folder);
    showRequestedFolder(show);
  }
  // Set after showRequestedFolder, whose own "Folder:" status it replaces. With no messages, the
  // status left by the opening stays.
  if (!messages.empty()) setStatus(messages, false);
}

// Opens everything in the active pane, which openInTarget has set beforehand. The returned text
// speaks of metrics only; files that fail are reported by openFiles itself.
std::u16string CMainFrame::openDroppedSources(const std::vector<std::u16string>& files,
                                              const std::vector<std::u16string>& channels,
                                              const std::vector<std::u16string>& metricKeys) {
  std::u16string messages;
  if (!files.empty()) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths = files;
    openFiles(open);
  }
  for (const std::u16string& channel : channels) {
    IpcCommand events;
    events.kind = IpcKind::OpenEventLog;
    events.eventSource = channel;
    events.eventHistory = u"last:1000";
    openEventLog(events);
  }
  if (!metricKeys.empty()) {
    const ResolvedMetrics resolved = components_->metrics_->resolveMetrics(metricKeys);
    // Metrics that are gone do not hold back the others: of three keys with one unresolved, the
    // message counts 1 and a view named "Selection" opens with the other two. With two unresolved,
    // the view takes the name of the one left.
    if (resolved.unresolved > 0)
      messages = format(u"{} of the metrics are no longer collected.", resolved.unresolved);
    if (!resolved.metrics.empty())
      components_->metrics_->openMetricsViewFor(
          resolved.metrics.size() == 1 ? resolved.metrics.front().name : std::u16string(u"Selection"),
          resolved.metrics, state_->settings_.metrics.interval * 1000);
  }
  return messages;
}

// Runs the opener with the right pane active: the pane itself for Into, otherwise a new half
// beside it.
void CMainFrame::openInTarget(std::uint32_t paneId, TabPlacement zone,
                              const std::function<void(std::uint32_t)>& opener) {
  if (!state_->workspace_ || state_->workspace_->layout().findPane(paneId) == nullptr) return;
  const std::uint32_t before = state_->workspace_->activePaneId();
  std::uint32_t pane = paneId;
  if (zone != TabPlacement::Into) {
    // LeftOf gives orientation 0 with the new pane first, Above gives 1 with the new pane first;
    // RightOf gives 0 and Below 1, each with the new pane second.
    const bool sideBySide = zone == TabPlacement::LeftOf || zone == TabPlacement::RightOf;
    const bool newFirst = zone == TabPlacement::LeftOf || zone == TabPlacement::Above;
    pane = state_->workspace_->splitPane(paneId, sideBySide ? 0 : 1, 0.5, newFirst);
    if (pane == 0) pane = paneId;  // a split the layout refuses: the pane itself takes the sources
  }
  // Must come before the opener, since openDroppedSources names no pane and relies on the active
  // one.
  state_->workspace_->activatePane(pane);
  opener(pane);
  // Only a pane split off here is removed, when nothing opened in it. It is looked up again
  // because the opener may have changed the layout.
  if (pane != paneId && state_->workspace_->layout().findPane(pane) != nullptr &&
      state_->workspace_->layout().findPane(pane)->pane().tabs.empty()) {
    state_->workspace_->removeEmptyPane(pane);
    // The removed pane was the active one, so the pane that was active before the drop gets that
    // role back.
    state_->workspace_->activatePane(before);
  }
  refreshWorkspaceView();
}

void CMainFrame::onSourceDragEvent(QDropEvent& event, bool drop) {
  // The event's position is relative to this window, while the request is given the point in
  // screen coordinates.
  const QPoint screen = mapToGlobal(event.position().toPoint());
  const std::optional<DragRequest> request =
      event.mimeData() != nullptr
          ? sourceDragRequestOf(*event.mimeData(), screen, thisProcess(), isFolderPath)
          : std::nullopt;
  if (drop) {
    endViewDragHover();
    // Forgotten, so that the next drag writes its label to the status even when it is the same
    // text.
    state_->lastDragLabel_.clear();
    // Let go where nothing can be dropped: the drag says it was not taken.
    if (!request || !answerSourceDrag(*request).accepts) {
      event.ignore();
      return;
    }
    event.acceptProposedAction();
    dropSources(*request);
    return;
  }
  // Data that yields no request gets the default answer: not accepted, with no label.
  const DragAnswer answer = request ? answerSourceDrag(*request) : DragAnswer{};
  if (answer.accepts) {
    event.acceptProposedAction();
  } else {
    event.ignore();
  }
  components_->dropFeedback_->showDropFeedback(answer);
  const std::u16string label = answer.label.empty() ? std::u16string(u"Nothing to drop here.") : answer.label;
  // Moves arrive in quick succession, so the status is written only when the label changes.
  if (label != state_->lastDragLabel_) {
    state_->lastDragLabel_ = label;
    setStatus(label, false);
  }
}

}  // namespace qv::app
