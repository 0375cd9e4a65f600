/*
 * Builds an Android ACTION_SEND intent by class and method name through the bridge, wraps it in a
 * chooser and starts that from the current activity. The intent is filled in completely before
 * createChooser takes it.
 */
#include "frontend/ShareAppLink.h"

#include "platform/AndroidBridge.h"

void ShareAppLink::shareText() {
    namespace jb = ts::AndroidBridge;
    jb::Handle intentClass = jb::findClass("android.content.Intent");
    jb::Handle intent = jb::newObject(intentClass);
    jb::call(intent, "setAction", {jb::getStaticString(intentClass, "ACTION_SEND")});
    // Android matches this type against what each app accepts to decide which ones to offer.
    jb::call(intent, "setType", {std::string("text/plain")});
    jb::call(intent, "putExtra", {jb::getStaticString(intentClass, "EXTRA_SUBJECT"), subject});
    jb::call(intent, "putExtra", {jb::getStaticString(intentClass, "EXTRA_TEXT"), body});
    jb::Handle playerClass = jb::findClass(jb::kPlayerClass);
    jb::Handle activity = jb::getStaticObject(playerClass, jb::kCurrentActivityField);
    jb::Handle chooser = jb::callStaticObject(intentClass, "createChooser", {intent, std::string("Share Via")});
    jb::call(activity, "startActivity", {chooser});
}
