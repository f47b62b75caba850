/*
 * Checks the reference counting of Pointer and CTPointer. The count lives in the object, so the
 * tests read it there while pointers are copied, moved, assigned and reset. The shared destroyed
 * counter, which each test first sets to zero, tells when an object was deleted.
 */
#include <gtest/gtest.h>
#include <utility>
#include "tarn/Pointer.h"

namespace {

int destroyed = 0;

// Virtual inheritance gives Counted a single BaseObject and so a single count; without it each
// interface would carry its own.
class InterfaceA : public virtual BaseObject {};
class InterfaceB : public virtual BaseObject {};
class Counted : public InterfaceA, public InterfaceB {
public:
    ~Counted() override { ++destroyed; }
};

}  // namespace

TEST(Pointer, CountsCopiesMovesAndAssignments) {
    destroyed = 0;
    Counted* object = new Counted;
    {
        Pointer<Counted> first(object);
        EXPECT_EQ(object->GetRefCount(), 1);
        Pointer<Counted> copy(first);
        EXPECT_EQ(object->GetRefCount(), 2);
        Pointer<Counted> moved(std::move(copy));
        EXPECT_EQ(object->GetRefCount(), 2);
        EXPECT_TRUE(copy.IsNull());
        moved = moved;  // self-assignment keeps the object
        EXPECT_EQ(object->GetRefCount(), 2);
        moved = first;
        EXPECT_EQ(object->GetRefCount(), 2);
        moved.Reset();
        EXPECT_EQ(object->GetRefCount(), 1);
        Pointer<Counted> other(new Counted);
        other = first;  // the other object loses its only reference
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(object->GetRefCount(), 2);
        EXPECT_EQ(destroyed, 1);
    }
    // Leaving the block drops first and other, the last two references to object.
    EXPECT_EQ(destroyed, 2);
}

TEST(Pointer, InterfacesShareOneCount) {
    destroyed = 0;
    Counted* object = new Counted;
    Pointer<InterfaceA> a(object);
    {
        Pointer<InterfaceB> b(object);
        Pointer<BaseObject> base(a);
        EXPECT_EQ(object->GetRefCount(), 3);
    }
    EXPECT_EQ(object->GetRefCount(), 1);
    a = nullptr;
    EXPECT_EQ(destroyed, 1);
}

TEST(Pointer, ReadOnlyPointerHoldsItsOwnReference) {
    destroyed = 0;
    Pointer<Counted> owner(new Counted);
    CTPointer<Counted> reader(owner);
    // Built from the raw pointer, yet it joins the same count, as that is kept in the object.
    CTPointer<Counted> second(owner.Get());
    EXPECT_EQ(owner->GetRefCount(), 3);
    owner.Reset();
    EXPECT_EQ(destroyed, 0);
    EXPECT_TRUE(static_cast<bool>(reader));
    reader.Reset();
    second.Reset();
    EXPECT_EQ(destroyed, 1);
}

TEST(Pointer, ReleaseDeletesAtZero) {
    destroyed = 0;
    // A new object starts at zero, so two AddRef calls take two Release calls to undo.
    Counted* object = new Counted;
    object->AddRef();
    object->AddRef();
    object->Release();
    EXPECT_EQ(destroyed, 0);
    object->Release();
    EXPECT_EQ(destroyed, 1);
}
