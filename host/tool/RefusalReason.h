// Why a codec refuses a file where the host interface says only that it does: an identify answer, or a
// frame that gives no rows. The tool reads the reason from the file itself, for the codecs whose files
// it knows.
#pragma once

#include <string>

// Empty when the tool knows no more than the answer's meaning.
std::string identifyAnswerReason(const std::string &pluginFile, int answer, const std::string &path);
// Empty when the file does not say.
std::string noRowsReason(const std::string &pluginFile, const std::string &path);
