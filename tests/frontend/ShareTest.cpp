// The share button's bridge calls.
#include "FrontendFixture.h"
#include "frontend/ShareAppLink.h"

namespace {

using ts::services::AndroidBridgeStandIn;

// Checks sharing by reading back what AndroidBridgeStandIn recorded. shareText has to build an
// intent, fill in its action, type and two texts, fetch the activity and then start the chooser.
// The first test compares that entire call list; the second goes through the menu's button and
// looks at the shared texts.
struct Share : FrontendFixture {};

TEST_F(Share, BuildsASendIntentAndStartsTheChooserInOrder) {
    auto& o = ts::createObject("ShareAppLink");
    auto& share = o.add<ShareAppLink>();
    std::vector<std::string> seen;
    // The sink holds a reference to seen, which lives until the end of the test, so the later
    // share may still write to it.
    AndroidBridgeStandIn::setShareSink([&](const ts::services::SharedText& s) { seen.push_back(s.subject + "|" + s.text); });
    share.shareText();
    std::vector<std::string> calls;
    for (auto& c : AndroidBridgeStandIn::calls()) calls.push_back(c.text());
    // The number after # counts classes and objects together in the order they were obtained:
    // intent class, intent 2, player class, activity 4, chooser 5. One extra or missing lookup
    // shifts the later numbers and fails the comparison.
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "findClass android.content.Intent -> android.content.Intent",
                         "new android.content.Intent() -> android.content.Intent#2",
                         "getStatic android.content.Intent.ACTION_SEND -> android.intent.action.SEND",
                         "call android.content.Intent#2.setAction(\"android.intent.action.SEND\")",
                         "call android.content.Intent#2.setType(\"text/plain\")",
                         "getStatic android.content.Intent.EXTRA_SUBJECT -> android.intent.extra.SUBJECT",
                         "call android.content.Intent#2.putExtra(\"android.intent.extra.SUBJECT\", \"eg. subject\")",
                         "getStatic android.content.Intent.EXTRA_TEXT -> android.intent.extra.TEXT",
                         "call android.content.Intent#2.putExtra(\"android.intent.extra.TEXT\", \"eg. body text\")",
                         "findClass org.tightspot.engine.GamePlayer -> org.tightspot.engine.GamePlayer",
                         "getStatic org.tightspot.engine.GamePlayer.currentActivity -> android.app.Activity#4",
                         "callStatic android.content.Intent.createChooser(\"android.content.Intent#2\", \"Share Via\") "
                         "-> android.content.Intent#5",
                         "call android.app.Activity#4.startActivity(\"android.content.Intent#5\")",
                     }));
    EXPECT_EQ(seen, (std::vector<std::string>{"eg. subject|eg. body text"}));

    // A second press opens the chooser again with the same texts.
    share.subject = "Tight Spot";
    // Changing the field between presses shows that the texts are read at each press; the body,
    // left alone, stays.
    share.shareText();
    ASSERT_EQ(AndroidBridgeStandIn::shared().size(), 2u);
    EXPECT_EQ(AndroidBridgeStandIn::shared()[1].subject, "Tight Spot");
    EXPECT_EQ(AndroidBridgeStandIn::shared()[1].text, "eg. body text");
}

TEST_F(Share, MenuShareButtonSharesTheConfiguredTexts) {
    rt.loadSceneNow(ts::content::kMenuScene);
    frames(1);
    ASSERT_TRUE(press("shareText"));
    ASSERT_EQ(AndroidBridgeStandIn::shared().size(), 1u);
    auto* share = ts::findComponent<ShareAppLink>();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(AndroidBridgeStandIn::shared()[0].subject, share->subject);
    EXPECT_EQ(AndroidBridgeStandIn::shared()[0].text, share->body);
    EXPECT_NE(share->subject, "eg. subject");  // the configuration's text
}

}  // namespace
