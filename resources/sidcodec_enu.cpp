// English display strings of sidcodec.
#include "win32_resources.h"

extern "C" {
// These numbers must stay equal to the MrSidString values, which the plug-in passes to
// loadResourceString.
const VelimResourceString velimResourceStrings[] = {
    {9100, u"MrSID"},
    {9101, u"MrSID wavelet-compressed image (generation 2 and 3)"},
    {9102, u"Read only; 8-bit grey, 16-bit grey and 8-bit RGB images"},
    {9103, u"*.sid"},
    {9104, u"MrSID Georeferencing"},
    {9105, u"Placement of the image as recorded in the MrSID file"},
    {9106, u"Sample Format"},
    {9107, u"Format of the image's 16-bit samples"},
};
// Derived from the array, here 8, so it follows when entries are added.
const unsigned velimResourceStringCount = sizeof velimResourceStrings / sizeof velimResourceStrings[0];
}
