/*
 * Gives the root class its type record and the last step of the FindInterface chain, and deletes
 * an object when its count runs out.
 */
#include "tarn/BaseObject.h"
#include <cstring>
#include "tarn/RTTIClass.h"

static void* CreateBaseObject(const char*) { return nullptr; }
static bool BaseObjectHasInterface(const char* name) { return name && std::strcmp(name, "BaseObject") == 0; }
static RTTIClass& BaseObjectClass() {
    static RTTIClass record("BaseObject", CreateBaseObject, BaseObjectHasInterface);
    return record;
}

RTTIClass* BaseObject::GetClass() const { return &BaseObjectClass(); }

void* BaseObject::FindInterface(const char* name) {
    if (name && std::strcmp(name, "BaseObject") == 0) return this;
    return nullptr;
}

BaseObject::~BaseObject() = default;

void BaseObject::Release() {
    // fetch_sub returns the count before the subtraction, so 1 means the last reference.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}
