/*
 * Checks that RTTIClass records are found by name while they exist and not afterwards, and that a
 * framework object leads to its own record. The first test examines results that a probe gathered
 * during static construction, so it depends on objects built before it runs. The records made here
 * get a factory that returns null, as none of them is asked for an instance.
 */
#include <gtest/gtest.h>
#include <cstring>
#include "tarn/Exception.h"
#include "tarn/RTTIClass.h"

namespace {

void* CreateNothing(const char*) { return nullptr; }
bool OffersEarly(const char* name) { return name && std::strcmp(name, "Early") == 0; }

// Built by static construction, and looked up while static construction is still going on.
RTTIClass earlyRecord("EarlyRecord", CreateNothing, OffersEarly);
// Must stay below earlyRecord: static objects of one file are constructed in order of definition,
// and this constructor looks that record up.
struct StaticProbe {
    RTTIClass* found;
    RTTIClass* foundInside;
    StaticProbe() {
        found = RTTIClass::FindClass("EarlyRecord");
        // A local static is constructed when control reaches it, so the lookup has to follow.
        static RTTIClass inner("RecordFromAnInitialiser", CreateNothing, nullptr);
        foundInside = RTTIClass::FindClass("RecordFromAnInitialiser");
    }
} staticProbe;

}  // namespace

TEST(Registry, RecordsWorkDuringStaticConstructionAndAfter) {
    EXPECT_EQ(staticProbe.found, &earlyRecord);
    EXPECT_NE(staticProbe.foundInside, nullptr);
    EXPECT_EQ(RTTIClass::FindClass("EarlyRecord"), &earlyRecord);
    EXPECT_TRUE(earlyRecord.HasInterface("Early"));
    EXPECT_FALSE(earlyRecord.HasInterface("Late"));
    EXPECT_EQ(RTTIClass::FindClass("earlyrecord"), nullptr);  // names are exact
    EXPECT_EQ(RTTIClass::FindClass(nullptr), nullptr);
}

TEST(Registry, DestroyedRecordIsGoneAndOthersStay) {
    {
        RTTIClass first("ShortLivedA", CreateNothing, nullptr);
        RTTIClass second("ShortLivedB", CreateNothing, nullptr);
        ASSERT_EQ(RTTIClass::FindClass("ShortLivedA"), &first);
        ASSERT_EQ(RTTIClass::FindClass("ShortLivedB"), &second);
    }
    EXPECT_EQ(RTTIClass::FindClass("ShortLivedA"), nullptr);
    EXPECT_EQ(RTTIClass::FindClass("ShortLivedB"), nullptr);
    EXPECT_EQ(RTTIClass::FindClass("EarlyRecord"), &earlyRecord);
}

TEST(Registry, FrameworkClassesAnswerThroughTheirRecords) {
    Exception exception("broken");
    RTTIClass* record = exception.GetClass();
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetName().GetText(), "Exception");
    EXPECT_EQ(RTTIClass::FindClass("Exception"), record);
    EXPECT_TRUE(record->HasInterface("BaseObject"));
    EXPECT_EQ(exception.FindInterface("Exception"), static_cast<void*>(&exception));
    EXPECT_EQ(exception.FindInterface("Debugger"), nullptr);
    EXPECT_STREQ(exception.GetDescription().GetText(), "broken");

    void* made = record->CreateInstance("Exception");
    ASSERT_NE(made, nullptr);
    // CreateInstance returns an untyped pointer, so the cast must name the class really made for
    // delete to be valid.
    delete static_cast<Exception*>(made);
    // Even Exception's record answers another class's name with null.
    EXPECT_EQ(record->CreateInstance("Debugger"), nullptr);
}
