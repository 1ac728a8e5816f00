#include <array>
#include <cmath>

#include "core/base/Format.h"
#include "core/json/JsonMembers.h"
#include "core/json/JsonParser.h"
#include "core/settings/SettingValues.h"
#include "core/text/utf/Utf.h"
#include "workspace/file/WorkspaceFile.h"
#include "workspace/layout/LayoutNode.h"
#include "workspace/viewstate/ViewStateJson.h"

namespace qv {
namespace {

constexpr JsonLimits kWorkspaceJsonLimits{kMaxWorkspaceFileBytes, 128, 400'000};
constexpr std::uint64_t kMaxSchemaNumber = 1'000'000;
constexpr std::size_t kMaxRatioText = 32;

constexpr std::array<std::u16string_view, 3> kRootMembers = {u"schemaVersion", u"activePane", u"layout"};
constexpr std::array<std::u16string_view, 4> kSplitMembers = {u"split", u"ratio", u"first", u"second"};
constexpr std::array<std::u16string_view, 2> kPaneMembers = {u"active", u"tabs"};
constexpr std::array<std::u16string_view, 3> kTabMembers = {u"kind", u"caption", u"view"};

constexpr std::u16string_view kSplitRequired =
    u"split: \"split\" (h / v), a \"ratio\" between 0 and 1, \"first\" and \"second\" are required";
constexpr std::u16string_view kPaneRequired =
    u"pane: a \"tabs\" list and a whole-number \"active\" are required";
constexpr std::u16string_view kTabRequired = u"tab: \"kind\", \"caption\" and \"view\" are required";
constexpr std::u16string_view kRootRequired = u"a \"layout\" and a whole-number \"activePane\" are required";

struct Counters {
  std::size_t panes = 0;
  std::size_t tabs = 0;
};

std::optional<double> ratioOf(const JsonNode* node) {
  if (node == nullptr || node->kind != JsonKind::Number || node->text.empty() ||
      node->text.size() > kMaxRatioText)
    return std::nullopt;
  const auto value = parseWholeDouble(node->text);
  if (!value || !std::isfinite(*value) || *value < 0.0 || *value > 1.0) return std::nullopt;
  return value;
}

// Read, or refused with the first fault's message.
using Fault = Checked<void>;

Fault readNode(const JsonNode& node, std::size_t depth, Counters& counters, LayoutSnapshotNode& out);

Fault readSplit(const JsonNode& node, std::size_t depth, Counters& counters, LayoutSnapshotNode& out) {
  if (auto fault = json::checkObjectMembers(node, kSplitMembers, u"split"); !fault) return fault;
  const JsonNode* orientation = JsonNode::member(node, u"split");
  const auto ratio = ratioOf(JsonNode::member(node, u"ratio"));
  const JsonNode* first = JsonNode::member(node, u"first");
  const JsonNode* second = JsonNode::member(node, u"second");
  const bool knownOrientation =
      orientation->kind == JsonKind::String && (orientation->text == u"h" || orientation->text == u"v");
  if (!knownOrientation || !ratio || !first || !second) return Refusal{std::u16string(kSplitRequired)};
  out.orientation = orientation->text == u"h" ? 0 : 1;
  out.ratio = clampSplitRatio(*ratio);
  out.first = std::make_unique<LayoutSnapshotNode>();
  out.second = std::make_unique<LayoutSnapshotNode>();
  if (auto fault = readNode(*first, depth + 1, counters, *out.first); !fault) return fault;
  return readNode(*second, depth + 1, counters, *out.second);
}

Fault readTab(const JsonNode& node, ViewTransferDescriptor& tab) {
  if (auto fault = json::checkObjectMembers(node, kTabMembers, u"tab"); !fault) return fault;
  const JsonNode* kind = JsonNode::member(node, u"kind");
  const JsonNode* caption = JsonNode::member(node, u"caption");
  const JsonNode* view = JsonNode::member(node, u"view");
  if (!kind || kind->kind != JsonKind::String || !caption || caption->kind != JsonKind::String ||
      caption->text.size() > kMaxTabCaption || !view)
    return Refusal{std::u16string(kTabRequired)};
  const auto viewKind = parseViewKind(kind->text);
  if (!viewKind) return Refusal{format(u"tab: unknown kind \"{}\"", kind->text)};
  for (char16_t c : caption->text)
    if (c < 0x20) return Refusal{std::u16string(u"tab: a control character in the caption")};
  tab.kind = *viewKind;
  tab.caption = caption->text;
  auto read = readViewStateJson(*view, tab);
  if (!read) return Refusal{format(u"tab \"{}\": {}", caption->text, read.problem())};
  tab = std::move(*read);
  return {};
}

Fault readPane(const JsonNode& node, Counters& counters, LayoutSnapshotNode& out) {
  if (auto fault = json::checkObjectMembers(node, kPaneMembers, u"pane"); !fault) return fault;
  if (++counters.panes > kMaxWorkspacePanes)
    return Refusal{format(u"layout: more than {} panes", kMaxWorkspacePanes)};
  const JsonNode* tabs = JsonNode::member(node, u"tabs");
  const JsonNode* activeNode = JsonNode::member(node, u"active");
  const auto active =
      activeNode ? json::wholeNumberOf(activeNode, kMaxWorkspaceTabs) : std::optional<std::uint64_t>(0);
  if (!tabs || tabs->kind != JsonKind::Array || !active) return Refusal{std::u16string(kPaneRequired)};
  for (const JsonNode& item : tabs->children) {
    if (++counters.tabs > kMaxWorkspaceTabs)
      return Refusal{format(u"layout: more than {} tabs", kMaxWorkspaceTabs)};
    ViewTransferDescriptor tab;
    if (auto fault = readTab(item, tab); !fault) return fault;
    out.tabs.push_back(std::move(tab));
  }
  out.active = out.tabs.empty() ? 0 : std::min<std::uint64_t>(*active, out.tabs.size() - 1);
  return {};
}

Fault readNode(const JsonNode& node, std::size_t depth, Counters& counters, LayoutSnapshotNode& out) {
  if (depth > kMaxWorkspaceSplitDepth)
    return Refusal{format(u"layout: nested deeper than {} splits", kMaxWorkspaceSplitDepth)};
  if (node.kind == JsonKind::Object && JsonNode::member(node, u"split"))
    return readSplit(node, depth, counters, out);
  return readPane(node, counters, out);
}

Result<LayoutSnapshotNode> refuse(WorkspaceFileDetails* details, std::u16string message, bool newer = false) {
  if (details) *details = WorkspaceFileDetails{std::move(message), newer};
  return makeError(ErrorKind::InvalidData, "workspace snapshot");
}

}  // namespace

Result<LayoutSnapshotNode> readWorkspaceFile(std::string_view bytes, WorkspaceFileDetails* details) {
  if (bytes.size() > kMaxWorkspaceFileBytes) return refuse(details, u"the workspace file is too large");
  const JsonParseResult parsed = parseJson(utf8ToUtf16(bytes), kWorkspaceJsonLimits);
  if (!parsed.node) return refuse(details, u"not JSON: " + parsed.error);
  const JsonNode& root = *parsed.node;
  if (root.kind != JsonKind::Object) return refuse(details, u"not a workspace snapshot");

  const auto schema = json::wholeNumberOf(JsonNode::member(root, u"schemaVersion"), kMaxSchemaNumber);
  if (!schema) return refuse(details, u"no schemaVersion");
  if (*schema > kWorkspaceSchemaVersion)
    return refuse(
        details,
        format(u"written by a newer Varnek (schema {}; this one reads {})", *schema, kWorkspaceSchemaVersion),
        true);
  if (*schema == 0) return refuse(details, format(u"schema {} is not known", *schema));
  if (auto fault = json::checkObjectMembers(root, kRootMembers, u"snapshot"); !fault)
    return refuse(details, fault.problem());

  const JsonNode* layout = JsonNode::member(root, u"layout");
  const JsonNode* activeNode = JsonNode::member(root, u"activePane");
  const auto activePane =
      activeNode ? json::wholeNumberOf(activeNode, kMaxWorkspacePanes) : std::optional<std::uint64_t>(0);
  if (!layout || !activePane) return refuse(details, std::u16string(kRootRequired));

  LayoutSnapshotNode snapshot;
  Counters counters;
  if (auto fault = readNode(*layout, 0, counters, snapshot); !fault) return refuse(details, fault.problem());
  snapshot.activePane = std::min<std::uint64_t>(*activePane, counters.panes - 1);
  return snapshot;
}

}  // namespace qv
