// How much of a plane store's index stays in memory: the full MSP table, the partial one (data-first
// planesets only), or a choice by the size estimate that the plane source makes before the store exists.
#pragma once

namespace Quovane {

enum MG3MemoryModel : int {
  MG3_MEMORY_MODEL_FULL = 2,
  MG3_MEMORY_MODEL_PARTIAL = 3,
  MG3_MEMORY_MODEL_DEFAULT = 4,
};

}  // namespace Quovane
