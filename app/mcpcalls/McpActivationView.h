#pragma once
// The window's conditional monitoring as AI clients read it, copied at one moment.

#include <cstdint>

#include "mcp/env/ActivationView.h"

namespace qv {
class ActivationService;
class MonitorStore;
class AiMetricMonitorings;
}  // namespace qv

namespace qv::app {

mcp::ActivationView activationViewOf(ActivationService& service, const MonitorStore* monitors,
                                     const AiMetricMonitorings& aiMonitorings, std::int64_t now);

}  // namespace qv::app
