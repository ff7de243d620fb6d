/*
 * Answers codec calls with fixed values and never touches the file specifiers it is handed. The
 * string getters are the exception: they all go through loadResourceString, so their result
 * depends on the resource library set up for the deliverable when they are called. The codec holds
 * no state of its own, and opening a file for reading or writing always gives null.
 */
#include "FrameTestCodec.h"

#include "PluginApiVersion.h"
#include "ResourceStrings.h"
#include "TestStrings.h"

FrameTestCodec::~FrameTestCodec() = default;

// The build number goes out twice, through the parameter and as the return value.
int FrameTestCodec::getCodecVersion(int &major, int &minor, int &build) {
  major = 1;
  minor = 0;
  build = 1;
  return build;
}

void FrameTestCodec::getApiVersion(int &major, int &minor) {
  major = pluginApiMajorVersion;
  minor = pluginApiMinorVersion;
}

int FrameTestCodec::isReadSupported() { return 1; }
bool FrameTestCodec::checkFileAccess(const Velim::FileSpecifier &) { return false; }
int FrameTestCodec::isMultiFrame() { return 0; }
int FrameTestCodec::isMultiFile() { return 0; }
int FrameTestCodec::hasReservedFeature() { return 0; }
bool FrameTestCodec::supportsOption(int) { return false; }
bool FrameTestCodec::supportsProperty(int, const Velim::StringBuffer *) { return false; }
int FrameTestCodec::numFormatStrings() { return 1; }

// The index becomes the resource id unchecked and is not limited by numFormatStrings, so a test
// can ask for 999 as well as for 1 to 3.
bool FrameTestCodec::getFormatString(int index, Velim::StringBuffer &out) {
  return loadResourceString(static_cast<unsigned>(index), out);
}

bool FrameTestCodec::getFormatName(Velim::StringBuffer &out) { return loadResourceString(TestStringName, out); }
bool FrameTestCodec::getFormatDescription(Velim::StringBuffer &out) { return loadResourceString(TestStringLong, out); }
bool FrameTestCodec::getFormatRemark(Velim::StringBuffer &out) { return loadResourceString(TestStringFull, out); }
int FrameTestCodec::identifyFile(const Velim::FileSpecifier &, Velim::FindFileInterface *) { return 2; }
bool FrameTestCodec::isWriteSupported() { return false; }

Velim::ReadImageFileInterface *FrameTestCodec::openReadFile(const Velim::FileSpecifier &, Velim::FindFileInterface *) {
  return nullptr;
}

Velim::ReadImageFileInterface *FrameTestCodec::openReadFile(const Velim::FileSpecifier &) { return nullptr; }
void *FrameTestCodec::openWriteFile(const Velim::FileSpecifier &) { return nullptr; }
Velim::ReadImageFileInterface *FrameTestCodec::reopenReadFile(Velim::ReadImageFileInterface *) { return nullptr; }
