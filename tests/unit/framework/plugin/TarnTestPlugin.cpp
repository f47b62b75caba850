/*
 * Registers one record during static construction; a build that defines TARN_TEST_CLASS chooses
 * the name it goes by.
 */
#include <cstring>
#include "tarn/RTTIClass.h"

#ifndef TARN_TEST_CLASS
#define TARN_TEST_CLASS "TarnTestPluginClass"
#endif

static void* CreateNothing(const char*) { return nullptr; }
static bool OffersProbe(const char* name) { return name && std::strcmp(name, "Probe") == 0; }
static RTTIClass record(TARN_TEST_CLASS, CreateNothing, OffersProbe);
