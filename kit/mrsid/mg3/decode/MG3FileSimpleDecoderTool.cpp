/*
 * Runs the decoder tool on a file whose streams are open only while a step needs them. Beginning a
 * scene and decoding a strip each open the container's stream and then the plane client's, run the
 * base class's step, and close both again. initialize has to come first, since it makes the client
 * that those steps open.
 */
#include "mg3/decode/MG3FileSimpleDecoderTool.h"

#include <new>

#include "QVIOStreamUtils.h"

namespace Quovane {

// Null when out of memory.
MG3FileSimpleDecoderTool *MG3FileSimpleDecoderTool::create() { return new (std::nothrow) MG3FileSimpleDecoderTool; }

QVStatusCode MG3FileSimpleDecoderTool::initialize(MG3FileSimplePlaneSource *planeSource) {
  planeSource_ = planeSource;
  if (!planeSource) return QV_STATUS_NULL_ARGUMENT;
  client_ = planeSource->createPlaneStoreClient();
  if (!client_) return QV_STATUS_MG3_STREAM_UNAVAILABLE;
  // The base class owns the client from here on, even if it fails; client_ in this class only
  // borrows it for opening and closing.
  return MG3DecoderTool::initialize(planeSource, client_);
}

// Asks an open stream for its size and otherwise uses the size the container holds, so the stream
// is not opened for this. The answer is -1 without a plane source or stream.
int64_t MG3FileSimpleDecoderTool::getFileSize() {
  QVIOStreamInf *stream = planeSource_ ? planeSource_->getContainer()->getStream() : nullptr;
  if (!stream) return -1;
  if (stream->isOpen()) return QVIOStreamUtils::getSize(*stream);
  return planeSource_->getContainer()->getStreamSize();
}

QVStatusCode MG3FileSimpleDecoderTool::openStreams() {
  if (!planeSource_ || !client_) return QV_STATUS_MG3_INVALID_STATE;
  const QVStatusCode status = planeSource_->getContainer()->openStream();
  return status != QV_STATUS_SUCCESS ? status : client_->openStream();
}

QVStatusCode MG3FileSimpleDecoderTool::closeStreams() {
  if (!planeSource_ || !client_) return QV_STATUS_MG3_INVALID_STATE;
  const QVStatusCode status = planeSource_->getContainer()->closeStream();
  return status != QV_STATUS_SUCCESS ? status : client_->closeStream();
}

// Runs step between opening and closing the streams. If opening fails, step doesn't run.
template <typename F>
QVStatusCode MG3FileSimpleDecoderTool::withStreams(F step) {
  QVStatusCode status = openStreams();
  if (status != QV_STATUS_SUCCESS) return status;
  status = step();
  const QVStatusCode closed = closeStreams();
  // The streams are closed after a failed step too, and the step's error is returned ahead of one
  // from closing.
  return status != QV_STATUS_SUCCESS ? status : closed;
}

QVStatusCode MG3FileSimpleDecoderTool::beginDecode(const QVIScene &scene) {
  return withStreams([&] { return MG3DecoderTool::beginDecode(scene); });
}

QVStatusCode MG3FileSimpleDecoderTool::decodeNextStrip(QVIRasterBuffer &buffer, const QVIScene &stripScene) {
  // The qualified name calls the base class's step; an unqualified call would come back here
  // without end.
  return withStreams([&] { return MG3DecoderTool::decodeNextStrip(buffer, stripScene); });
}

}  // namespace Quovane
