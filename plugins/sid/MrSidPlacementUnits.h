// Whether a MrSID image is placed in metres, read from the coordinate-system text (WKT) the kit made for
// it: a projected or local system whose own linear unit (its UNIT node) has the factor 1.
#pragma once

// False without a text, for a geographic system and for any other unit.
bool placedInMetres(const char *wkt);
