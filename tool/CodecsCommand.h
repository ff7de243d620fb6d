// `velim codecs`: every plug-in of the folder and the codec it makes, as JSON.
#pragma once

#include "CommandLine.h"

int runCodecs(const CommandLine &line);
