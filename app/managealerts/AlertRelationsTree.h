#pragma once
// The relationships of one alert as the nodes of Manage Alerts' tree: the definition, when it normally
// runs, which alerts activate it and what it activates when it fires. Plain values; the dialog shows them.

#include <cstdint>
#include <string>
#include <vector>

#include "alerts/store/AlertDefinitionStore.h"
#include "app/managealerts/ManageAlertsContext.h"

namespace qv::app {

// What going to a node does; also the Go To button's text.
enum class RelationNodeKind : std::uint8_t { line = 0, self = 1, alert = 2, monitor = 3, incident = 4 };

struct RelationNode {
  std::u16string text;
  RelationNodeKind kind = RelationNodeKind::line;
  std::u16string id;  // the alert, monitor or incident the node leads to
  int parent = -1;    // index of the parent node; -1 for the root
  bool expanded = false;
};

// Nodes in insertion order, parents before children, all read from the context's `relations`; empty when
// `selectedId` names no entry that was read or the context has no `relations`.
std::vector<RelationNode> buildRelationNodes(const std::vector<AlertDefinitionEntry>& entries,
                                             std::u16string_view selectedId,
                                             const ManageAlertsContext& context);

// At most this many session activations are listed under an alert.
inline constexpr std::size_t kMaxSessionActivations = 20;

// "until revoked", "for 2 h", "for 90 min", "for 90 s".
std::u16string leaseDurationText(std::int64_t ms);

// "&Go To", "&Go: Edit Alert...", "&Go to Alert", "&Go to Monitor...", "&Go to Incident".
std::u16string_view goToText(RelationNodeKind kind);

}  // namespace qv::app
