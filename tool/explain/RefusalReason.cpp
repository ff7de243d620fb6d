/*
 * Chooses the explanation that fits a plug-in and the way it failed. The public functions make
 * their choice inside KitMemory::guarded, so a kit exception about memory leaves as std::bad_alloc
 * and any other kit exception ends as an empty reason. A plug-in other than the three named here
 * also gets an empty string.
 */
#include "RefusalReason.h"

#include "DoqExplanation.h"
#include "FastExplanation.h"
#include "KitMemory.h"
#include "MrSidExplanation.h"

namespace {

const char sidPlugin[] = "sidcodec.so";
const char fastPlugin[] = "fastcodec.so";
const char doqPlugin[] = "doqcodec.so";
const int notThisFormat = 2;
// Answer 1 has two names because its meaning depends on the plug-in that gives it.
const int samplesNotDelivered = 1;
const int noBandFileRead = 1, someBandFilesUnread = 3;

std::string answerReason(const std::string &pluginFile, int answer, const std::string &path) {
  // Answers 1 and 3 are tested together with the plug-in, since they mean something only for
  // certain codecs. What is left is answer 2, which all codecs share, so below only the plug-in
  // decides; answer 1 from doqcodec.so gives an empty string.
  if (pluginFile == sidPlugin && answer == samplesNotDelivered) return mrsidSamplesReason(path);
  if (pluginFile == fastPlugin && (answer == noBandFileRead || answer == someBandFilesUnread))
    return fastBandFilesReason(path);
  if (answer != notThisFormat) return std::string();
  if (pluginFile == sidPlugin) return mrsidNotTakenReason(path);
  if (pluginFile == fastPlugin) return fastNotTakenReason(path);
  if (pluginFile == doqPlugin) return doqNotTakenReason(path);
  return std::string();
}

}  // namespace

std::string identifyAnswerReason(const std::string &pluginFile, int answer, const std::string &path) {
  return KitMemory::guarded(std::string(), [&] { return answerReason(pluginFile, answer, path); });
}

std::string noRowsReason(const std::string &pluginFile, const std::string &path) {
  // There is no branch for fastcodec.so, so a FAST frame without rows gets no reason from here.
  return KitMemory::guarded(std::string(), [&]() -> std::string {
    if (pluginFile == doqPlugin) return doqNoRowsReason(path);
    if (pluginFile == sidPlugin) return mrsidNoRowsReason(path);
    return std::string();
  });
}

std::string rowsUnreadReason(const std::string &pluginFile, const std::string &path) {
  return KitMemory::guarded(std::string(), [&]() -> std::string {
    if (pluginFile == doqPlugin) return doqRowsCutReason(path);
    if (pluginFile == sidPlugin) return mrsidRowsCutReason(path);
    return std::string();
  });
}
