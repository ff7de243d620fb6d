// A language resource library: a shared object that exports one table of numbered UTF-16 strings,
// read by the platform layer's LoadStringW after a data-file load.
#pragma once

struct VelimResourceString {
  unsigned id;
  const char16_t *text;
};

extern "C" {
// The table, in any order; the count excludes nothing.
extern const VelimResourceString velimResourceStrings[];
extern const unsigned velimResourceStringCount;
}

#define VELIM_RESOURCE_SYMBOL_TABLE "velimResourceStrings"
#define VELIM_RESOURCE_SYMBOL_COUNT "velimResourceStringCount"
