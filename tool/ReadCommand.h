// `velim read`: the rows of one frame written as a PNM file.
#pragma once

#include "CommandLine.h"

int runRead(const CommandLine &line);
