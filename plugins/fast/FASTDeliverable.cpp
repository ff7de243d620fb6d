// What fastcodec adds to the plug-in frame: its codec class and its API-version object.

#include "FASTFormatCodec.h"
#include "PluginApiVersion.h"
#include "PluginEntryPoints.h"

namespace {

class FASTFormatCodecApiVersion : public PluginApiVersion {};

}  // namespace

Velim::ImageFormatCodec *newDeliverableCodec() { return new FASTFormatCodec(); }

Velim::FormatCodecApiVersionInterface *getFormatCodecApiVersion() {
  static FASTFormatCodecApiVersion version;
  return &version;
}
