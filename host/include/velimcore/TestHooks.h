// Hooks through which tests (and the host tool) set what the host would otherwise know from its
// own configuration, and see which host services the plug-ins called.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "velimcore/VelimApi.h"

namespace Velim {

class FileSpecifier;
class FormatCodecPropertySetIterator;

namespace testing {

// Fills every CorrelationPropertySetIterator as it is built; an empty function removes the provider.
using ExternalCorrelationProvider = std::function<void(const FileSpecifier &file, FormatCodecPropertySetIterator &set)>;
VELIM_API void setExternalCorrelationProvider(ExternalCorrelationProvider provider);

// One call of a CorrelationCSInfo helper: its name and integer arguments in order.
struct CSInfoCall {
  std::string function;
  std::vector<int> arguments;
};
VELIM_API std::vector<CSInfoCall> correlationCSInfoCalls();
VELIM_API void clearCorrelationCSInfoCalls();

}  // namespace testing
}  // namespace Velim
