// A backend with no platform behind it: the readers under fuzzing need only
// the framework's files and log, never a window, a device or a module.
#include <algorithm>
#include <cstring>
#include <memory>
#include "Backend.h"
#include "FuzzSupport.h"

namespace {

// The one settings file there is: the input under test, served as a regular file.
const unsigned char* servedBytes = nullptr;
size_t servedSize = 0;

class ServedFile : public TarnBackend::OpenedFile {
public:
    bool Regular(unsigned long long& size) override {
        size = servedSize;
        return true;
    }
    long Read(char* buffer, size_t size) override {
        const size_t count = std::min(size, servedSize - offset);
        if (count > 0) std::memcpy(buffer, servedBytes + offset, count);
        offset += count;
        return static_cast<long>(count);
    }

private:
    size_t offset = 0;
};

}  // namespace

void fuzz::ServeSettingsFile(const void* data, size_t size) {
    servedBytes = static_cast<const unsigned char*>(data);
    servedSize = size;
}

namespace TarnBackend {
WindowBase* DefaultWindow() { return nullptr; }
InputBase* DefaultInput() { return nullptr; }
System* DefaultSystem() { return nullptr; }
WaveOutDriver* DefaultWaveOut() { return nullptr; }
const char* ModuleSuffix() { return ".so"; }
bool ModuleExists(const char*) { return false; }
void* OpenModule(const char*, std::string&) { return nullptr; }
void CloseModule(void*) {}
bool FindModuleResource(void*, const char*, const char*, const void**, size_t*) { return false; }
std::unique_ptr<OpenedFile> OpenWithoutWaiting(const char*, std::string& reason) {
    if (servedBytes == nullptr) {
        reason = "no files outside the input";
        return nullptr;
    }
    return std::make_unique<ServedFile>();
}
// Nothing the fuzzed readers say reaches a file.
bool AppendWithoutWaiting(const char*, const char*) { return false; }
std::unique_ptr<LoopClock> StartLoopClock() { return nullptr; }
void ReleaseDevices() {}
}  // namespace TarnBackend
