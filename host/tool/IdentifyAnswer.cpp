/*
 * Turns a codec's numeric identify answer into words, using a table keyed by plug-in file and
 * number, and singles out the FAST answers that concern band files.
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
    {"fastcodec.so", 1, "the header is valid but no band file has the expected size"},
    {"fastcodec.so", 3, "the header is valid but some band files have another size"},
};

const char fastPlugin[] = "fastcodec.so";

}  // namespace

std::string identifyAnswerMeaning(const std::string &pluginFile, int answer) {
  // Without a matching row the result is empty: sidcodec.so with 3 finds nothing, while 2 matches
  // the row for every codec.
  for (const Meaning &meaning : meanings)
    if (meaning.answer == answer && (!meaning.plugin || pluginFile == meaning.plugin)) return meaning.text;
  return std::string();
}

bool isFastBandAnswer(const std::string &pluginFile, int answer) {
  return pluginFile == fastPlugin && (answer == 1 || answer == 3);
}
