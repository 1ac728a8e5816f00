#pragma once
// The event under the caret of an event tab as the Record pane and the Inspector show it: its indented
// event XML as the record's text, and fields with names, display texts, roles and their places in it.

#include <cstdint>
#include <memory>

#include "documents/current/CurrentRecord.h"
#include "eventlog/channel/EventMessage.h"

namespace qv {

struct EventPresentationKey {
  std::uint32_t documentId = 0;
  std::uint32_t viewId = 0;
  std::uint64_t generation = 0;
};

// The record of one event's details; `messageIsFallback` tells that the Message field was made from
// the event's data or RenderingInfo, not given by its publisher.
std::shared_ptr<const CurrentRecord> buildEventPresentation(const EventDetails& details,
                                                            const EventPresentationKey& key,
                                                            bool* messageIsFallback = nullptr);

}  // namespace qv
