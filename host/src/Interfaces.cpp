// The key functions of the pure interfaces: defining their destructors here gives each interface
// one vtable and one typeinfo, in this library, for every plug-in to share.
#include "velimcore/DataStreamInterface.h"
#include "velimcore/FindFileInterface.h"
#include "velimcore/FormatCodecApiVersionInterface.h"
#include "velimcore/ImageFormatCodec.h"
#include "velimcore/MutexLock.h"
#include "velimcore/ReadImageFileFrameInterface.h"
#include "velimcore/ReadImageFileInterface.h"
#include "velimcore/SeekableDataStreamInterface.h"
#include "velimcore/SubSamplingInterface.h"
#include "velimcore/SubSamplingRowIteratorInterface.h"

namespace Velim {

MutexLock::~MutexLock() = default;
FormatCodecApiVersionInterface::~FormatCodecApiVersionInterface() = default;
ImageFormatCodec::~ImageFormatCodec() = default;
ReadImageFileInterface::~ReadImageFileInterface() = default;
ReadImageFileFrameInterface::~ReadImageFileFrameInterface() = default;
SubSamplingInterface::~SubSamplingInterface() = default;
RowIteratorInterface::~RowIteratorInterface() = default;
SubRegionRowIteratorInterface::~SubRegionRowIteratorInterface() = default;
SubSamplingRowIteratorInterface::~SubSamplingRowIteratorInterface() = default;
DataStreamInterface::~DataStreamInterface() = default;
SeekableDataStreamInterface::~SeekableDataStreamInterface() = default;
FindFileInterface::~FindFileInterface() = default;

}  // namespace Velim
