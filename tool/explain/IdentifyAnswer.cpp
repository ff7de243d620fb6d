/*
 * Looks an answer up in a small table in which a row without a plug-in name holds for every codec.
 */
#include "IdentifyAnswer.h"

namespace {

struct Meaning {
  const char *plugin;  // null for every codec
  int answer;
  const char *text;
};

const Meaning meanings[] = {
    {nullptr, 0, "this format"},
    {nullptr, 2, "not this format"},
    {"sidcodec.so", 1, "a MrSID file whose samples are not delivered"},
    {"fastcodec.so", 1, "the header is valid but none of its band files can be read"},
    {"fastcodec.so", 3, "the header is valid but some of its band files cannot be read"},
};

}  // namespace

std::string identifyAnswerMeaning(const std::string &pluginFile, int answer) {
  // The first row that fits wins. The null test has to come before the comparison, because a
  // std::string cannot be compared with a null pointer. Answer 3 from sidcodec.so fits no row and
  // gives an empty string.
  for (const Meaning &meaning : meanings)
    if (meaning.answer == answer && (!meaning.plugin || pluginFile == meaning.plugin)) return meaning.text;
  return std::string();
}
