// A test resource library; the build makes one per language, naming it in TEST_LANGUAGE.
#include "win32_resources.h"
#include "TestStrings.h"

extern "C" {
const VelimResourceString velimResourceStrings[] = {
    {TestStringName, u"frame test " TEST_LANGUAGE},
    {TestStringLong, TEST_LONG_TEXT},
    {TestStringFull, TEST_FULL_TEXT},
};
const unsigned velimResourceStringCount = sizeof velimResourceStrings / sizeof velimResourceStrings[0];
}
