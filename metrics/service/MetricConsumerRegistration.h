/*
 * Keeps a service pointer and a consumer id as one movable value whose end unregisters the id; a
 * null pointer marks an empty or moved-from object, which has nothing to release.
 */
#pragma once
// A consumer of the metric service held by its owner: unregistered when the owner goes. The service
// must outlive it.

#include <cstdint>
#include <utility>

#include "metrics/service/MetricService.h"

namespace qv {

class MetricConsumerRegistration {
 public:
  MetricConsumerRegistration() = default;
  MetricConsumerRegistration(MetricService* service, std::uint64_t consumerId)
      : service_(service), consumerId_(consumerId) {}
  ~MetricConsumerRegistration() { release(); }
  // Leaves `other` empty, so its destructor does not unregister the id that moved here.
  MetricConsumerRegistration(MetricConsumerRegistration&& other) noexcept
      : service_(std::exchange(other.service_, nullptr)), consumerId_(std::exchange(other.consumerId_, 0)) {}
  MetricConsumerRegistration& operator=(MetricConsumerRegistration&& other) noexcept {
    // Without this check a self-move would unregister the consumer it is meant to keep. The id
    // held so far is released before the new one is taken, or it would stay registered.
    if (this != &other) {
      release();
      service_ = std::exchange(other.service_, nullptr);
      consumerId_ = std::exchange(other.consumerId_, 0);
    }
    return *this;
  }
  MetricConsumerRegistration(const MetricConsumerRegistration&) = delete;
  MetricConsumerRegistration& operator=(const MetricConsumerRegistration&) = delete;

  MetricService* service() const { return service_; }
  std::uint64_t consumerId() const { return consumerId_; }

 private:
  void release() {
    if (service_ != nullptr) service_->unregisterConsumer(consumerId_);
    service_ = nullptr;
    consumerId_ = 0;
  }

  MetricService* service_ = nullptr;
  std::uint64_t consumerId_ = 0;
};

}  // namespace qv
