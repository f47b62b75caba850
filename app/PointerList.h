#pragma once
#include <cstdint>
#include "tarn/BaseObject.h"
#include "tarn/Pointer.h"

// A stack of counted references.
template <class T>
class PointerStack : public virtual BaseObject {
public:
    virtual void Push(Pointer<T> element) = 0;
    virtual Pointer<T> Pop() = 0;
    virtual Pointer<T> Top() = 0;
    virtual int32_t Count() = 0;
};

// An ordered array of counted references that is always exactly as long as
// the list: every append and every removal reallocates. Callers walk `items`
// and `count` directly.
template <class T>
class PointerList : public PointerStack<T> {
public:
    PointerList() : count(0), items(nullptr) {}
    PointerList(const PointerList&) = delete;
    PointerList& operator=(const PointerList&) = delete;
    ~PointerList() override;

    int32_t Add(Pointer<T> element);
    bool SetAt(int32_t index, Pointer<T> element);
    Pointer<T> RemoveAt(int32_t index);  // 0 <= index < count; not checked
    int32_t RemoveAll(Pointer<T> element);
    void Clear();

    void Push(Pointer<T> element) override;
    Pointer<T> Pop() override;
    Pointer<T> Top() override;
    int32_t Count() override { return count; }

    int32_t count;
    Pointer<T>* items;

private:
    // Every change of length: a new array of exactly n slots holding, in order, the slots that
    // `keep` takes (by index), then the old one let go. The array is had before anything moves,
    // so an allocation that fails leaves the list as it was.
    template <class Keep>
    void Resize(int32_t n, Keep keep);
    void Resize(int32_t n) {
        Resize(n, [](int32_t) { return true; });
    }
};

#include "app/PointerList.inl"
