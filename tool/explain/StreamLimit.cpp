/*
 * Asks the codecs' read stream whether a file is too large for its positions, and words that limit
 * for a plug-in.
 */
#include "StreamLimit.h"

#include "LumenoStreamFunctions.h"

bool isBeyondStreamPositions(const std::string &path) {
  LumenoStreamIo *stream = openReadStream(Velim::FileSpecifier::fromUtf8(path));
  // A file that does not open answers false, so false does not prove that it can be read.
  const bool beyond = stream && stream->isBeyondPositions();
  closeStream(stream);
  return beyond;
}

std::string streamLimit(const std::string &plugin) {
  return plugin + " reads no file of 2 GiB (" + std::to_string(LumenoStreamIo::kBeyondPositions) + " bytes) or more";
}
