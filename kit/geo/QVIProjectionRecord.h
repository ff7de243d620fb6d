// What an image's metadata says about an internal projection: the map information (projection and
// unit names) and, when a projection type is given, the projection record with its parameters and
// spheroid. Texts are borrowed from the metadata they were read from.
#pragma once

#include <cstdint>

namespace Quovane {

struct QVIMapInfoRecord {
  const char *projectionName = nullptr;
  const char *unitName = nullptr;
};

struct QVIProjectionRecord {
  static constexpr int kParameterCount = 15;

  // 1 when the description names an "Internal" (local) system.
  int32_t typeFlag = 0;
  int32_t number = 0;
  const char *projectionName = nullptr;
  int32_t zone = 0;
  double parameters[kParameterCount] = {};
  const char *spheroidName = nullptr;
  double semiMajorAxis = 0;
  double semiMinorAxis = 0;
  double eccentricitySquared = 0;
  double radius = 0;
};

}  // namespace Quovane
