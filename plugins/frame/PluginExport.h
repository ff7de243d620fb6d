// Marks the few symbols a deliverable exports; everything else in a deliverable stays hidden.
#pragma once

#define VELIM_EXPORT __attribute__((visibility("default")))
