/*
 * Hands out stages by path: a map holds a reference to each registered stage, and a successful
 * open gives the caller a further one. One mutex guards both the map and the count of opens, in
 * each function that touches them.
 */
#include "SyntheticStages.h"

#include <map>
#include <mutex>

#include "MrSidStageOpener.h"

namespace SidTest {

namespace {

std::mutex registryMutex;
std::map<std::u16string, Quovane::QVIRef<Quovane::QVIImageStage>> registry;
int opens = 0;

}  // namespace

void registerStage(const std::u16string &path, Quovane::QVIImageStage *stage) {
  const std::lock_guard<std::mutex> hold(registryMutex);
  registry[path].set(stage);
}

void forgetStages() {
  const std::lock_guard<std::mutex> hold(registryMutex);
  registry.clear();
}

int stageOpens() {
  const std::lock_guard<std::mutex> hold(registryMutex);
  return opens;
}

}  // namespace SidTest

Quovane::QVStatusCode openMrSidStage(const Quovane::QVFilePath &path, Quovane::QVIRef<Quovane::QVIImageStage> &stage) {
  const std::lock_guard<std::mutex> hold(SidTest::registryMutex);
  // Counted before the lookup, so an open that fails counts as well.
  ++SidTest::opens;
  stage.reset();
  const char16_t *wide = path.getWide();
  const auto found = SidTest::registry.find(wide ? wide : u"");
  if (found == SidTest::registry.end()) return Quovane::QV_STATUS_FILE_OPEN_FAILED;
  stage = found->second;
  return Quovane::QV_STATUS_SUCCESS;
}
