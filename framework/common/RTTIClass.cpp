#include "tarn/RTTIClass.h"
#include <cstring>
#include <mutex>

// Records link themselves into one list; the head and its lock are built on
// first use, so records may be constructed from any static initialiser.
struct RTTIRegistry {
    static std::mutex& Lock() {
        static std::mutex lock;
        return lock;
    }
    static RTTIClass*& Head() {
        static RTTIClass* head = nullptr;
        return head;
    }
};

RTTIClass::RTTIClass(const char* className, CreateFunction createFunction, TestFunction testFunction)
    : name(className), create(createFunction), test(testFunction), next(nullptr) {
    std::lock_guard<std::mutex> guard(RTTIRegistry::Lock());
    next = RTTIRegistry::Head();
    RTTIRegistry::Head() = this;
}

RTTIClass::~RTTIClass() {
    std::lock_guard<std::mutex> guard(RTTIRegistry::Lock());
    for (RTTIClass** link = &RTTIRegistry::Head(); *link; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            break;
        }
    }
}

RTTIClass* RTTIClass::FindClass(const char* className) {
    if (!className) return nullptr;
    std::lock_guard<std::mutex> guard(RTTIRegistry::Lock());
    for (RTTIClass* record = RTTIRegistry::Head(); record; record = record->next)
        if (std::strcmp(record->name.GetText(), className) == 0) return record;
    return nullptr;
}
