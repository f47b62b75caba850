#pragma once
#include <mutex>
#include "tarn/RTTIClass.h"

// The class registry behind RTTIClass. Records link themselves into one list; the head and its
// lock are built on first use, so records may be constructed from any static initialiser.
//
// The records a plug-in module constructs while it loads belong to that module, and unloading
// it takes them out of the registry, whether or not the loader really unmaps it (glibc keeps a
// module with unique symbols mapped, and its static destructors unrun, after dlclose). A module
// that stayed mapped constructs nothing when it is loaded again: its own records come back.
struct RTTIRegistry {
    static std::mutex& Lock();
    static RTTIClass*& Head();
    // Records taken out with their module but not destroyed, since it stayed mapped.
    static RTTIClass*& Detached();

    // Around the platform's load of a module (nullptr when it failed to load).
    static void BeginModuleLoad();
    static void EndModuleLoad(void* module);
    // Before the platform's unload of a module.
    static void RemoveModuleClasses(void* module);

private:
    // With the lock held: takes record out of the list at head (false when it is not there), or
    // moves every record of module from one list to the other.
    static bool Unlink(RTTIClass*& head, RTTIClass* record);
    static void MoveRecordsOf(void* module, RTTIClass*& from, RTTIClass*& to);
    friend class RTTIClass;
};
