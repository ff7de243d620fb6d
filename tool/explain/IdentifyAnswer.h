// What a codec's identifyFile answer means: 0 this format and 2 not for every codec; sidcodec and
// fastcodec give other answers a meaning of their own.
#pragma once

#include <string>

// Empty for an answer that has no meaning the tool knows.
std::string identifyAnswerMeaning(const std::string &pluginFile, int answer);
