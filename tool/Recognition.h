// Opening a file as the host does: every codec is asked identifyFile, the first that answers 0 opens
// it. When none does, the error says what each codec answered and what that means.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "CallWatch.h"
#include "HostSession.h"
#include "IncompleteAnswer.h"
#include "velimcore/ReadImageFileInterface.h"

// Null with `error` set when the file cannot be read, its name is not one the codecs can be given as it
// is, no codec recognises it or the codec does not open it; a read of the file that fails in a codec is
// said as such ("cannot read FILE: Input/output error"). `report` gets each codec's answer and the
// codec that opened the file.
std::unique_ptr<Velim::ReadImageFileInterface> openWithRecogniser(HostSession &session, const std::string &path,
                                                                  nlohmann::ordered_json &report, std::string &error);
// A display text of the codec (format name, description, ...), as UTF-8. One that memory or a fault of
// the codec kept from it throws IncompleteAnswer, "<what>: out of memory" say.
template <class Get>
std::string codecText(Get get, Velim::ImageFormatCodec &codec, const std::string &what) {
  Velim::StringBuffer out;
  const CallWatch asking;
  if (!std::invoke(get, codec, out)) IncompleteAnswer::unlessWhole(asking, what);
  return out.utf8();
}
