/*
 * Presents a named resource as a file in memory: Open splits the designation, looks the parts up
 * with Tarn::FindResource in the module given to SetModule, and passes the bytes found to SetView.
 */
#include <cstring>
#include <string>
#include "tarn/Files.h"
#include "tarn/Tarn.h"

ResourceFile::ResourceFile() : module(nullptr) {}

void ResourceFile::SetModule(void* moduleHandle) { module = moduleHandle; }

bool ResourceFile::Open(const String& designation, const String&) {
    Close();
    // "NAME\nTYPE": the resource name, one line feed, the resource type.
    const std::string text = designation.GetText();
    const size_t split = text.find('\n');
    if (split == std::string::npos) return false;
    const std::string name = text.substr(0, split);
    const std::string type = text.substr(split + 1);
    const void* data = nullptr;
    size_t size = 0;
    if (!Tarn::FindResource(module, name.c_str(), type.c_str(), &data, &size)) return false;
    // Null data is accepted only with size 0, as an empty resource.
    if (!data && size > 0) return false;
    SetView(static_cast<const unsigned char*>(data), size);
    return true;
}

void* ResourceFile::FindInterface(const char* name) {
    if (name && std::strcmp(name, "ResourceFile") == 0) return this;
    return MemoryFile::FindInterface(name);
}
