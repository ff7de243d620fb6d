// An adder over an item's bytes held in a stream: how an edit copies an item of the source file.
#pragma once

#include <memory>

#include "mg3/editor/MG3MetadataAdderDelegate.h"

namespace Quovane {

class CopierDelegate : public MG3MetadataAdderDelegate {
 public:
  // Takes ownership of the stream.
  explicit CopierDelegate(QVIOStreamInf *bytes) : bytes_(bytes) {}

  // Copies the held bytes from their start, so that every commit writes them whole.
  QVStatusCode write(const MG3MetadataDesc &desc, QVIOStreamInf &stream) override;

 private:
  std::unique_ptr<QVIOStreamInf> bytes_;
};

}  // namespace Quovane
