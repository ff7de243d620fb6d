// What doqcodec adds to the plug-in frame: the codec newFormatCodec builds and the API-version object.

#include "DoqFormatCodec.h"
#include "PluginApiVersion.h"
#include "PluginEntryPoints.h"

namespace {

class DoqFormatCodecApiVersion : public PluginApiVersion {};

DoqFormatCodecApiVersion apiVersion;

}  // namespace

Velim::ImageFormatCodec *newDeliverableCodec() { return new DoqFormatCodec(); }

Velim::FormatCodecApiVersionInterface *getFormatCodecApiVersion() { return &apiVersion; }
