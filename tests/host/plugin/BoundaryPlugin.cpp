// Test plug-in: throws the host exception and builds host objects inside its own shared object,
// compiled with hidden visibility as a deliverable would be.
#include "velimcore/velimcore.h"

extern "C" __attribute__((visibility("default"))) void boundaryThrow() {
  throw new Velim::VELIMException(Velim::AsciiStringBuffer("thrown in a plug-in"));
}

extern "C" __attribute__((visibility("default"))) Velim::FormatCodecPropertyInterface *
boundaryNewExternalCorrelation() {
  return new Velim::FormatCodecExternalCorrelation();
}

extern "C" __attribute__((visibility("default"))) bool boundaryIsCorrelation(Velim::FormatCodecPropertyInterface *p) {
  return dynamic_cast<Velim::FormatCodecCorrelation *>(p) != nullptr;
}
