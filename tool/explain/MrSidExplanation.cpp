#include "MrSidExplanation.h"

#include <memory>
#include <utility>

#include "MrSIDImageStageManager.h"
#include "MrSidFileName.h"
#include "QVFilePath.h"
#include "QVIOStreamUtils.h"
#include "QVIRef.h"
#include "mg3/MG3SingleImageReader.h"
#include "mg2/format/MG2FileHeader.h"
#include "mg3/container/DBObjectProxyImpStream.h"
#include "mg3/container/MG3BigEndian.h"
#include "mg3/container/MG3FileVersion.h"
#include "mg3/container/MG3HeaderPacket.h"
#include "mg3/container/MG3ImageInfo.h"
#include "mg3/container/MG3PacketDB.h"
#include "mg3/container/MG3PacketType.h"
#include "mg3/container/MG3SampleType.h"

using namespace Quovane;

namespace {

struct StreamCloser {
  void operator()(QVIOStreamInf *stream) const { QVIOStreamUtils::closeAndDelete(stream); }
};

// The file as the kit reads it, with its first eight bytes: the magic and the version bytes.
class MrSidFile {
 public:
  explicit MrSidFile(const std::string &path) : stream_(QVIOStreamUtils::openForRead(QVFilePath(path.c_str()))) {
    isMrSid_ = stream_ && stream_->read(head_, sizeof head_) == sizeof head_ &&
               MrSIDImageStageManager::hasMagic(head_) && stream_->seek(0, QV_SEEK_FROM_START) == QV_STATUS_SUCCESS;
  }
  bool isMrSid() const { return isMrSid_; }
  int generation() const { return MrSIDImageStageManager::generationOf(head_[4]); }
  uint8_t versionByte(int index) const { return head_[4 + index]; }
  QVIOStreamInf &stream() { return *stream_; }

 private:
  std::unique_ptr<QVIOStreamInf, StreamCloser> stream_;
  uint8_t head_[8] = {};
  bool isMrSid_ = false;
};

// The first Header packet of a generation-3 file: how its load by the packet database ended and, when
// it was found, its flag word and image fields as stored.
struct HeaderPacket {
  bool found = false;
  QVStatusCode load = QV_STATUS_FAILURE;
  uint64_t flags = 0;
  MG3ImageInfo::Fields info = {};
  bool fieldsRead = false;
};

HeaderPacket firstHeaderPacket(QVIOStreamInf &stream) {
  HeaderPacket header;
  MG3PacketDB db;
  // A scan that fails keeps the packets before the failure.
  db.read(stream);
  MG3List<DBObjectProxy *> proxies;
  if (db.findProxies(MG3PacketType::ofKind(MG3PacketType::kHeader), proxies) != QV_STATUS_SUCCESS ||
      proxies.count() == 0)
    return header;
  DBObjectProxy *proxy = *proxies.begin();
  header.found = true;
  // A loaded proxy holds the object instead of the payload's place: the fields are read first.
  const auto *payload = dynamic_cast<const DBObjectProxyImpStream *>(proxy->getImp());
  header.fieldsRead = payload && stream.seek(payload->getOffset(), QV_SEEK_FROM_START) == QV_STATUS_SUCCESS &&
                      MG3BigEndian::readU64(stream, header.flags) && MG3ImageInfo::readFields(stream, header.info);
  DBObject *object = nullptr;
  header.load = proxy->getObject(object);
  return header;
}

std::string versionText(const MrSidFile &file, int fields) {
  std::string text;
  for (int i = 0; i < fields; ++i) text += (i ? "." : "") + std::to_string(file.versionByte(i));
  return text;
}

// Why the kit refuses a generation-3 file it can read the Header packet of.
std::string headerRefusal(const HeaderPacket &header) {
  if (!header.found || header.load != QV_STATUS_MG3_UNSUPPORTED_FORMAT || !header.fieldsRead) return std::string();
  if (header.flags & MG3HeaderPacket::kFlagWidening)
    return "the MG3 image is stored with the output-widening flag, which is not read";
  if (header.flags & MG3HeaderPacket::kRejectedFlags) return "the MG3 image's header has flags that are not read";
  if (header.info.planes != MG3ImageInfo::kPlanesPerBand)
    return "the MG3 image has " + std::to_string(header.info.planes) + " planes a band; MG3 images are read with " +
           std::to_string(MG3ImageInfo::kPlanesPerBand) + " planes a band only";
  return std::string();
}

std::string notGreyNorRgb(const std::string &holds) {
  return "the image " + holds + "; MrSID frames are delivered as grey (1 band) or RGB (3 bands) only";
}

std::string sampleTypeName(QVISampleType type) {
  static const std::pair<QVISampleType, const char *> names[] = {{QVI_SAMPLE_SINT8, "signed 8-bit"},
                                                                 {QVI_SAMPLE_SINT16, "signed 16-bit"},
                                                                 {QVI_SAMPLE_UINT32, "unsigned 32-bit"},
                                                                 {QVI_SAMPLE_SINT32, "signed 32-bit"},
                                                                 {QVI_SAMPLE_UINT64, "unsigned 64-bit"},
                                                                 {QVI_SAMPLE_SINT64, "signed 64-bit"},
                                                                 {QVI_SAMPLE_FLOAT32, "32-bit floating-point"},
                                                                 {QVI_SAMPLE_FLOAT64, "64-bit floating-point"}};
  for (const auto &name : names)
    if (name.first == type) return name.second;
  return std::string();
}

// Where the first of the file's images whose planes the kit's first decode cannot scan met the end of
// the file, as the adapter opens it.
MG3Shortfall firstShortfall(const std::string &path) {
  QVIRef<MrSIDImageStageManager> manager;
  manager.adopt(MrSIDImageStageManager::create());
  if (!manager || manager->initialize(QVFilePath(path.c_str()), MrSIDImageReaderInterface::kMemoryAutomatic,
                                      MrSIDImageReaderInterface::kStreamOpenedPerUse) != QV_STATUS_SUCCESS)
    return MG3Shortfall();
  for (uint32_t i = 0; i < manager->getNumStages(); ++i) {
    QVIImageStage *stage = nullptr;
    if (manager->createStage(i, stage) != QV_STATUS_SUCCESS || !stage) continue;
    QVIRef<QVIImageStage> held;
    held.adopt(stage);
    auto *image = dynamic_cast<MG3SingleImageReader *>(stage);
    const MG3Shortfall shortfall = image ? image->findShortfall() : MG3Shortfall();
    if (shortfall.found()) return shortfall;
  }
  return MG3Shortfall();
}

// "a coded plane of 40 bytes at byte 1090 needs 1130"
std::string shortfallNeed(const MG3Shortfall &s) {
  const std::string at = " at byte " + std::to_string(s.offset);
  const std::string needs = " needs " + std::to_string(s.end());
  switch (s.need) {
    case MG3Shortfall::kBlockCount:
      return "the planeset's count of blocks" + at + needs;
    case MG3Shortfall::kPlane:
      return "a coded plane of " + std::to_string(s.length) + " bytes" + at + needs;
    case MG3Shortfall::kDescriptor:
      return "a plane descriptor" + at + " needs at least " + std::to_string(s.end());
    case MG3Shortfall::kTableOffset:
      return "the offset of the planes' descriptor table" + at + needs;
    case MG3Shortfall::kDescriptorTable:
      return "the planes' descriptor table begins" + at;
    default:
      return std::string();
  }
}

}  // namespace

std::string mrsidNotTakenReason(const std::string &path) {
  MrSidFile file(path);
  if (!file.isMrSid()) return std::string();
  if (!hasMrSidExtension(QVFilePath(path.c_str())))
    return "the file is a MrSID file, but sidcodec.so recognises MrSID files by the extension .sid only";
  const int generation = file.generation();
  if (generation == 0)
    return "the file begins as a MrSID file, but its version byte " + std::to_string(file.versionByte(0)) +
           " names no generation the kit reads";
  std::string reason;
  if (generation == 2) {
    MG2FileHeader header;
    if (header.read(file.stream()) == QV_STATUS_MG2_UNSUPPORTED_VERSION)
      reason = "MG2 version " + versionText(file, 2) + " is not one the kit reads";
  } else {
    MG3FileVersion version;
    if (version.read(file.stream()) != QV_STATUS_SUCCESS) {
      std::unique_ptr<char[]> text(version.toText());
      reason = "MG3 file version " + std::string(text ? text.get() : "") + " is not one the kit reads";
    } else if (file.stream().seek(0, QV_SEEK_FROM_START) == QV_STATUS_SUCCESS) {
      reason = headerRefusal(firstHeaderPacket(file.stream()));
    }
  }
  if (!reason.empty()) return reason;
  return "the file begins as a MrSID file of generation " + std::to_string(generation) +
         ", but sidcodec.so cannot open it: it may be damaged or cut short";
}

std::string mrsidSamplesReason(const std::string &path) {
  MrSidFile file(path);
  if (!file.isMrSid() || file.generation() != 3) return std::string();
  const HeaderPacket header = firstHeaderPacket(file.stream());
  if (!header.fieldsRead) return std::string();
  const std::string type = sampleTypeName(mg3SampleTypeToQVI(mg3SampleTypeFromBits(header.info.precision)));
  if (type.empty()) return std::string();
  return "the image's samples are " + type + "; MrSID frames are delivered from unsigned 8- and 16-bit samples only";
}

std::string mrsidNoRowsReason(const std::string &path) {
  MrSidFile file(path);
  if (!file.isMrSid()) return std::string();
  uint32_t bands = 0;
  QVIColorSpace space = QVI_COLORSPACE_INVALID;
  if (file.generation() == 2) {
    MG2FileHeader header;
    if (header.read(file.stream()) != QV_STATUS_SUCCESS) return std::string();
    bands = header.getNumBands();
  } else {
    const HeaderPacket header = firstHeaderPacket(file.stream());
    if (!header.fieldsRead) return std::string();
    bands = header.info.bands;
    space = mg3ColorSpaceToQVI(header.info.colorSpace);
  }
  const std::string count = std::to_string(bands) + " bands";
  if (space == QVI_COLORSPACE_CMYK) return notGreyNorRgb("is CMYK (" + count + ")");
  if (space == QVI_COLORSPACE_MULTIBAND) return notGreyNorRgb("is multiband (" + count + ")");
  return bands == 1 || bands == 3 ? std::string() : notGreyNorRgb("has " + count);
}

std::string mrsidRowsCutReason(const std::string &path) {
  MrSidFile file(path);
  if (!file.isMrSid() || file.generation() != 3) return std::string();
  const MG3Shortfall shortfall = firstShortfall(path);
  if (!shortfall.found()) return std::string();
  return "the file ends after " + std::to_string(shortfall.fileLength) + " bytes, where " + shortfallNeed(shortfall) +
         ": it is cut short, or its header or planes claim more than it holds";
}
