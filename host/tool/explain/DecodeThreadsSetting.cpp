/*
 * Settles the setting before a decode can read it: the worker pool judges the value, and only an
 * accepted one stays.
 */
#include "DecodeThreadsSetting.h"

#include <cstdlib>

#include "QVWorkerPool.h"

namespace {

const char settingName[] = "QV_DECODE_THREADS";

}  // namespace

std::string takeDecodeThreadsSetting() {
  const char *setting = std::getenv(settingName);
  if (setting == nullptr) return std::string();
  const std::string refusal =
      *setting == '\0' ? std::string()
                       : Quovane::QVWorkerPool::settingRefusal(setting, Quovane::QVWorkerPool::defaultThreadCount());
  // The refusal is already a string of its own, as unsetenv may invalidate setting.
  if (*setting == '\0' || !refusal.empty()) unsetenv(settingName);
  return refusal;
}
