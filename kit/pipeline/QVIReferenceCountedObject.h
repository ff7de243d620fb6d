// Base of every counted kit object: the count starts at 1 and the object deletes itself when the
// count drops below 1. Counts change atomically, so holders on different threads may share an object.
#pragma once

#include <atomic>
#include <cstdint>

namespace Quovane {

class QVIReferenceCountedObject {
 public:
  QVIReferenceCountedObject() : refCount_(1) {}
  virtual ~QVIReferenceCountedObject() = default;
  QVIReferenceCountedObject(const QVIReferenceCountedObject &) = delete;
  QVIReferenceCountedObject &operator=(const QVIReferenceCountedObject &) = delete;

  // Each returns the new count.
  virtual int32_t addReference() { return refCount_.fetch_add(1, std::memory_order_relaxed) + 1; }
  virtual int32_t release() {
    const int32_t count = refCount_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count < 1) delete this;
    return count;
  }

 private:
  std::atomic<int32_t> refCount_;
};

}  // namespace Quovane
