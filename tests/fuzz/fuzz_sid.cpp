// sidcodec: a MrSID file of either generation opened through the MrSID codec as the host opens it, over
// the kit's MrSID reader, with rows whole, of a region and sub-sampled. The reader is opened as sidcodec
// opens it, behind a filter that sees its decodes: a row delivered after a failed decode is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DecodeAudit.h"
#include "FuzzFiles.h"
#include "HostReading.h"
#include "KitReading.h"
#include "MrSIDImageReader.h"
#include "MrSIDImageStageManager.h"
#include "MrSidFormatCodec.h"
#include "MrSidStageOpener.h"
#include "velimcore/DefaultFindFile.h"

using namespace Quovane;

namespace {

// Whether an image the reader has made a stage of has subblocks too large to decode here; the reader's
// whole size stands for each image's.
bool hasSubblocksTooLarge(MrSIDImageReader &reader) {
  const MrSIDImageStageManager *manager = reader.getStageManager();
  for (uint32_t i = 0; manager != nullptr && manager->getImageRecord(i) != nullptr; ++i)
    if (::decodesSlowlyByRight(manager->getImageRecord(i)->subblockSize, reader.getWidth(), reader.getHeight()))
      return true;
  return false;
}

}  // namespace

QVStatusCode openMrSidStage(const QVFilePath &path, QVIRef<QVIImageStage> &stage) {
  stage.reset();
  QVIRef<MrSIDImageReader> reader;
  reader.adopt(MrSIDImageReader::create());
  if (!reader) return QV_STATUS_OUT_OF_MEMORY;
  const QVStatusCode status = reader->initialize(path, false, MrSIDImageReaderInterface::kMemoryAutomatic,
                                                 MrSIDImageReaderInterface::kStreamOpenedPerUse);
  if (status != QV_STATUS_SUCCESS) return status;
  stage.adopt(DecodeAudit::create(reader.get(), hasSubblocksTooLarge(*reader)));
  return stage ? QV_STATUS_SUCCESS : QV_STATUS_OUT_OF_MEMORY;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  useResourceLibrary("sidcodecenu.dll");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string path = FuzzFiles::instance().write("image.sid", data, size);
  Velim::DefaultFindFile finder;
  MrSidFormatCodec codec;
  readAsTheHost(codec, finder, path, DecodeAudit::takeFailures);
  return 0;
}
