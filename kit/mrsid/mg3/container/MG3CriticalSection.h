// The critical section that guards one MG3 container's packet database, and its scoped holder.
#pragma once

#include "QVStatus.h"
#include "win32layer.h"

namespace Quovane {

class MG3CriticalSection {
 public:
  MG3CriticalSection() : initialized_(false) {}
  ~MG3CriticalSection();
  MG3CriticalSection(const MG3CriticalSection &) = delete;
  MG3CriticalSection &operator=(const MG3CriticalSection &) = delete;

  // QV_STATUS_LOCK_STATE when already initialised; enter and leave answer QV_STATUS_LOCK_STATE before it.
  QVStatusCode initialize();
  QVStatusCode enter();
  QVStatusCode leave();
  bool isInitialized() const { return initialized_; }

 private:
  bool initialized_;
  CRITICAL_SECTION section_;
};

// Enters in its constructor and leaves in its destructor, each only when the section is initialised.
class MG3CriticalSectionGuard {
 public:
  explicit MG3CriticalSectionGuard(MG3CriticalSection *section) : section_(section) {
    if (section_) section_->enter();
  }
  ~MG3CriticalSectionGuard() {
    if (section_) section_->leave();
  }
  MG3CriticalSectionGuard(const MG3CriticalSectionGuard &) = delete;
  MG3CriticalSectionGuard &operator=(const MG3CriticalSectionGuard &) = delete;

 private:
  MG3CriticalSection *section_;
};

}  // namespace Quovane
