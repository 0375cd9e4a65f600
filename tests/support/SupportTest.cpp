// The shared test support: what a helper that quietly did less would let through.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "platform/SceneObject.h"
#include "tests/support/FailingSaves.h"
#include "tests/support/RunWide.h"
#include "tests/support/SceneObjects.h"
#include "tests/support/TempDir.h"

namespace {

using ts::test::TempDir;

TEST(Support, TempDirsAreTheTestsOwnAndGoWithEverythingInThem) {
    // Declared outside the inner scope, so the path can still be checked once both destructors
    // have run.
    std::filesystem::path kept;
    {
        TempDir a, b("second");
        EXPECT_NE(a.path(), b.path());
        EXPECT_NE(a.path().filename().string().find("Support.TempDirsAreTheTestsOwn"), std::string::npos);
        EXPECT_NE(b.path().filename().string().find("second"), std::string::npos);
        std::filesystem::create_directories(a / "deep" / "er");
        // The stream is a temporary, closed at the end of this statement, so no handle is open
        // when the folder is removed.
        std::ofstream(a / "deep" / "er" / "file") << "x";
        kept = a.path();
        ASSERT_TRUE(std::filesystem::is_directory(kept));
    }
    EXPECT_FALSE(std::filesystem::exists(kept));
}

TEST(Support, PathsNameOneObjectOrFail) {
    ts::Runtime rt;
    auto& panel = ts::createObject("Panel");
    auto& text = ts::createObject("Text", &panel);
    // A second Text makes the short path match both Panel/Text and Other/Text, while Panel/Text
    // still names one object.
    ts::createObject("Text", &ts::createObject("Other"));
    ts::createObject("Contents");  // ends in "ents", but not at a '/'
    EXPECT_EQ(ts::test::findByPath("Panel/Text"), &text);
    EXPECT_EQ(ts::test::findByPath("Panel"), &panel);
    EXPECT_EQ(ts::test::findByPath("ents"), nullptr);
    // The text matches the end of Panel/Text, but the character before it is P, not a slash.
    EXPECT_EQ(ts::test::findByPath("anel/Text"), nullptr);
    panel.setActive(false);
    EXPECT_EQ(ts::test::findByPath("Panel/Text"), &text);  // inactive objects count
    EXPECT_NONFATAL_FAILURE(ts::test::findByPath("Text"), "names 2 objects");
    // objectAt both records a failure and throws: the inner macro takes the exception, the outer
    // one the failure.
    EXPECT_NONFATAL_FAILURE(EXPECT_THROW(ts::test::objectAt("Nothing"), std::runtime_error), "no object at");
    // The run-wide reset refuses to run under a live runtime's objects.
    EXPECT_THROW(ts::test::resetRunWide(), std::logic_error);
}

TEST(Support, FailingSavesRefuseTheirKeysUntilAllowed) {
    TempDir dir;
    const auto file = dir / "prefs.sqlite";
    ts::PreferenceStore store(file);
    store.setInt("Before", 1);
    {
        // The refusals last as long as this object, which is why After is stored once the scope
        // closes.
        ts::test::FailingSaves saves(file);
        saves.refuse("it's");  // quoted into the trigger, not spliced
        store.setInt("it's", 2);
        store.setInt("Other", 3);
        saves.refuseAll();
        store.setInt("Last", 4);
    }
    store.setInt("After", 5);
    ts::PreferenceStore reopened(file);
    // A second store on the same file shows what was really written: it's and Last were refused,
    // Other went in before refuseAll.
    EXPECT_EQ(reopened.values(), (std::map<std::string, ts::PrefValue, std::less<>>{{"Before", 1}, {"Other", 3}, {"After", 5}}));
}

}  // namespace
