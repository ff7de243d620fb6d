// Test resource library "fra".
#include "ResourceTable.h"
#include "TestStrings.h"

extern "C" {
const VelimResourceString velimResourceStrings[] = {
    {TestStringName, u"frame test fra"},
    {TestStringLong, TEST_LONG_TEXT},
    {TestStringFull, TEST_FULL_TEXT},
};
// Taken from the table's size, so it is 3 here and follows when rows are added.
const unsigned velimResourceStringCount = sizeof velimResourceStrings / sizeof velimResourceStrings[0];
}
