#pragma once
#include "tarn/String.h"

// A named class record. Constructing one makes the class known to FindClass;
// destroying it removes it. Records may be built during static construction
// and by plug-ins loaded later; unloading a plug-in removes the records it built.
class RTTIClass {
public:
    // Makes a new instance and returns it as the named interface (erased to
    // void*, cast back to exactly that interface type), or nullptr. A null name
    // returns the instance as the class's primary interface.
    typedef void* (*CreateFunction)(const char* interfaceName);
    // Does an instance of the class offer the named interface?
    typedef bool (*TestFunction)(const char* interfaceName);

    RTTIClass(const char* name, CreateFunction create, TestFunction test);
    ~RTTIClass();
    RTTIClass(const RTTIClass&) = delete;
    RTTIClass& operator=(const RTTIClass&) = delete;

    const String& GetName() const { return name; }
    void* CreateInstance(const char* interfaceName) const { return create ? create(interfaceName) : nullptr; }
    bool HasInterface(const char* interfaceName) const { return test ? test(interfaceName) : false; }

    // The record registered under this exact name, or nullptr.
    static RTTIClass* FindClass(const char* name);

private:
    String name;
    CreateFunction create;
    TestFunction test;
    RTTIClass* next;  // intrusive registry list: needs no allocation during static construction
    void* module;     // the plug-in module that built the record; nullptr for the program's own
    friend struct RTTIRegistry;
};
