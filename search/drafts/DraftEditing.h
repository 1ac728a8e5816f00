#pragma once
// The builder's edits of a draft, each answering whether it changed the draft. The limits are those a
// definition must keep, so that a draft the builder made never fails the checks for its size.

#include <cstdint>

#include "search/drafts/SearchDraft.h"

namespace qv {

// The condition or group `path` names, or null.
const DraftCondition* conditionAt(const SearchDraft& draft, const DraftPath& path);
DraftCondition* conditionAt(SearchDraft& draft, const DraftPath& path);

// The 1-based number of the condition `path` names, counted in pre-order over its tree without groups,
// as the messages of `definitionOf` number it; 0 for a group or nothing.
std::uint32_t conditionNumber(const SearchDraft& draft, const DraftPath& path);

bool addSource(SearchDraft& draft, SearchSource source);
// Source conditions of the removed source go, those of later sources and the steps' lists follow it.
bool removeSource(SearchDraft& draft, std::uint32_t index);

// Appends `condition` to the group `path` names, within the node and nesting limits of its tree.
bool addCondition(SearchDraft& draft, const DraftPath& path, DraftCondition condition);
// An all (or any) group holding one empty text condition.
bool addGroup(SearchDraft& draft, const DraftPath& path, bool any);
bool removeCondition(SearchDraft& draft, const DraftPath& path);

bool addStep(SearchDraft& draft);
// Two steps always stay.
bool removeStep(SearchDraft& draft, std::uint32_t index);

// Switching on without steps starts two from the records condition; switching off keeps the steps.
bool setSequenceMode(SearchDraft& draft, bool on);

}  // namespace qv
