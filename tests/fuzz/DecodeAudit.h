// A filter that passes every read on to the stage before it and counts the decodes there that did not
// answer success, so that a harness can tell whether rows that a codec delivered came from decodes
// that all succeeded. A filter told to refuse decodes fails each one, and counts it, as a decode that
// ran out of memory would fail.
#pragma once

#include <cstdint>

#include "QVIImageFilter.h"

class DecodeAudit : public Quovane::QVIImageFilter {
 public:
  // A new filter over the stage (which it holds a reference to), with one reference; null when out of
  // memory.
  static DecodeAudit *create(Quovane::QVIImageStage *previous, bool refusesDecodes = false);

  // Decodes of every filter that failed since the last call.
  static uint64_t takeFailures();

  Quovane::QVStatusCode beginDecode(const Quovane::QVIScene &scene) override;
  Quovane::QVStatusCode decodeNextStrip(Quovane::QVIRasterBuffer &buffer, const Quovane::QVIScene &stripScene) override;
  Quovane::QVStatusCode endDecode() override;

 private:
  explicit DecodeAudit(bool refusesDecodes) : refusesDecodes_(refusesDecodes) {}
  static Quovane::QVStatusCode counted(Quovane::QVStatusCode status);

  const bool refusesDecodes_;
};
