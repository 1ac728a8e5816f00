#pragma once
// The incident store and its service, as the features that read incidents or record into them find
// them.

#include <memory>

namespace qv {
class IncidentService;
class IncidentStore;
}  // namespace qv

namespace qv::app {

class IIncidentStores {
 public:
  virtual ~IIncidentStores() = default;
  // Null until the store is opened (it is not in safe mode, a linked window or without the history).
  virtual const std::shared_ptr<IncidentStore>& incidentStore() const = 0;
  // Null until the store is opened.
  virtual IncidentService* incidentService() const = 0;
};

}  // namespace qv::app
