// Settings across the windows of a group: after each save the main window tells its linked windows,
// and a linked window reads the file and applies what changed (its own unsaved changes are saved and
// merged first). The exit dialogs describe the linked windows with whether each still answers.

#include "app/linkedwindows/LinkedWindowsComponent.h"

#include <future>
#include <string>
#include <vector>

#include "app/framehost/peers/ISettingsSource.h"
#include "app/framehost/peers/ITaskExecutors.h"
#include "app/linkedwindows/ILinkedSettingsSaves.h"
#include "app/linkedwindows/ILinkedWindowsHost.h"
#include "app/linkedwindows/LinkedPipes.h"
#include "app/linkedwindows/LinkedWindowState.h"
#include "core/base/Format.h"
#include "core/files/FileHelpers.h"
#include "core/log/AppLog.h"
#include "core/settings/SettingsFile.h"
#include "core/settings/SettingsText.h"
#include "core/tasks/TaskExecutor.h"
#include "ipc/pipe/PipePing.h"

namespace qv::app {
namespace {

constexpr std::uint32_t kNoticeTimeoutMs = 2000;
// A linked window that has not answered a ping after this long counts as not responding; the same
// time-out as the exit request the main window sends it.
constexpr std::uint32_t kRespondingWaitMs = 2000;
constexpr std::uint64_t kMaxAdoptedSettingsBytes = 16ull << 20;

}  // namespace

void LinkedWindowsComponent::pushSettingsChanged() {
  if (host_.windowRole() != WindowRole::Main || host_.exiting() || !linkedState_ ||
      linkedState_->peers.empty() || !executors_.backgroundExecutor())
    return;
  std::vector<std::u16string> pipes;
  for (const LinkedPeer& peer : linkedState_->peers.peers())
    pipes.push_back(linkedWindowPipe(start_.productName, peer.instance));
  IpcCommand notice;
  notice.kind = IpcKind::SettingsNotice;
  notice.groupId = host_.groupId();
  postToLinkedWindows(*executors_.backgroundExecutor(), std::move(pipes), std::move(notice), kNoticeTimeoutMs,
                      "settings notice");
}

void LinkedWindowsComponent::adoptMainWindowSettings(const IpcCommand& command) {
  if (host_.windowRole() != WindowRole::Linked || command.groupId != host_.groupId()) return;
  host_.saveSettings(false);
  Result<std::string> text = readFileBytes(start_.paths.settingsFile, kMaxAdoptedSettingsBytes);
  if (!text) return;
  const std::size_t changed = host_.applySettings(readSettings(*text, nullptr));
  peers_->saves.setSettingsBaseline(writeSettingsText(settings_.settings()));
  if (changed != 0)
    appLog(LogCategory::Application, format(u"Settings adopted from the main window: {} changed", changed));
}

std::vector<LinkedPeer> LinkedWindowsComponent::linkedWindowsSnapshot() {
  std::vector<LinkedPeer> peers = linkedState_ ? linkedState_->peers.peers() : std::vector<LinkedPeer>{};
  // Asked all at once, so that the wait is one time-out however many windows do not answer.
  std::vector<std::future<PingOutcome>> answers;
  for (const LinkedPeer& peer : peers) {
    if (peer.window == 0) {
      answers.emplace_back();  // starting: not answering yet is no sign of a hang
      continue;
    }
    const std::u16string pipe = linkedWindowPipe(start_.productName, peer.instance);
    answers.push_back(std::async(std::launch::async, pingIpcPeer, pipe, host_.groupId(), kRespondingWaitMs));
  }
  for (std::size_t i = 0; i < peers.size(); ++i)
    if (answers[i].valid()) peers[i].responding = answers[i].get() != PingOutcome::NoAnswer;
  return peers;
}

}  // namespace qv::app
