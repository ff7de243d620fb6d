/*
 * Fills each new iterator by calling a replaceable process-wide provider with the file and the
 * iterator itself; the other constructor arguments are unused.
 */
#include "velimcore/CorrelationPropertySetIterator.h"

#include <mutex>

#include "velimcore/TestHooks.h"

namespace Velim {

namespace {
std::mutex providerMutex;
testing::ExternalCorrelationProvider &provider() {
  static testing::ExternalCorrelationProvider instance;
  return instance;
}
}  // namespace

void testing::setExternalCorrelationProvider(ExternalCorrelationProvider newProvider) {
  std::lock_guard<std::mutex> hold(providerMutex);
  provider() = std::move(newProvider);
}

CorrelationPropertySetIterator::CorrelationPropertySetIterator(int, ImageFormatCodec *, const FileSpecifier &file,
                                                               FindFileInterface *) {
  // The provider is copied under the lock but called after its release, so a provider that builds
  // another iterator or replaces itself can't deadlock.
  testing::ExternalCorrelationProvider current;
  {
    std::lock_guard<std::mutex> hold(providerMutex);
    current = provider();
  }
  if (current) current(file, *this);
}

CorrelationPropertySetIterator::~CorrelationPropertySetIterator() = default;

}  // namespace Velim
