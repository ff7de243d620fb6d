// `velim info`: what the codec that recognises FILE says of it and of each of its frames, as JSON.
#pragma once

#include "CommandLine.h"

int runInfo(const CommandLine &line);
