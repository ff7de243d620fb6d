/*
 * Lets the base class do the lookup and records it whether or not it succeeded, as a failed one
 * still tells where the file was sought.
 */
#include "RecordingFinder.h"

bool RecordingFinder::findFile(Velim::ImageFormatCodec *codec, const Velim::FileSpecifier &referencing,
                               const Velim::FileSpecifier &wanted, Velim::FileSpecifier &out) {
  const bool found = DefaultFindFile::findFile(codec, referencing, wanted, out);
  lookups_.push_back(FileLookup{referencing.utf8(), wanted.utf8(), found ? out.utf8() : std::string(),
                                candidates(referencing, wanted)});
  return found;
}
