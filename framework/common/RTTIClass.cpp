/*
 * Keeps the list of class records that FindClass searches, each tied to the plug-in module whose
 * load constructed it. Records link themselves in their constructor; BeginModuleLoad and
 * EndModuleLoad must bracket a load so that new records get the module's handle.
 * RemoveModuleClasses moves a module's records to the detached list, from which a later load can
 * bring them back. One mutex guards both lists and the loading flag.
 */
#include "tarn/RTTIClass.h"
#include <cstring>
#include "RTTIRegistry.h"

namespace {
// The owner of the records constructed while a module loads, until the load names the module.
int loadingModule;
void* const kLoadingModule = &loadingModule;
bool loading = false;

}  // namespace

std::mutex& RTTIRegistry::Lock() {
    static std::mutex lock;
    return lock;
}

RTTIClass*& RTTIRegistry::Head() {
    static RTTIClass* head = nullptr;
    return head;
}

RTTIClass*& RTTIRegistry::Detached() {
    static RTTIClass* detached = nullptr;
    return detached;
}

void RTTIRegistry::BeginModuleLoad() {
    // The lock is let go before the load itself, because record constructors running during it
    // take the same non-recursive mutex.
    std::lock_guard<std::mutex> guard(Lock());
    loading = true;
}

void RTTIRegistry::EndModuleLoad(void* module) {
    std::lock_guard<std::mutex> guard(Lock());
    loading = false;
    bool registered = false;
    for (RTTIClass* record = Head(); record; record = record->next) {
        if (record->module == kLoadingModule) {
            record->module = module;
            registered = true;
        }
    }
    // Nothing constructed: the module never went away, and its records are as it left them.
    if (!registered && module) MoveRecordsOf(module, Detached(), Head());
}

void RTTIRegistry::RemoveModuleClasses(void* module) {
    // A null module marks records constructed outside any load; moving those would hide the
    // program's own classes.
    if (!module) return;
    std::lock_guard<std::mutex> guard(Lock());
    MoveRecordsOf(module, Head(), Detached());
}

bool RTTIRegistry::Unlink(RTTIClass*& head, RTTIClass* record) {
    for (RTTIClass** link = &head; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            return true;
        }
    }
    return false;
}

void RTTIRegistry::MoveRecordsOf(void* module, RTTIClass*& from, RTTIClass*& to) {
    // Each record is pushed at the front, so A, B arrive as B, A, and moving them back restores A,
    // B.
    for (RTTIClass** link = &from; *link;) {
        RTTIClass* record = *link;
        if (record->module != module) {
            link = &record->next;
            continue;
        }
        *link = record->next;
        record->next = to;
        to = record;
    }
}

RTTIClass::RTTIClass(const char* className, CreateFunction createFunction, TestFunction testFunction)
    : name(className), create(createFunction), test(testFunction), next(nullptr), module(nullptr) {
    std::lock_guard<std::mutex> guard(RTTIRegistry::Lock());
    if (loading) module = kLoadingModule;
    next = RTTIRegistry::Head();
    RTTIRegistry::Head() = this;
}

RTTIClass::~RTTIClass() {
    std::lock_guard<std::mutex> guard(RTTIRegistry::Lock());
    // A record whose module was removed first is no longer in the main list, so the detached one
    // is tried next.
    if (!RTTIRegistry::Unlink(RTTIRegistry::Head(), this)) RTTIRegistry::Unlink(RTTIRegistry::Detached(), this);
}

RTTIClass* RTTIClass::FindClass(const char* className) {
    if (!className) return nullptr;
    std::lock_guard<std::mutex> guard(RTTIRegistry::Lock());
    // Records link at the head, so of two with the same name the one linked last is found.
    for (RTTIClass* record = RTTIRegistry::Head(); record; record = record->next)
        if (std::strcmp(record->name.GetText(), className) == 0) return record;
    return nullptr;
}
