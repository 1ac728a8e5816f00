#pragma once
// The Problems list of a window and its view in the bottom panel: an entry per key while its cause
// lasts, the entries that say why an open source, its format or its folder configuration is not as it
// should be, what dismissing and opening an entry do, and showing a path in the file manager.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/framehost/components/IFrameComponent.h"
#include "app/framehost/components/LaterPeers.h"
#include "app/framehost/reports/FrameProblem.h"
#include "app/problems/IProblemEntries.h"
#include "app/problems/IProblemsList.h"
#include "cli/run/DataPaths.h"
#include "core/problems/ProblemList.h"

namespace qv {
class DocumentSession;
class ISettingsWindowRequests;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CProblemsView;
class CToolPanel;
class IExplorerReveal;
class IToolViews;
class IProblemsHost;
class IStatusSink;
class IStatusStrip;

class ProblemsComponent : public IFrameComponent, public IProblemsList, public IProblemEntries {
 public:
  ProblemsComponent(const FrameServices& services, IProblemsHost& host);
  ProblemsComponent(const ProblemsComponent&) = delete;
  ProblemsComponent& operator=(const ProblemsComponent&) = delete;

  void offerPeers(PeerDirectory& peers) override;
  // The peers the window makes after it: the settings window an entry opens and the Explorer an
  // entry's file is shown in.
  struct Peers {
    ISettingsWindowRequests& settingsWindow;
    IExplorerReveal& explorer;
  };
  // With them the tool panel the list's view lives in. Entries change before the handover and after
  // the let-go too (any component reports as it is made or released): then no panel is refreshed.
  void takePeers(const PeerDirectory& peers) override;
  void releasePeers() override {
    peers_.release();
    toolViews_ = nullptr;
  }

  // Lists the problem, or refreshes the entry of its key; with `onlyIfAbsent` a key already listed is
  // left as it is.
  void setProblem(FrameProblem problem, bool onlyIfAbsent = false);
  // Withdraws the entry of the key once its cause is gone.
  void clearProblem(const std::u16string& key);
  const ProblemList& problems() const override { return problems_; }
  std::vector<std::u16string> problemKeys() const override;
  // The panel header (the badge), the Problems view and the status strip follow the list.
  void problemsChanged();
  // The user dismissed a problem (0: every problem).
  void dismissProblem(std::uint64_t id);
  // Opens what a problem is about: a file (at its line), the file manager, settings or alerts.
  void openProblemTarget(const ProblemTarget& target);

  // Shows a path in the file manager; tests answer in place of the desktop.
  using RevealRunner = std::function<bool(const std::u16string& path)>;
  void setRevealRunner(RevealRunner run) { revealRunner_ = std::move(run); }
  // False, with the reason as a problem status, when the file manager could not be opened.
  bool revealPath(const std::u16string& path) override;

  void updateSourceProblems(const DocumentSession& session) override;
  void clearSourceProblems(const std::u16string& path) override;
  // The folder configuration files the open documents were read with that are ignored or say something
  // are listed, each once; those no longer concerned go.
  void updateLocalConfigProblems() override;
  // An entry for each open document whose format reads nothing for a reason of its settings (the
  // pattern format without a usable pattern); the entries of documents no longer so go.
  void updateFormatProblems() override;

  // Adds the Problems view to the host's panel.
  void addProblemsView() override;
  // Null until the panel is made.
  CProblemsView* problemsView() const { return problemsView_; }

 private:
  // Null until the panel is made.
  CToolPanel* shownPanel() const;

  const DataPaths& paths_;
  IProblemsHost& host_;
  IToolViews* toolViews_ = nullptr;
  LaterPeers<Peers> peers_;
  IStatusStrip& strip_;
  IStatusSink& status_;
  ProblemList problems_;
  RevealRunner revealRunner_;
  std::vector<std::u16string> localConfigProblems_;  // the keys listed by updateLocalConfigProblems
  std::vector<std::u16string> formatProblems_;       // the keys listed by updateFormatProblems
  CProblemsView* problemsView_ = nullptr;            // owned by the panel
};

}  // namespace qv::app
