#include <gtest/gtest.h>
#include <new>
#include <thread>
#include <vector>
#include "FailingAllocations.h"
#include "app/PointerList.h"

namespace {

// Counts its own destructions, so a test sees exactly when the last reference went.
class Counted : public BaseObject {
public:
    Counted(int tagValue, int* destroyedCount) : tag(tagValue), destroyed(destroyedCount) {}
    ~Counted() override { ++*destroyed; }
    int tag;
    int* destroyed;
};

class PointerListTest : public ::testing::Test {
protected:
    Counted* Make(int tag) { return new Counted(tag, &destroyed); }

    // The tags of the slots in order; -1 for a null slot.
    static std::vector<int> Tags(const PointerList<Counted>& list) {
        std::vector<int> tags;
        for (int32_t i = 0; i < list.count; ++i) tags.push_back(list.items[i] ? list.items[i]->tag : -1);
        return tags;
    }

    int destroyed = 0;
};

TEST_F(PointerListTest, AddAppendsOneSlotAtATimeAndTakesAReference) {
    PointerList<Counted> list;
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.items, nullptr);
    Counted* a = Make(1);
    EXPECT_EQ(list.Add(a), 0);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(list.Add(Make(2)), 1);
    EXPECT_EQ(list.Add(Make(3)), 2);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(destroyed, 0);
}

TEST_F(PointerListTest, DestructionReleasesEveryElement) {
    {
        PointerList<Counted> list;
        list.Add(Make(1));
        list.Add(Make(2));
    }
    EXPECT_EQ(destroyed, 2);
}

TEST_F(PointerListTest, RemoveAtShiftsLaterSlotsAndHandsTheElementBack) {
    PointerList<Counted> list;
    for (int tag = 1; tag <= 3; ++tag) list.Add(Make(tag));
    {
        Pointer<Counted> removed = list.RemoveAt(0);
        ASSERT_TRUE(removed);
        EXPECT_EQ(removed->tag, 1);
        EXPECT_EQ(removed->GetRefCount(), 1);  // only the caller holds it now
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Tags(list), (std::vector<int>{2, 3}));
    list.RemoveAt(1);
    EXPECT_EQ(Tags(list), (std::vector<int>{2}));
    EXPECT_EQ(destroyed, 2);  // dropped result, list alone held it
}

// Out of memory for the shorter array: the removal fails as a whole, and no entry is lost or
// held twice.
TEST_F(PointerListTest, ARemovalWhoseArrayCannotBeHadLeavesTheListAsItWas) {
    PointerList<Counted> list;
    for (int tag = 1; tag <= 3; ++tag) list.Add(Make(tag));
    Pointer<Counted> second = list.items[1];
    const std::thread::id noThread;
    FailingAllocations::FailNextOffThread(1, noThread);
    EXPECT_THROW(list.RemoveAt(0), std::bad_alloc);
    FailingAllocations::FailNextOffThread(1, noThread);
    EXPECT_THROW(list.RemoveAll(second), std::bad_alloc);
    FailingAllocations::FailNextOffThread(0, noThread);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(second->GetRefCount(), 2);  // the list's slot and ours
    EXPECT_EQ(destroyed, 0);
    list.RemoveAt(0);
    EXPECT_EQ(Tags(list), (std::vector<int>{2, 3}));
}

TEST_F(PointerListTest, RemovingTheOnlyElementFreesTheArray) {
    PointerList<Counted> list;
    list.Add(Make(1));
    list.RemoveAt(0);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(PointerListTest, RemoveAllRemovesEverySlotOfThatObjectKeepingTheOthersInOrder) {
    PointerList<Counted> list;
    Counted* twice = Make(9);
    list.Add(Make(1));
    list.Add(twice);
    list.Add(Make(2));
    list.Add(twice);
    list.Add(Make(3));
    EXPECT_EQ(twice->GetRefCount(), 2);
    EXPECT_EQ(list.RemoveAll(twice), 2);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(destroyed, 1);  // the list alone held it
}

TEST_F(PointerListTest, RemoveAllOfAnAbsentObjectChangesNothing) {
    PointerList<Counted> list;
    list.Add(Make(1));
    list.Add(Make(2));
    Pointer<Counted>* before = list.items;
    Pointer<Counted> stranger(Make(7));
    EXPECT_EQ(list.RemoveAll(stranger), 0);
    EXPECT_EQ(list.items, before);  // not reallocated
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 2}));
}

TEST_F(PointerListTest, RemoveAllCanEmptyTheList) {
    PointerList<Counted> list;
    Counted* only = Make(1);
    list.Add(only);
    list.Add(only);
    EXPECT_EQ(list.RemoveAll(only), 2);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(destroyed, 1);
}

TEST_F(PointerListTest, SetAtOutOfRangeAndNullSlots) {
    PointerList<Counted> list;
    list.Add(Make(1));

    // A negative index changes nothing and still releases the reference it was given.
    EXPECT_FALSE(list.SetAt(-1, Make(5)));
    EXPECT_EQ(Tags(list), (std::vector<int>{1}));
    EXPECT_EQ(destroyed, 1);

    // Past the end: the array grows, the new slots in between are null.
    EXPECT_TRUE(list.SetAt(list.count + 2, Make(2)));
    EXPECT_EQ(Tags(list), (std::vector<int>{1, -1, -1, 2}));

    // Add fills the first null slot before it appends.
    EXPECT_EQ(list.Add(Make(3)), 1);
    EXPECT_EQ(list.Add(Make(4)), 2);
    EXPECT_EQ(list.Add(Make(5)), 4);
    EXPECT_EQ(Tags(list), (std::vector<int>{1, 3, 4, 2, 5}));
}

TEST_F(PointerListTest, SetAtReplacesAndReleasesThePreviousOccupant) {
    PointerList<Counted> list;
    list.Add(Make(1));
    list.Add(Make(2));
    EXPECT_TRUE(list.SetAt(0, Make(3)));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(Tags(list), (std::vector<int>{3, 2}));
    // Storing the occupant over itself keeps it alive.
    EXPECT_TRUE(list.SetAt(1, list.items[1]));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(list.items[1]->GetRefCount(), 1);
}

TEST_F(PointerListTest, NullSlotsSurviveRemovalsAndPops) {
    PointerList<Counted> list;
    list.SetAt(2, Make(1));  // null, null, 1
    list.RemoveAt(0);
    EXPECT_EQ(Tags(list), (std::vector<int>{-1, 1}));
    Pointer<Counted> none;
    EXPECT_EQ(list.RemoveAll(none), 1);  // null slots compare equal to a null reference
    EXPECT_EQ(Tags(list), (std::vector<int>{1}));
    list.SetAt(1, nullptr);
    EXPECT_TRUE(list.Pop().IsNull());
    EXPECT_EQ(Tags(list), (std::vector<int>{1}));
}

TEST_F(PointerListTest, StackOperations) {
    PointerList<Counted> list;
    PointerStack<Counted>& stack = list;
    EXPECT_TRUE(stack.Pop().IsNull());
    EXPECT_TRUE(stack.Top().IsNull());
    EXPECT_EQ(stack.Count(), 0);

    stack.Push(Make(1));
    stack.Push(Make(2));
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_EQ(stack.Top()->tag, 2);
    EXPECT_EQ(stack.Count(), 2);  // Top keeps it

    Pointer<Counted> popped = stack.Pop();
    EXPECT_EQ(popped->tag, 2);
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_EQ(destroyed, 0);
    popped.Reset();
    EXPECT_EQ(destroyed, 1);

    stack.Pop();  // result dropped at once: the list alone held it
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(list.items, nullptr);
}

TEST_F(PointerListTest, ClearReleasesEverythingAndCanBeRepeated) {
    PointerList<Counted> list;
    Pointer<Counted> kept(Make(1));
    list.Add(kept);
    list.Add(Make(2));
    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.items, nullptr);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(kept->GetRefCount(), 1);
    list.Clear();
    EXPECT_EQ(list.Add(Make(3)), 0);
}

// An element whose destruction walks the list again: the list must already be
// consistent when it lets go of its references.
class Reentrant : public BaseObject {
public:
    Reentrant(PointerList<Reentrant>* owner, std::vector<int32_t>* seen) : list(owner), seenCounts(seen) {}
    ~Reentrant() override {
        seenCounts->push_back(list->count);
        for (int32_t i = 0; i < list->count; ++i) (void)list->items[i].Get();
    }
    PointerList<Reentrant>* list;
    std::vector<int32_t>* seenCounts;
};

TEST(PointerListReentry, ElementsDestroyedDuringARemovalSeeTheNewList) {
    PointerList<Reentrant> list;
    std::vector<int32_t> seen;
    list.Add(new Reentrant(&list, &seen));
    list.Add(new Reentrant(&list, &seen));
    list.Add(new Reentrant(&list, &seen));
    list.RemoveAt(1);
    list.RemoveAll(list.items[0]);
    list.Pop();
    list.Add(new Reentrant(&list, &seen));
    list.Add(new Reentrant(&list, &seen));
    list.Clear();
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 1, 0, 0, 0}));
}

}  // namespace
