#pragma once
// One alert event as the Alert Events view lists it, what the event leads to, and the actions on an
// event that the window carries out for the view.

#include <cstdint>
#include <string>

#include "core/files/FileIdentity.h"

namespace qv::app {

struct AlertRow {
  std::uint64_t id = 0;        // the history record's id; 0 for an event of this session only
  std::uint64_t sequence = 0;  // the event's number in this session's list; 0 for history rows
  std::int64_t time = 0;       // UTC ticks; 0 when the event carries no time
  std::u16string alertName;
  std::u16string path;
  FileIdentity fileIdentity;  // finds the very file again after a rotation
  std::uint64_t offset = 0;
  std::uint32_t matchLength = 0;  // 0 when not recorded
  std::uint64_t matchCount = 1;
  bool unread = false;
  std::uint32_t alertNumber = 0;  // 0 when not recorded
  std::u16string alertId;         // the definition's id when the row knows it (an incident's), else empty

  // A row is known by its history id, or by its sequence number when it has none.
  bool sameEvent(const AlertRow& other) const {
    return id != 0 ? id == other.id : other.id == 0 && sequence == other.sequence;
  }
};

struct AlertEventLinks {
  std::u16string alertId;  // empty when the alert that fired no longer exists
  bool alertEnabled = false;
  std::u16string incidentId;  // empty when the event started or joined none
  bool evidenceAsLog = false;
};

enum class AlertEventAction : std::uint8_t {
  editDefinition = 0,
  manageAlert = 1,
  toggleEnabled = 2,
  viewIncident = 3,
  evaluationTrace = 4,
  openEvidenceAsLog = 5,
  showRelationships = 6,
};

}  // namespace qv::app
