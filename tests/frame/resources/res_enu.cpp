// Test resource library "enu".
#include "ResourceTable.h"
#include "TestStrings.h"

extern "C" {
// The first text ends in this library's abbreviation, which lets a test tell which library
// answered.
const VelimResourceString velimResourceStrings[] = {
    {TestStringName, u"frame test enu"},
    {TestStringLong, TEST_LONG_TEXT},
    {TestStringFull, TEST_FULL_TEXT},
};
const unsigned velimResourceStringCount = sizeof velimResourceStrings / sizeof velimResourceStrings[0];
}
