/*
 * Answers the host's questions about the MrSID format and turns file specifiers into read files.
 * Display strings come from the stored resource library. identifyFile opens a file through the kit
 * to classify it, while openReadFile does not repeat that test. Work that can throw runs inside
 * guardSidCall, so the host gets a plain failure value instead of an exception.
 */
#include "MrSidFormatCodec.h"

#include <cstdio>
#include <memory>

#include "MrSIDLastError.h"
#include "MrSidFileName.h"
#include "MrSidHostCall.h"
#include "MrSidReadFile.h"
#include "MrSidStageOpener.h"
#include "MrSidStrings.h"
#include "PluginApiVersion.h"
#include "ResourceStrings.h"
#include "velimcore/CorrelationPropertySetIterator.h"
#include "velimcore/FormatCodecPropertyInterface.h"

using namespace Quovane;

namespace {

const char kVersionString[] = ",6,0,2,0,106,29,MrSidFormatCodec,QUENTHERBOLT";

// loadResourceString throws when memory runs out; the guard turns that into false.
bool loadString(unsigned id, Velim::StringBuffer &out) {
  return guardSidCall(false, [&] { return loadResourceString(id, out); });
}

}  // namespace

MrSidFormatCodec::~MrSidFormatCodec() = default;

int MrSidFormatCodec::getCodecVersion(int &major, int &minor, int &build) {
  // The API version comes first and is skipped.
  major = minor = build = 0;
  // Each %*d reads a number without storing it, so 6 and 0 are passed over and 2, 0 and 106 are
  // stored. The text after them is not read.
  std::sscanf(kVersionString, ",%*d,%*d,%d,%d,%d", &major, &minor, &build);
  return build;
}

void MrSidFormatCodec::getApiVersion(int &major, int &minor) {
  major = pluginApiMajorVersion;
  minor = pluginApiMinorVersion;
}

bool MrSidFormatCodec::supportsProperty(int identifier, const Velim::StringBuffer *) {
  return identifier == Velim::PropertyIdCorrelation;
}

bool MrSidFormatCodec::getFormatString(int, Velim::StringBuffer &out) { return loadString(kMrSidFormatString, out); }

bool MrSidFormatCodec::getFormatName(Velim::StringBuffer &out) { return loadString(kMrSidFormatName, out); }

bool MrSidFormatCodec::getFormatDescription(Velim::StringBuffer &out) {
  return loadString(kMrSidFormatDescription, out);
}

bool MrSidFormatCodec::getFormatRemark(Velim::StringBuffer &out) { return loadString(kMrSidFormatRemark, out); }

int MrSidFormatCodec::identifyFile(const Velim::FileSpecifier &file, Velim::FindFileInterface *) {
  constexpr int kReadable = 0, kSamplesNotDelivered = 1, kNotMrSid = 2;
  return guardSidCall(
      kNotMrSid,
      [&] {
        // An empty specifier is turned away before its data is read as a wide path.
        if (file.string().isZero() || file.isUnavailable()) return kNotMrSid;
        const QVFilePath path(static_cast<const char16_t *>(file.string().data()));
        // The cheap name test comes first, so files with another extension are never opened.
        if (!hasMrSidExtension(path)) return kNotMrSid;
        QVIRef<QVIImageStage> reader;
        // told passes the status on for the host's error report and returns it for this test.
        if (MrSIDLastError::told(openMrSidStage(path, reader)) != QV_STATUS_SUCCESS) return kNotMrSid;
        const QVISampleType type = reader->getDataType();
        return type == QVI_SAMPLE_UINT8 || type == QVI_SAMPLE_UINT16 ? kReadable : kSamplesNotDelivered;
      },
      PluginFrame::identifyFailed);
}

Velim::ReadImageFileInterface *MrSidFormatCodec::openReadFile(const Velim::FileSpecifier &file,
                                                              Velim::FindFileInterface *finder) {
  return guardSidCall<Velim::ReadImageFileInterface *>(nullptr, [&] {
    auto correlations = std::make_unique<Velim::CorrelationPropertySetIterator>(0, this, file, finder);
    // An iterator without properties is dropped, so the read file receives null rather than an
    // empty set.
    if (correlations->numProperties() <= 0) correlations.reset();
    return new MrSidReadFile(this, file, std::move(correlations));
  });
}

Velim::ReadImageFileInterface *MrSidFormatCodec::openReadFile(const Velim::FileSpecifier &file) {
  return openReadFile(file, nullptr);
}

Velim::ReadImageFileInterface *MrSidFormatCodec::reopenReadFile(Velim::ReadImageFileInterface *file) {
  return guardSidCall<Velim::ReadImageFileInterface *>(nullptr, [&]() -> Velim::ReadImageFileInterface * {
    if (!file) return nullptr;
    // Only the specifier is taken from the old file; the new one is built afresh and without a
    // finder.
    const Velim::FileSpecifier copy = file->getFileSpecifier();
    return openReadFile(copy);
  });
}
