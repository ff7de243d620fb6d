// Labelling of the 4-connected components of a run mask and removal of the small ones.
#pragma once

#include "QVIRunMask.h"

namespace Quovane {

// Gives every run a component label 0, 1, 2, ... (in the order of each component's first run).
// labels receives one array per row (one label per run), all in one block freed by freeComponentLabels.
QVStatusCode labelComponents(const QVIRunMask &mask, uint32_t **&labels, uint32_t &labelCount);
void freeComponentLabels(uint32_t **labels);

// Keeps only the runs of components whose area exceeds maxArea.
QVStatusCode removeSmallComponents(QVIRunMask &mask, double maxArea);

}  // namespace Quovane
