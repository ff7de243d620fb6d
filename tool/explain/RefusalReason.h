// Why a codec refuses a file where the host interface says only that it does: an identify answer, a
// frame that gives no rows, or a row that cannot be read. Each reason is found with the codec's own
// code, for the codecs whose files velim knows. Memory that runs out while a reason is found throws
// std::bad_alloc.
#pragma once

#include <string>

// Empty when velim knows no more than the answer's meaning.
std::string identifyAnswerReason(const std::string &pluginFile, int answer, const std::string &path);
// Empty when the file does not say.
std::string noRowsReason(const std::string &pluginFile, const std::string &path);
// Why rows that the frame delivers cannot all be read; empty when the file does not say.
std::string rowsUnreadReason(const std::string &pluginFile, const std::string &path);
