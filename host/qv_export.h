// Marks what libcorvo exports; everything else in the library stays hidden.
#pragma once

#define QV_EXPORT __attribute__((visibility("default")))
