// Why the container's open refuses the first image of an MG3 file, when its Header packet refuses it.
#pragma once

#include "QVIOStreamInf.h"
#include "mg3/container/MG3HeaderRefusal.h"

namespace Quovane {
namespace MG3FirstHeaderScan {

// Scans the packet database of the MG3 file at the stream's start as the container's open does, and
// reads the first Header packet it lists with the checks of its load: why that load refuses it.
MG3HeaderRefusal refusalOf(QVIOStreamInf &stream);

}  // namespace MG3FirstHeaderScan
}  // namespace Quovane
