/*
 * Gathers the parts of the active log view's document that can be exported, picks the one to
 * propose and hands both to the export service of the host window. Export... reaches showExport
 * through the command table, after metrics and event tabs have had their turn, or directly through
 * the peer interface. Each call builds its request afresh from the active view, its caret and
 * selection, its session and its find query; the component keeps nothing between calls.
 */
#include "app/docexport/DocumentExportComponent.h"
#include "app/framehost/components/FrameServices.h"

#include <algorithm>

#include "app/commands/CommandIds.h"
#include "app/docexport/IDocumentExportHost.h"
#include "app/framehost/commandtable/CommandTable.h"
#include "app/framehost/commandtable/IOwnTabCommands.h"
#include "app/framehost/components/PeerDirectory.h"
#include "app/framehost/peers/IActiveViewSource.h"
#include "app/tableexport/ExportService.h"
#include "app/views/state/TabView.h"
#include "core/base/Format.h"
#include "core/text/numbers/SizeText.h"
#include "documents/session/DocumentSession.h"
#include "formats/catalogue/BuiltinFormats.h"
#include "formats/profile/FormatContext.h"
#include "workspace/model/ViewState.h"

namespace qv::app {
namespace {

// How far the line around the caret is looked for, in each direction.
constexpr std::uint64_t kLineSearchLimit = 16u << 20;
// The record around the caret is delimited reading at most this much of its text.
constexpr std::uint64_t kRecordTextBudget = 1u << 20;

// Tags the parts while a request is built, since a part itself does not tell where it came from.
enum class PartKind : std::uint8_t { given, selection, line, record, wholeFile, matching };

}  // namespace

DocumentExportComponent::DocumentExportComponent(const FrameServices& services, IDocumentExportHost& host,
                                                 IOwnTabCommands& ownTabs)
    : host_(host), ownTabs_(ownTabs), active_(services.activeView) {}

void DocumentExportComponent::registerCommands(CommandTable& table) {
  // The handler does nothing without a tab to export, so the key always reaches it.
  table.add(
      cmd::kExport,
      [this](std::uint16_t id) {
        // A true answer means such a tab dealt with the command. Otherwise kind 0 proposes the
        // selection or, with none, the whole file.
        if (!ownTabs_.runInMetricsOrEventTab(id)) showExport(0);
      },
      [this](std::uint16_t) {
        return CommandItemState{active_.activeDocument() != nullptr || host_.activeEventTabHasRows(), false};
      },
      [](std::uint16_t) { return true; });
}

// The order of the add calls is the order of the parts in the request. kinds[i] describes
// request.parts[i], so parts go in through add alone; the proposed index is looked up in kinds and
// used on the parts.
void DocumentExportComponent::showExport(std::uint8_t kind, const DocumentExportPart* given) {
  const ViewState* active = active_.activeView();
  DocumentSession* session = active_.activeDocument();
  if (active == nullptr || session == nullptr) return;
  const TabView& tail = host_.tailStateOf(active->viewId);

  DocumentExportRequest request;
  std::vector<PartKind> kinds;
  const auto add = [&](PartKind partKind, DocumentExportPart part) {
    kinds.push_back(partKind);
    request.parts.push_back(std::move(part));
  };
  if (given != nullptr) add(PartKind::given, *given);
  const auto [low, high] = std::minmax(tail.caret, tail.anchor);
  // Caret and anchor at the same offset mean no selection. A given part with the same bounds is
  // not listed a second time as the selection.
  if (low < high && (given == nullptr || given->start != low || given->end != high))
    add(PartKind::selection, {qv::format(u"Selection ({})", formatByteSize(high - low)), low, high, false});

  LineScanner& scanner = session->scanner();
  // The limit holds on each side of the caret separately. With the caret 1 MiB into a 20 MiB line,
  // 19 MiB remain ahead, more than the 16 MiB allowed, so the line is not offered.
  if (auto lineStart = scanner.lineStartOf(tail.caret);
      lineStart && tail.caret - *lineStart <= kLineSearchLimit) {
    if (auto line = scanner.lineAt(*lineStart);
        line && line->nextStart > line->start && line->nextStart - tail.caret <= kLineSearchLimit) {
      add(PartKind::line, {qv::format(u"Current line ({})", formatByteSize(line->nextStart - line->start)),
                           line->start, line->nextStart, false});
    }
  }
  if (session->format() && session->format()->kind != kFormatText) {
    if (auto record = session->recordAt(tail.caret, kRecordTextBudget);
        record && record->end > record->start) {
      const std::u16string size = formatByteSize(record->end - record->start);
      add(PartKind::record,
          {record->lineCount > 1 ? qv::format(u"Current record ({} lines, {})", record->lineCount, size)
                                 : qv::format(u"Current record ({})", size),
           record->start, record->end, false});
    }
  }
  const std::uint64_t dataStart = scanner.dataStart();
  // Added without a condition, because the default below relies on it. The min keeps the unsigned
  // subtraction from wrapping: a size of 2 with data starting at 3 shows as zero bytes.
  add(PartKind::wholeFile,
      {qv::format(u"Whole file ({})", formatByteSize(session->size() - std::min(session->size(), dataStart))),
       dataStart, session->size(), false});
  if (!active->findQuery.text.empty()) {
    // Covers the same range as the whole file; the true flag and request.find narrow it to the
    // matching lines. No kind asks for this part, so it is offered but not proposed.
    add(PartKind::matching,
        {qv::format(u"Lines matching \"{}\"", active->findQuery.text), dataStart, session->size(), true});
    request.find = SearchQuery{active->findQuery.text, active->findQuery.regex, active->findQuery.matchCase,
                               false, active->findQuery.structured};
  }

  // The given part, else the asked kind (a missing record falls back to the line), else the whole file.
  const auto indexOf = [&](PartKind wanted) -> std::optional<std::size_t> {
    const auto found = std::find(kinds.begin(), kinds.end(), wanted);
    if (found == kinds.end()) return std::nullopt;
    return static_cast<std::size_t>(found - kinds.begin());
  };
  std::optional<std::size_t> proposed;
  if (given != nullptr) {
    proposed = 0;
  } else {
    static constexpr PartKind kAsked[] = {PartKind::selection, PartKind::line, PartKind::record,
                                          PartKind::wholeFile};
    // Values above 3 count as 3, the whole file, which keeps the index inside the table.
    proposed = indexOf(kAsked[std::min<std::uint8_t>(kind, 3)]);
    if (!proposed && kind == 2) proposed = indexOf(PartKind::line);
  }
  // The argument of value_or is evaluated even when a part was proposed, so the whole file must be
  // in the list each time.
  request.defaultPart = proposed.value_or(*indexOf(PartKind::wholeFile));
  request.defaultFormat = RecordExportFormat::originalBytes;
  host_.tableExport().exportDocument(*session, request);
}

void DocumentExportComponent::offerPeers(PeerDirectory& peers) {
  peers.offer<IDocumentExports>(*this);
}

}  // namespace qv::app
