#pragma once
// The find bar of a window and its commands: Find (Ctrl+F) opens the bar under the tabs of the active
// pane, Find Next and Find Previous (F3, Shift+F3) search again, a search text given with an open runs
// once the file is placed, and a tab's find progress comes back to the bar's status line. The window
// makes it with its adapter and the event tabs; it follows the window's commands and events, and its peers
// reach it through the narrow interfaces it offers.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/commands/CommandIds.h"
#include "app/eventtab/IEventFindStatus.h"
#include "app/fieldactions/IFieldFinds.h"
#include "app/fileopening/IOpenSearches.h"
#include "app/findbar/IFindHistory.h"
#include "app/findbar/IFindQueries.h"
#include "app/framehost/components/IFrameComponent.h"
#include "search/matchers/SearchQuery.h"
#include "workspace/viewstate/ViewTransferDescriptor.h"

class QFont;

namespace qv {
struct IpcCommand;
struct ViewState;
}  // namespace qv

namespace qv::app {

struct FrameServices;

class CSearchBar;
class CommandTable;
class IActiveViewSource;
class IEventTabs;
class IFindBarHost;
class ISettingsSource;
class IStatusStrip;

class FindBarComponent : public IFrameComponent,
                         public IFindQueries,
                         public IFindHistory,
                         public IEventFindStatus,
                         public IOpenSearches,
                         public IFieldFinds {
 public:
  FindBarComponent(const FrameServices& services, IFindBarHost& host, IEventTabs& eventTabs);
  ~FindBarComponent();
  FindBarComponent(const FindBarComponent&) = delete;
  FindBarComponent& operator=(const FindBarComponent&) = delete;
  void offerPeers(PeerDirectory& peers) override;

  // Find (cmd::kFind), Find Next (cmd::kFindNext) and Find Previous (cmd::kFindPrevious): enabled on a text
  // or event-log tab.
  void registerCommands(CommandTable& table) override;
  // What it does when the window's tab, layout, dpi, activation or settings change.
  void subscribe(FrameEvents& events) override;

  // The query typed in the bar while it is open on that tab; none otherwise.
  std::optional<FindSettings> openQueryOf(std::uint32_t viewId) const override;
  // The query typed in the bar while it is open, whichever tab it shows; none while it is closed.
  std::optional<FindSettings> openQuery() const override;
  // The search history changed: an existing bar takes it.
  void setHistory(const std::vector<std::u16string>& history) override;
  // Opens the bar on the tab with `text` and `query` and finds forward.
  void openAndFind(std::uint32_t viewId, const std::u16string& text, const FindSettings& query) override;
  // The bar's status line from the tab's find state and match count.
  void findStatusText(std::uint32_t viewId) override;
  // The search text of an open request, once the view is placed (without a position: from the top).
  void applyOpenSearch(std::uint32_t viewId, const IpcCommand& command, bool positioned) override;
  // The active view's selection as one line of text of at most `maxBytes`; empty for none, a longer one
  // or one that spans lines.
  std::u16string selectionPrefill(std::uint32_t viewId, std::uint64_t maxBytes) override;

 private:
  // Find, Find Next and Find Previous; false for any other id.
  bool dispatchFindCommand(std::uint16_t id);
  // The window's font changed: an existing bar takes it.
  void setFont(const QFont& font);
  // Whether the view is a text or event-log tab, the tabs a find works in.
  bool findWorksIn(const ViewState* view) const;
  // Creates the bar once and gives it to the active pane.
  void ensureFindBar();
  // Find (Ctrl+F): opens the bar with the active tab's last query, or a short selection of it.
  void showFindBar();
  // F3 and Shift+F3: the bar's query while it is open, else the tab's last one.
  void findAgain(SearchDirection direction);
  void runFind(const FindSettings& query, SearchDirection direction);
  // Opens the find bar with this text (wrap on, a plain text) and finds forward in the active document.
  void findText(const std::u16string& text);
  // WM_APP + 3: a find or count job of the view made progress or ended.
  void OnDocumentStateChanged(std::uint32_t viewId);
  // The active tab changed or the panes were laid out again: the bar moves to the active pane and
  // shows the new tab's query and state.
  void syncFindBar();
  void moveFindBarToActivePane();
  void runFindIn(std::uint32_t viewId, const FindSettings& query, SearchDirection direction);
  // (FindBarPlacement.cpp) Where a text tab's find starts and how the tab shows what it found.
  std::uint64_t findStartOf(std::uint32_t viewId);
  void revealFoundMatch(std::uint32_t viewId);
  void showDataStart(std::uint32_t viewId);

  IFindBarHost& host_;
  IEventTabs& eventTabs_;
  IStatusStrip& strip_;
  IActiveViewSource& active_;
  ISettingsSource& settings_;
  // The bar, owned here whichever pane hosts it; the tab whose query it shows.
  std::unique_ptr<CSearchBar> searchBar_;
  std::uint32_t findBarView_ = 0;
  // What the bar kept from the tab before when the tab in front never searched: not this tab's query.
  std::optional<FindSettings> keptFromOtherTab_;
};

}  // namespace qv::app
