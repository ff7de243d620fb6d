// Reads the packet database of an MG3 file keeping only the packets that opening its images can ask
// about, so that what the open costs follows what its images hold: a first scan of the packet headers
// plans the images (MG3ImagePlan), a second keeps what the plan reaches (MG3ReachFilter). A file whose
// first scan leaves a few images in doubt is planned once more to settle them, and one that cannot place
// an image otherwise is planned with every id (MG3ImagePlan).
#pragma once

#include "QVIOStreamInf.h"
#include "mg3/container/MG3PacketDB.h"

namespace Quovane {
namespace MG3ReachableScan {

// From the stream's position, which is the file's start. The status is the one reading the whole
// database answers; on failure the database keeps the packets before it, as such a read does.
QVStatusCode read(QVIOStreamInf &stream, MG3PacketDB &db);

}  // namespace MG3ReachableScan
}  // namespace Quovane
