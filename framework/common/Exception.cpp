/*
 * Holds an error text as an object that the type registry can create by name and query for its
 * interfaces.
 */
#include "tarn/Exception.h"
#include <cstring>
#include "tarn/RTTIClass.h"

static void* CreateException(const char* name) {
    Exception* e = new Exception("");
    void* answer = name ? e->FindInterface(name) : static_cast<void*>(e);
    // A name that FindInterface does not know yields nothing, and the unused object is freed here.
    if (!answer) delete e;
    return answer;
}
static bool ExceptionHasInterface(const char* name) {
    // These names must match those the FindInterface chain below answers to.
    return name && (std::strcmp(name, "Exception") == 0 || std::strcmp(name, "BaseObject") == 0);
}
static RTTIClass& ExceptionClass() {
    static RTTIClass record("Exception", CreateException, ExceptionHasInterface);
    return record;
}

Exception::Exception(const char* text) : description(text) {}
Exception::~Exception() = default;
RTTIClass* Exception::GetClass() const { return &ExceptionClass(); }
void* Exception::FindInterface(const char* name) {
    if (name && std::strcmp(name, "Exception") == 0) return this;
    return BaseObject::FindInterface(name);
}
String Exception::GetDescription() const { return description; }
