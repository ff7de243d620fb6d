/*
 * Classifies a loader message by its ending, since the cause comes last.
 */
#include "QVLoaderMessage.h"

#include <cerrno>
#include <cstring>

namespace Quovane {
namespace QVLoaderMessage {

bool saysOutOfMemory(const std::string &message) {
  // The text comes from strerror, so it follows the C library's current locale.
  const std::string noMemory = std::string(": ") + std::strerror(ENOMEM);
  if (message.size() >= noMemory.size() &&
      message.compare(message.size() - noMemory.size(), noMemory.size(), noMemory) == 0)
    return true;
  const std::string unmapped = "failed to map segment from shared object";
  const size_t at = message.find(unmapped);
  // Any text after the phrase means another cause was given.
  return at != std::string::npos && at + unmapped.size() == message.size();
}

}  // namespace QVLoaderMessage
}  // namespace Quovane
