#include <cstring>
#include <mutex>
#include "Backend.h"
#include "tarn/Tarn.h"

namespace {

// Blobs linked into the executable register from static initialisers, in any
// order: a fixed table of plain data is ready before any of them runs.
constexpr int kMaxResources = 32;

struct Resource {
    const char* name;
    const char* type;
    const void* data;
    size_t size;
};

Resource table[kMaxResources];
int resourceCount = 0;

std::mutex& TableLock() {
    static std::mutex lock;
    return lock;
}

// Resource names and types are matched as Windows does: without regard to ASCII case.
bool SameName(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? static_cast<char>(*a - 'a' + 'A') : *a;
        char y = (*b >= 'a' && *b <= 'z') ? static_cast<char>(*b - 'a' + 'A') : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

}  // namespace

void Tarn::AddResource(const char* name, const char* type, const void* data, size_t size) {
    if (!name || !type) return;
    {
        std::lock_guard<std::mutex> guard(TableLock());
        for (int i = 0; i < resourceCount; ++i) {
            if (SameName(table[i].name, name) && SameName(table[i].type, type)) {
                table[i].data = data;
                table[i].size = size;
                return;
            }
        }
        if (resourceCount < kMaxResources) {
            table[resourceCount++] = Resource{name, type, data, size};
            return;
        }
    }
    GetDebugger()->PrintError("Resource table full: %s/%s not added\n", type, name);
}

bool Tarn::FindResource(void* module, const char* name, const char* type, const void** data, size_t* size) {
    if (!name || !type || !data || !size) return false;
    {
        std::lock_guard<std::mutex> guard(TableLock());
        for (int i = 0; i < resourceCount; ++i) {
            if (SameName(table[i].name, name) && SameName(table[i].type, type)) {
                *data = table[i].data;
                *size = table[i].size;
                return true;
            }
        }
    }
    return TarnBackend::FindModuleResource(module, name, type, data, size);
}
