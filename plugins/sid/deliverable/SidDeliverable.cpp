// What sidcodec adds to the plug-in frame: the codec newFormatCodec builds and the API-version object.

#include "MrSidFormatCodec.h"
#include "PluginApiVersion.h"
#include "PluginEntryPoints.h"

namespace {

class MrSidFormatCodecApiVersion : public PluginApiVersion {};

MrSidFormatCodecApiVersion apiVersion;

}  // namespace

Velim::ImageFormatCodec *newDeliverableCodec() { return new MrSidFormatCodec(); }

Velim::FormatCodecApiVersionInterface *getFormatCodecApiVersion() { return &apiVersion; }
