#include <algorithm>

#include "core/base/Format.h"
#include "core/json/JsonWriter.h"
#include "core/text/utf/Utf.h"
#include "workspace/file/WorkspaceFile.h"
#include "workspace/layout/LayoutNode.h"
#include "workspace/viewstate/ViewStateJson.h"

namespace qv {
namespace {

bool carriesSeries(const ViewTransferDescriptor& tab) {
  if (tab.kind != ViewKind::File) return false;
  const FileViewState& file = tab.file;
  return file.series != 0 || file.seriesPattern || file.seriesHistory || file.seriesFollowing ||
         file.seriesManaged || file.pinnedGeneration;
}

// The caption as the reader takes it: a control character of a file's name (a line break) becomes a
// space, so that such a tab never makes the whole file unreadable.
std::u16string captionText(std::u16string_view caption) {
  std::u16string text(caption.substr(0, kMaxTabCaption));
  std::replace_if(
      text.begin(), text.end(), [](char16_t c) { return c < 0x20; }, u' ');
  return text;
}

void writeNode(const LayoutSnapshotNode& node, std::u16string& out) {
  if (node.isSplit()) {
    out += format(u"{{\"split\":\"{}\",\"ratio\":{:.4f},\"first\":",
                  std::u16string_view(node.orientation != 0 ? u"v" : u"h"), clampSplitRatio(node.ratio));
    writeNode(*node.first, out);
    out += u",\"second\":";
    writeNode(*node.second, out);
    out += u'}';
    return;
  }
  out += format(u"{{\"active\":{},\"tabs\":[", node.active);
  for (std::size_t i = 0; i < node.tabs.size(); ++i) {
    const ViewTransferDescriptor& tab = node.tabs[i];
    out += i == 0 ? u"\n{\"kind\":" : u",\n{\"kind\":";
    json::appendQuoted(out, viewKindName(tab.kind));
    out += u",\"caption\":";
    json::appendQuoted(out, captionText(tab.caption));
    out += u",\"view\":";
    writeViewStateJson(out, tab);
    out += u'}';
  }
  out += u"]}";
}

}  // namespace

std::string writeWorkspaceFile(const LayoutSnapshotNode& root) {
  std::vector<const LayoutSnapshotNode*> panes;
  collectSnapshotPanes(root, panes);
  const bool series = std::any_of(panes.begin(), panes.end(), [](const LayoutSnapshotNode* pane) {
    return std::any_of(pane->tabs.begin(), pane->tabs.end(), carriesSeries);
  });
  std::u16string text =
      format(u"{{\"schemaVersion\":{},\"activePane\":{},\"layout\":", series ? 2 : 1, root.activePane);
  writeNode(root, text);
  text += u"}\n";
  return utf16ToUtf8(text);
}

}  // namespace qv
