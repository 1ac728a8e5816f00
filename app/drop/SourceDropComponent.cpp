/*
 * Turns drags of files, folders, event logs and metrics into an answer while they hover and into
 * opened sources when they drop. answerDrag() builds a request from the Qt event and asks
 * answerSourceDrag(); an accepted drop goes on to dropSources(), which adds metrics to a shown
 * Metrics View or opens the sources through openInTarget(). The answer and the drop work out place
 * and kind separately, so a change to one's rules must be made in the other too, or the label
 * promises something else than happens.
 */
#include "app/drop/SourceDropComponent.h"
#include "app/framehost/components/FrameServices.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/metrics/IDroppedMetrics.h"

#include <unistd.h>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

#include <filesystem>

#include "app/drop/DroppedPaths.h"
#include "app/drop/ISourceDropHost.h"
#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/reports/IStatusSink.h"
#include "app/tabdrag/ITabDragHover.h"
#include "app/views/metrics/CMetricsView.h"
#include "core/base/Format.h"
#include "core/settings/Settings.h"
#include "core/text/utf/Utf.h"
#include "ipc/message/IpcCommand.h"
#include "metrics/definition/MetricUnits.h"
#include "metrics/document/MetricsDocument.h"
#include "workspace/drag/DropZone.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

// The error_code overload does not throw for a path that cannot be examined; such a path is not a
// folder and so counts as a file.
bool isFolderPath(std::u16string_view path) {
  std::error_code ignored;
  return std::filesystem::is_directory(std::filesystem::path(utf16ToUtf8(path)), ignored);
}

std::uint32_t thisProcess() {
  return static_cast<std::uint32_t>(::getpid());
}

// False for an empty list, so a caller that got true may use items.front().
bool onlyOfKind(const std::vector<DragItem>& items, DragItemKind kind) {
  for (const DragItem& item : items)
    if (item.kind != kind) return false;
  return !items.empty();
}

// The Metrics View the pane shows now, when it shows one.
CMetricsView* shownMetricsView(const ISourceDropHost& host, std::uint32_t paneId) {
  CMetricsView* chart = host.metricsViewOf(paneId);
  return chart != nullptr && chart->isVisible() ? chart : nullptr;
}

}  // namespace

SourceDropComponent::SourceDropComponent(const FrameServices& services, ISourceDropHost& host,
                                         ITabDragHover& tabDrags, IDroppedMetrics& metrics)
    : host_(host),
      tabDrags_(tabDrags),
      metrics_(metrics),
      status_(services.status),
      settings_(services.settings) {}

DragAnswer SourceDropComponent::answerSourceDrag(const DragRequest& request) {
  DragAnswer answer;
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr || host_.exiting()) return answer;
  const std::optional<WorkspaceDropTarget> place = host_.dropTargetAt(request.point);
  if (!place) return answer;
  // Items dragged from a panel are taken only within the same process. The answer stays a refusal
  // but carries a label that explains it; dropSources() makes the same test.
  if (!request.fromShell && request.process != thisProcess()) {
    answer.label =
        u"Dragged from another Varnek window's panel: drop it into that window (to move a tab between "
        u"windows, "
        u"drag the tab).";
    return answer;
  }
  const WorkspaceDropTarget& drop = *place;
  if (!drop.present) return answer;
  answer.accepts = true;
  const std::u16string payload = describeDragPayload(request.items);
  const bool onlyMetrics = onlyOfKind(request.items, DragItemKind::Metric);
  // Over a strip the sources open in that pane, as over its middle.
  const TabPlacement zone = drop.overStrip ? TabPlacement::Into : drop.target.placement;
  if (onlyMetrics && zone == TabPlacement::Into) {
    if (const CMetricsView* chart = shownMetricsView(host_, drop.target.paneId)) {
      // The whole drop area is the default highlight; it narrows to a single lane below when the
      // pointer is over one and the first metric resolves.
      answer.highlight = drop.highlight;
      answer.label = format(u"Add {} to {}", payload, workspace->displayNameOf(chart->viewId()));
      const auto lane = chart->laneRectAt(request.point);
      // Only the first dragged metric is resolved for the lane hint, so with mixed units the label
      // speaks for that one.
      const ResolvedMetrics first = metrics_.resolveMetrics({request.items.front().text});
      const ViewState* shown = workspace->findView(chart->viewId());
      const MetricsDocument* document =
          shown != nullptr ? workspace->documentById(shown->documentId) : nullptr;
      if (lane && !first.metrics.empty() && document != nullptr) {
        answer.highlight = lane->screen;
        const MetricUnit unit = first.metrics.front().unit;
        // A unit without a text of its own is called "count", so the label has no gap in it.
        const auto unitText = [](MetricUnit of) {
          const std::u16string_view text = metricUnitText(of);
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
  // Folders alone do not open in a pane, so the answer has neither highlight nor marker. With a
  // file among them the drag goes on to the pane label below.
  if (onlyOfKind(request.items, DragItemKind::Folder)) {
    answer.label = u"Show " + payload + u" in the Explorer";
    return answer;
  }
  answer.highlight = drop.highlight;
  answer.marker = DropZoneFrame{drop.highlight, drop.splitSideBySide, drop.splitStacked, zone};
  answer.label =
      format(u"Open {}{} {}", payload, onlyMetrics ? u" in a new Metrics View" : u"", dropZoneText(zone));
  std::size_t files = 0;
  // Only files count against the cap; event logs and metrics are not limited. With 70 files the
  // label says the first 64, as sortDroppedPaths() will keep.
  for (const DragItem& item : request.items) files += item.kind == DragItemKind::File ? 1 : 0;
  if (files > kMaxDroppedFiles)
    answer.label +=
        format(u" (the first {} - at most {} files at a time)", kMaxDroppedFiles, kMaxDroppedFiles);
  return answer;
}

// Checks workspace, place and process again, since it can be called without answerSourceDrag(),
// and returns silently where that would refuse.
void SourceDropComponent::dropSources(const DragRequest& request) {
  if (host_.workspace() == nullptr || host_.exiting()) return;
  const std::optional<WorkspaceDropTarget> place = host_.dropTargetAt(request.point);
  if (!place) return;
  if (!request.fromShell && request.process != thisProcess()) return;
  const WorkspaceDropTarget& drop = *place;
  if (!drop.present) return;
  std::vector<std::u16string> paths;
  std::vector<std::u16string> channels;
  std::vector<std::u16string> metricKeys;
  for (const DragItem& item : request.items) {
    if (item.kind == DragItemKind::File || item.kind == DragItemKind::Folder) paths.push_back(item.text);
    if (item.kind == DragItemKind::EventLog) channels.push_back(item.text);
    if (item.kind == DragItemKind::Metric) metricKeys.push_back(item.text);
  }
  const TabPlacement placement = drop.overStrip ? TabPlacement::Into : drop.target.placement;
  // Only metrics over a Metrics View join that view.
  if (metricKeys.size() == request.items.size() && placement == TabPlacement::Into) {
    if (const CMetricsView* chart = shownMetricsView(host_, drop.target.paneId)) {
      const ResolvedMetrics resolved = metrics_.resolveMetrics(metricKeys);
      metrics_.addMetricsToView(chart->viewId(), resolved.metrics, resolved.unresolved);
      return;
    }
  }
  // The folder test is the items' own kind: the desktop's list was sorted when it was read.
  const DroppedPaths dropped = sortDroppedPaths(paths, [&request](std::u16string_view path) {
    for (const DragItem& item : request.items)
      if (item.text == path) return item.kind == DragItemKind::Folder;
    return false;
  });
  std::u16string messages;
  // A drop of folders alone must not reach openInTarget(), which would activate or split a pane
  // for nothing. The opener runs before that call returns, so `messages` is filled when it is read
  // below; if the pane is gone it does not run and `messages` stays empty.
  if (!dropped.files.empty() || !channels.empty() || !metricKeys.empty())
    openInTarget(drop.target.paneId, placement, [&](std::uint32_t) {
      const std::u16string opened = openDroppedSources(dropped.files, channels, metricKeys);
      messages = dropped.files.empty() ? std::u16string() : droppedFilesCapNote(dropped);
      if (!opened.empty()) messages += (messages.empty() ? u"" : u" ") + opened;
    });
  if (!dropped.folder.empty()) {
    IpcCommand show;
    show.kind = IpcKind::ShowFolder;
    show.paths.push_back(dropped.folder);
    host_.showRequestedFolder(show);
  }
  if (!messages.empty()) status_.setStatus(messages, false);
}

// The requests name no pane: the sources go to the active one, so openInTarget() has to activate
// the target first.
std::u16string SourceDropComponent::openDroppedSources(const std::vector<std::u16string>& files,
                                                       const std::vector<std::u16string>& channels,
                                                       const std::vector<std::u16string>& metricKeys) {
  std::u16string messages;
  if (!files.empty()) {
    IpcCommand open;
    open.kind = IpcKind::OpenFiles;
    open.paths = files;
    host_.openFiles(open);
  }
  for (const std::u16string& channel : channels) {
    IpcCommand events;
    events.kind = IpcKind::OpenEventLog;
    events.eventSource = channel;
    events.eventHistory = u"last:1000";
    host_.openEventLog(events);
  }
  if (!metricKeys.empty()) {
    const ResolvedMetrics resolved = metrics_.resolveMetrics(metricKeys);
    // Keys that no longer resolve are only reported; the remaining ones still open. If none
    // resolves, no view is opened.
    if (resolved.unresolved > 0)
      messages = format(u"{} of the metrics are no longer collected.", resolved.unresolved);
    if (!resolved.metrics.empty())
      metrics_.openMetricsViewFor(
          resolved.metrics.size() == 1 ? resolved.metrics.front().name : std::u16string(u"Selection"),
          resolved.metrics, settings_.settings().metrics.interval * 1000);
  }
  return messages;
}

// The opener runs synchronously, after the pane is active, and not at all if the pane no longer
// exists. The workspace must outlive it, as the pointer taken here is used again afterwards.
void SourceDropComponent::openInTarget(std::uint32_t paneId, TabPlacement zone,
                                       const std::function<void(std::uint32_t)>& opener) {
  Workspace* workspace = host_.workspace();
  if (workspace == nullptr || workspace->layout().findPane(paneId) == nullptr) return;
  // Remembered so that a split which stays empty can hand the activation back.
  const std::uint32_t before = workspace->activePaneId();
  std::uint32_t pane = paneId;
  if (zone != TabPlacement::Into) {
    // The side becomes an axis and an order: Above gives axis 1 with the new pane first, RightOf
    // gives axis 0 with the new pane second. Each half gets 0.5.
    const bool sideBySide = zone == TabPlacement::LeftOf || zone == TabPlacement::RightOf;
    const bool newFirst = zone == TabPlacement::LeftOf || zone == TabPlacement::Above;
    pane = workspace->splitPane(paneId, sideBySide ? 0 : 1, 0.5, newFirst);
    if (pane == 0) pane = paneId;  // a split the layout refuses: the pane itself takes the sources
  }
  workspace->activatePane(pane);
  opener(pane);
  // The opener may have changed the layout, so the pane is looked up again. Only a pane split off
  // here is removed; a pane that was there before stays even if it is empty.
  if (pane != paneId && workspace->layout().findPane(pane) != nullptr &&
      workspace->layout().findPane(pane)->pane().tabs.empty()) {
    workspace->removeEmptyPane(pane);
    workspace->activatePane(before);
  }
  host_.refreshWorkspaceView();
}

bool SourceDropComponent::takesDrag(const QMimeData* data) const {
  return carriesSourceDrag(data);
}

void SourceDropComponent::answerDrag(QDropEvent& event, bool drop) {
  // Qt gives the position relative to the window, while drop places and lanes are looked up by
  // screen point.
  const QPoint screen = host_.window().mapToGlobal(event.position().toPoint());
  const std::optional<DragRequest> request =
      event.mimeData() != nullptr
          ? sourceDragRequestOf(*event.mimeData(), screen, thisProcess(), isFolderPath)
          : std::nullopt;
  if (drop) {
    // The hover state and the label end with the drop, even a refused one, so the next drag shows
    // its label again.
    tabDrags_.endViewDragHover();
    lastDragLabel_.clear();
    // Let go where nothing can be dropped: the drag says it was not taken.
    if (!request || !answerSourceDrag(*request).accepts) {
      event.ignore();
      return;
    }
    event.acceptProposedAction();
    dropSources(*request);
    return;
  }
  const DragAnswer answer = request ? answerSourceDrag(*request) : DragAnswer{};
  if (answer.accepts) {
    event.acceptProposedAction();
  } else {
    event.ignore();
  }
  // Refusals are passed on as well, so the feedback follows each move and not just the accepted
  // ones.
  host_.showDropFeedback(answer);
  const std::u16string label = answer.label.empty() ? std::u16string(u"Nothing to drop here.") : answer.label;
  // Move events come in quick succession; comparing labels keeps the same text from being set
  // again and again.
  if (label != lastDragLabel_) {
    lastDragLabel_ = label;
    status_.setStatus(label, false);
  }
}

void SourceDropComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IDropTarget>(*this);
  peers.offer<ISplitOpening>(*this);
}

void SourceDropComponent::openInNewSplit(const std::function<void()>& opener) {
  const Workspace* workspace = host_.workspace();
  if (workspace == nullptr) return;
  // Goes through openInTarget() to get its cleanup: if `opener` opens nothing, the split goes away
  // and the former pane is active again.
  openInTarget(workspace->activePaneId(), TabPlacement::RightOf, [&](std::uint32_t) { opener(); });
}

}  // namespace qv::app
