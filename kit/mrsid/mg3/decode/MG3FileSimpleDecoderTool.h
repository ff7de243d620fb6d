// The decoder tool of an image in a file container: opens the container's stream and its client's own
// stream around every decode step, closing both again unless they stay open between uses.
#pragma once

#include "mg3/decode/MG3DecoderTool.h"
#include "mg3/decode/MG3FileSimplePlaneSource.h"
#include "mg3/planes/MG3FilePlaneStoreClient.h"

namespace Quovane {

class MG3FileSimpleDecoderTool : public MG3DecoderTool {
 public:
  // A new tool with a reference count of 1, or null when out of memory.
  static MG3FileSimpleDecoderTool *create();

  // Makes the plane-store client (borrowing the plane source) and describes the image.
  QVStatusCode initialize(MG3FileSimplePlaneSource *planeSource);

  // The length of the container's stream; 0 when a closed stream cannot be opened and closed for it.
  int64_t getFileSize() override;
  QVStatusCode beginDecode(const QVIScene &scene) override;
  QVStatusCode decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) override;

  QVStatusCode openStreams();
  // The container's stream first; the client's only when that succeeded.
  QVStatusCode closeStreams();

 private:
  MG3FileSimpleDecoderTool() : planeSource_(nullptr), client_(nullptr) {}
  // Runs a decode step between openStreams and closeStreams; the step's status wins.
  template <typename F>
  QVStatusCode withStreams(F step);

  MG3FileSimplePlaneSource *planeSource_;
  MG3FilePlaneStoreClient *client_;  // owned by the base
};

}  // namespace Quovane
