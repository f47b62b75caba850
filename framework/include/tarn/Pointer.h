/*
 * Keeps BaseObject-derived objects alive by counting: a non-null Pointer accounts for one AddRef
 * and gives it back through Release when destroyed or reassigned. Copies add a reference through
 * Acquire or Assign; moves take over the source's and leave it null. CTPointer wraps a Pointer and
 * narrows access to const.
 */
#pragma once
#include <cstddef>
#include <type_traits>
#include <utility>
#include "tarn/BaseObject.h"

// Holds one counted reference to a BaseObject-derived T. Passed by value, the
// callee owns its own reference.
template <class T>
class Pointer {
public:
    Pointer() : object(nullptr) {}
    Pointer(std::nullptr_t) : object(nullptr) {}
    // A new object's count is 0 and becomes 1 here, so the last Pointer to go deletes it.
    Pointer(T* p) : object(p) { Acquire(); }
    Pointer(const Pointer& other) : object(other.object) { Acquire(); }
    Pointer(Pointer&& other) noexcept : object(other.object) { other.object = nullptr; }
    template <class U>
    Pointer(const Pointer<U>& other) : object(other.Get()) {
        Acquire();
    }
    ~Pointer() { Drop(); }

    Pointer& operator=(const Pointer& other) {
        Assign(other.object);
        return *this;
    }
    Pointer& operator=(Pointer&& other) noexcept {
        // Without this test, moving onto itself would null the pointer and release the reference
        // it held.
        if (this != &other) {
            T* old = object;
            object = other.object;
            other.object = nullptr;
            DropObject(old);
        }
        return *this;
    }
    Pointer& operator=(T* p) {
        Assign(p);
        return *this;
    }
    Pointer& operator=(std::nullptr_t) {
        Assign(nullptr);
        return *this;
    }

    T* Get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }
    bool IsNull() const { return object == nullptr; }
    bool operator==(const Pointer& other) const { return object == other.object; }
    bool operator!=(const Pointer& other) const { return object != other.object; }

    // Sets the pointer to null and drops the reference it held.
    void Reset() { Assign(nullptr); }

private:
    void Acquire() {
        if (object) static_cast<BaseObject*>(object)->AddRef();
    }
    void Drop() {
        DropObject(object);
        object = nullptr;
    }
    static void DropObject(T* p) {
        if (p) static_cast<BaseObject*>(const_cast<std::remove_const_t<T>*>(p))->Release();
    }
    void Assign(T* p) {
        // Counted up before the old reference goes: reassigning the object already held, at count
        // 1, runs 1, 2, 1; the other order would reach 0 and delete it.
        if (p) static_cast<BaseObject*>(const_cast<std::remove_const_t<T>*>(p))->AddRef();
        T* old = object;
        object = p;
        // Comes last because Release may run a destructor that reaches this Pointer, which by then
        // holds the new value.
        DropObject(old);
    }

    T* object;
};

// A counted reference that gives read-only access to its object.
template <class T>
class CTPointer {
public:
    CTPointer() = default;
    // The cast is needed for counting, as AddRef and Release are non-const.
    CTPointer(const T* p) : ref(const_cast<T*>(p)) {}
    CTPointer(const Pointer<T>& p) : ref(p) {}
    const T* Get() const { return ref.Get(); }
    const T* operator->() const { return ref.Get(); }
    const T& operator*() const { return *ref.Get(); }
    explicit operator bool() const { return static_cast<bool>(ref); }
    void Reset() { ref.Reset(); }

private:
    Pointer<T> ref;
};
