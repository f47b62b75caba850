#include <cstring>
#include "tarn/RTTIClass.h"

static void* CreateNothing(const char*) { return nullptr; }
static bool OffersProbe(const char* name) { return name && std::strcmp(name, "Probe") == 0; }
static RTTIClass record("TarnTestPluginClass", CreateNothing, OffersProbe);
