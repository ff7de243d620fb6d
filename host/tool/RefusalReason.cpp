/*
 * Picks, by the plug-in's file name, the function that reads from the file why a codec refused it.
 * An empty string means there is nothing to add.
 */
#include "RefusalReason.h"

#include "DoqHeaderRecords.h"
#include "FastFolderLimit.h"
#include "MrSidFile.h"

namespace {

const char sidPlugin[] = "sidcodec.so";
const char fastPlugin[] = "fastcodec.so";
const char doqPlugin[] = "doqcodec.so";
const int notThisFormat = 2;
const int samplesNotDelivered = 1;

}  // namespace

std::string identifyAnswerReason(const std::string &pluginFile, int answer, const std::string &path) {
  if (pluginFile == sidPlugin && answer == samplesNotDelivered) return mrsidSamplesReason(path);
  // Past this point only answer 2 is explained; answer 1 has a reason for sidcodec.so alone,
  // handled above.
  if (answer != notThisFormat) return std::string();
  if (pluginFile == sidPlugin) return mrsidNotRecognisedReason(path);
  if (pluginFile == fastPlugin) return fastFolderTooLong(path);
  return std::string();
}

std::string noRowsReason(const std::string &pluginFile, const std::string &path) {
  if (pluginFile == doqPlugin) return doqNoRowsReason(path);
  if (pluginFile == sidPlugin) return mrsidNoRowsReason(path);
  return std::string();
}
