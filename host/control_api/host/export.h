// What the platform library exports: the classes and functions its installed headers declare,
// each marked SCRIVET_PLATFORM_EXPORT. The library is built with every other symbol hidden, so that
// its internals and the Qt code it instantiates stay inside it.
#pragma once

#include "host/export.h"

#define SCRIVET_PLATFORM_EXPORT __attribute__((visibility("default")))
