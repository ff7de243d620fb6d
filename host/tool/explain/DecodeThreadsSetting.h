// The decoding threads' setting, QV_DECODE_THREADS, which the kit inside sidcodec.so reads at its first
// decode. velim takes an empty value as no setting, and says a value the kit refuses itself, in the
// kit's words and as one of its own lines, leaving the kit the number of threads it would decode with.
#pragma once

#include <string>

// Removes an empty or refused setting from the environment; answers the refusal, empty when there is
// none.
std::string takeDecodeThreadsSetting();
