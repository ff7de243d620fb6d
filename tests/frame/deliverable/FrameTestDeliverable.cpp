// What the test deliverable adds to the frame: its codec class and API-version object.
#include <new>

#include "FrameTestCodec.h"
#include "PluginApiVersion.h"
#include "PluginEntryPoints.h"

namespace {
class FrameTestCodecApiVersion : public PluginApiVersion {};
FrameTestCodecApiVersion apiVersion;
}  // namespace

Velim::ImageFormatCodec *newDeliverableCodec() { return new (std::nothrow) FrameTestCodec(); }

Velim::FormatCodecApiVersionInterface *getFormatCodecApiVersion() { return &apiVersion; }
