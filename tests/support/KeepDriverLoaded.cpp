/*
 * Gathers the file names of the mapped modules that look like the graphics driver and reopens them
 * without closing the handles, so it has to run once the driver is already loaded.
 */
#include "KeepDriverLoaded.h"
#include <dlfcn.h>
#include <link.h>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool IsDriverModule(const char* path) {
    return std::strstr(path, "/dri/") != nullptr || std::strstr(path, "libgallium") != nullptr;
}

int CollectDriver(dl_phdr_info* info, size_t, void* data) {
    if (info->dlpi_name && IsDriverModule(info->dlpi_name))
        static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
    // Zero lets dl_iterate_phdr go on to the next module; any other value would end the walk here.
    return 0;
}

}  // namespace

void KeepDriverLoaded() {
    std::vector<std::string> drivers;
    dl_iterate_phdr(CollectDriver, &drivers);
    // NOLOAD: only what is mapped already; NODELETE: never unmapped again.
    for (const std::string& path : drivers) dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}
