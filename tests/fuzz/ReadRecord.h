// What one reading of a fuzz input delivered, step by step, so that two readings of the same input can be
// compared: the status of every step (an open, a scene) and the samples each scene left in its buffer.
// Standard C++ only, so that the stand-in target of the fuzz-run test can report as the targets do.
#pragma once

#include <cstdint>
#include <vector>

struct ReadRecord {
  std::vector<uint32_t> statuses;
  std::vector<uint8_t> samples;
};

// Nothing when the readings are alike; else prints where they first differ, in the form of a sanitizer's
// report so that a fuzz run shows it with the failure, and aborts the process.
void expectAlike(const ReadRecord &serial, const ReadRecord &workers);
