// A tab moved here from another window of the group: the checks, opening it where it was dropped or
// in the active pane, and the answer, which a repeated transfer or a later question gets again.

#include "app/transfer/TabTransferComponent.h"

#include <set>

#include "app/framehost/reports/IStatusSink.h"
#include "app/livesources/ISourceWatches.h"
#include "app/transfer/ITabTransferHost.h"
#include "app/transfer/ITransferGroup.h"
#include "app/transfer/ITransferredViews.h"
#include "app/transfer/TabTransferState.h"
#include "core/base/Format.h"
#include "core/log/AppLog.h"
#include "workspace/model/Workspace.h"

namespace qv::app {
namespace {

using TransferClock = std::chrono::steady_clock;

void answerWith(const IpcCommand& command, const ViewTransferReply& reply) {
  command.answer->set(writeViewTransferReply(reply));
}

}  // namespace

// Settles a transfer in a fixed order: an answer already given, then the checks, then the drop
// ticket, then the opening. Once the request can be read, each outcome is stored in `answers`
// under the transfer id before it is sent, so a repeat gets the same reply and does not open the
// tab twice.
void TabTransferComponent::receiveViewTransfer(const IpcCommand& command) {
  // Comes before anything is read or opened, so a request whose sender has stopped waiting leaves
  // no tab and no remembered answer.
  if (!command.answer || command.answer->isAbandoned()) return;
  const auto started = TransferClock::now();
  auto read = readViewTransfer(command.queryArguments);
  if (!read) {
    logToOutput(LogCategory::Application, u"A tab from another window was refused: " + read.problem());
    // Without a readable descriptor there is no transfer id, so this refusal cannot be remembered
    // and the reply carries none.
    ViewTransferReply reply;
    reply.reason = u"the transfer could not be read";
    answerWith(command, reply);
    return;
  }
  const ViewTransferDescriptor& transfer = *read;
  TabTransferState& state = *state_;
  const auto now = TransferClock::now();
  // Looked up ahead of the checks: a repeat of a transfer taken a moment ago still hears that it
  // was taken, even if it has expired by now or this window has begun to close.
  if (std::optional<TransferAnswer> known = state.answers.find(transfer.transferId, now)) {
    answerWith(command, makeTransferReply(*known));
    return;
  }
  std::u16string refusal;
  // The first reason that applies wins. The workspace test also guards the code below, which uses
  // the workspace without asking again.
  if (host_.exiting() || !host_.workspace()) {
    refusal = u"the window is closing";
  } else if (transfer.expires < transferTickNow()) {
    refusal = u"it arrived too late (the window was busy) - nothing was moved";
  } else if (host_.windowRole() == WindowRole::Standalone) {
    refusal = u"the window is not linked to the others (it was started separately)";
  } else if (command.groupId != host_.groupId() || transfer.group != host_.groupId()) {
    refusal = u"it comes from a Varnek window that is not linked to this one";
  } else if (command.instanceId == host_.instanceId() || transfer.sourceInstance == host_.instanceId()) {
    refusal = u"it is this window's own view";
  } else if (transfer.sourceInstance != command.instanceId) {
    refusal = u"the transfer names another window than the one that sent it";
  }
  const auto refuse = [&](const std::u16string& reason) {
    state.answers.rememberRefused(transfer.transferId, command.instanceId, reason, now);
    answerWith(command, ViewTransferReply{false, transfer.transferId, 0, false, reason});
  };
  if (!refusal.empty()) {
    logToOutput(LogCategory::Application, u"A tab from another window was refused: " + refusal,
                transfer.caption);
    refuse(refusal);
    return;
  }
  WorkspaceTarget target;
  // The active pane is the place for a transfer without a ticket, as when the tab was not dropped
  // on a spot here.
  target.paneId = host_.workspace()->activePaneId();
  if (!transfer.ticket.empty()) {
    // A ticket that cannot be redeemed refuses the transfer instead of falling back to the active
    // pane. The refusal is remembered, so only a transfer with a new id can succeed after it.
    const std::optional<WorkspaceTarget> dropped = state.dropTickets.redeem(transfer.ticket, now);
    if (!dropped) {
      refuse(u"the drop expired - drag the tab again");
      return;
    }
    target = *dropped;
  }
  const TransferOpen opened = openTransferredView(transfer, target);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(TransferClock::now() - started).count();
  // View id 0 stands for failure; `opened.reason` then holds the text for the other window.
  if (opened.viewId != 0) {
    state.answers.rememberTaken(transfer.transferId, command.instanceId, opened.viewId, now);
    answerWith(command, ViewTransferReply{true, transfer.transferId, opened.viewId, opened.alreadyOpen, {}});
    appLog(LogCategory::Application, format(u"A tab moved here from another window in {} ms ({}): {}", ms,
                                            viewKindName(transfer.kind), transfer.caption));
    group_.scheduleLinkedRefresh();
    host_.bringToFront();
    return;
  }
  state.answers.rememberRefused(transfer.transferId, command.instanceId, opened.reason, now);
  answerWith(command, ViewTransferReply{false, transfer.transferId, 0, false, opened.reason});
  logToOutput(LogCategory::Application,
              format(u"A tab from another window could not open here: {} ({} ms)", opened.reason, ms),
              transfer.caption);
}

// Answers a later question about a transfer from what `answers` holds. A question from another
// group gets the same words as an unreadable one.
void TabTransferComponent::answerTransferQuestion(const IpcCommand& command) {
  if (!command.answer || command.answer->isAbandoned()) return;
  const std::optional<std::u16string> asked = readTransferStatusQuestion(command.queryArguments);
  if (!asked || command.groupId != host_.groupId()) {
    ViewTransferReply reply;
    reply.reason = u"the question could not be read";
    answerWith(command, reply);
    return;
  }
  // A fresh answer is one this question brought about: the transfer had not arrived, and it is now
  // cancelled. Should it arrive after all, the lookup in receiveViewTransfer comes before any
  // opening.
  const TransferAnswer answer =
      state_->answers.answerStatus(*asked, command.instanceId, TransferClock::now());
  if (answer.fresh)
    logToOutput(LogCategory::Application,
                u"A tab transfer that had not arrived in time was cancelled (it will not open here)");
  answerWith(command, makeTransferReply(answer));
}

// Opens the source in the target pane first and only then moves the tab to its split or index. On
// failure the result keeps view id 0, and `reason` says why if a workspace was there to open it
// in.
TabTransferComponent::TransferOpen TabTransferComponent::openTransferredView(
    const ViewTransferDescriptor& descriptor, WorkspaceTarget target) {
  TransferOpen result;
  if (!host_.workspace()) return result;
  // The pane may have closed since the drop. The whole target is replaced, so a split or tab index
  // meant for the lost pane is dropped with it.
  if (host_.workspace()->layout().findPane(target.paneId) == nullptr)
    target = WorkspaceTarget{host_.workspace()->activePaneId()};
  // Must be gathered before the opening, which gives back a view id for a new tab and an open one
  // alike. With tabs 3 and 5 here, an answer of 5 means it was open already and 8 means it is new.
  std::set<std::uint32_t> before;
  for (const std::uint32_t paneId : host_.workspace()->layout().paneIds())
    for (const std::uint32_t viewId : host_.workspace()->layout().findPane(paneId)->pane().tabs)
      before.insert(viewId);

  const Checked<std::uint32_t> opened = views_.openTransferredSource(target.paneId, descriptor);
  ViewState* view = opened ? host_.workspace()->findView(*opened) : nullptr;
  if (view == nullptr) {
    // Empty when the opening succeeded but the workspace does not hold the view it named.
    const std::u16string reason = opened ? std::u16string() : opened.problem();
    switch (descriptor.kind) {
      case ViewKind::File:
        result.reason = u"the file could not be opened there";
        break;
      case ViewKind::EventLog:
        // This one reason is passed on word for word; others are replaced by the general text.
        result.reason =
            reason == u"not an event source" ? reason : u"the event log could not be opened there";
        break;
      case ViewKind::Metrics:
        result.reason = u"the Metrics View could not be opened there";
        break;
    }
    return result;
  }
  result.viewId = view->viewId;
  result.alreadyOpen = before.count(view->viewId) != 0;
  bool positionKept = true;
  // A tab that was open here already keeps its pane, its place and its position; it is only
  // brought forward.
  if (!result.alreadyOpen) {
    // A new split or a place between tabs: the new tab moves there from the pane it opened in.
    if (target.placement != TabPlacement::Into || target.indexGiven)
      host_.workspace()->moveTab(view->viewId, target);
    if (descriptor.kind == ViewKind::File) {
      // A position that cannot be applied does not undo the move: the tab stays and only the
      // status text differs.
      positionKept = views_.applyTransferredPosition(*view, descriptor.file);
      peers_->sources.refreshSource(view->documentId);
    }
  }
  // The tab is made active first, as the focus call below goes to whichever view is active.
  host_.activateDocument(result.viewId);
  host_.refreshWorkspaceView();
  host_.focusActiveView();
  if (result.alreadyOpen) {
    status_.setStatus(descriptor.caption + u" was open here already", false);
  } else if (!positionKept) {
    status_.setStatus(
        descriptor.caption + u" moved here - the file changed since, so its position could not be kept",
        false);
  } else {
    status_.setStatus(u"Moved " + descriptor.caption + u" here", false);
  }
  return result;
}

}  // namespace qv::app
