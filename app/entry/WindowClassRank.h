#pragma once
// The rank of the window an event is addressed to, for the message loop's live trace: our widgets by
// their object names, the standard Qt widgets by the kind of control they stand for.

#include <cstdint>
#include <string_view>

class QObject;

namespace qv::app {

inline constexpr std::uint32_t kIconButtonRankOffset = 100;
inline constexpr std::uint32_t kUnknownWindowRank = 99;

// 0 for no window (an event to an object that is no widget); the table's rank for a known name; an
// icon button's parent rank plus 100; 99 otherwise.
std::uint32_t windowKindCode(const QObject* receiver);

// The table alone: the rank of a class name, 0 when the name is not in it. Names compare exactly, at
// most 64 characters read.
std::uint32_t windowClassRank(std::string_view name);

}  // namespace qv::app
