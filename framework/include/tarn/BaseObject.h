#pragma once
#include <atomic>

class RTTIClass;

// Root of everything that carries run-time class information.
class RTTI {
public:
    virtual ~RTTI() = default;
};

// A reference-counted object. Interfaces derive from it virtually, so one
// object has exactly one count however many interfaces it offers.
//
// FindInterface returns a pointer to the named interface *as that interface
// type*, erased to void*; the caller casts it back to exactly that type.
class BaseObject : public RTTI {
public:
    BaseObject() : refCount(0) {}
    BaseObject(const BaseObject&) : refCount(0) {}
    BaseObject& operator=(const BaseObject&) { return *this; }

    virtual RTTIClass* GetClass() const;
    virtual void* FindInterface(const char* name);
    virtual ~BaseObject();

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference and deletes the object when none is left.
    void Release();
    int GetRefCount() const { return refCount.load(std::memory_order_relaxed); }

private:
    std::atomic<int> refCount;
};
