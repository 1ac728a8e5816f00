#pragma once
// The alerts AI clients made, as a change of the AI access rules holds them to the rules again.

namespace qv::app {

class IAiClientAlerts {
 public:
  virtual ~IAiClientAlerts() = default;
  // AI-made alerts whose Investigation Roots are no longer all approved are disabled and reported.
  virtual void disableUnapprovedAiAlerts() = 0;
};

}  // namespace qv::app
