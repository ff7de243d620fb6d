// Reads a fuzz input twice from the start, on the serial path and on a pool of three workers that hands
// every group out however little work it holds, and stops the process where the two readings differ:
// whatever the input, every number of decoding threads must give the same statuses and samples.
#pragma once

#include <functional>

#include "ReadRecord.h"

// read reads the input from scratch into the record it is given (its own streams, readers and buffers).
void readOnBothPaths(const std::function<void(ReadRecord &)> &read);
