#pragma once
// The alerts as the Format Studio names the rules that test a field it changes. The alerts implement
// it; it lives here because they stand above the studio.

namespace qv {
class AlertEngine;
}  // namespace qv

namespace qv::app {

class IStudioAlerts {
 public:
  virtual ~IStudioAlerts() = default;

  // Null while no alert runs.
  virtual const AlertEngine* alertEngine() const = 0;
};

}  // namespace qv::app
