/*
 * Switches a mirror view on while a tagged object stays in the trigger and off when one leaves.
 * Both handlers test the same three tags and hand the state to showView, which picks the view by
 * this object's name.
 */
#include "props/mirrorcolcheck.h"

#include "platform/Log.h"

void mirrorcolcheck::triggerStay(ts::SceneObject& other) {
    if (other.hasTag("fail")) {
        ts::Log::info("hit");
        showView(true);
    } else if (other.hasTag("EndPoint")) {
        ts::Log::info("hit end point");
        showView(true);
    } else if (other.hasTag("pole")) {
        ts::Log::info("hit");
        showView(true);
    }
}

// With two obstacles inside, the exit of one hides the view until the next triggerStay for the
// other.
void mirrorcolcheck::triggerExit(ts::SceneObject& other) {
    if (other.hasTag("fail") || other.hasTag("EndPoint") || other.hasTag("pole")) {
        ts::Log::info("hit");
        showView(false);
    }
}

void mirrorcolcheck::showView(bool on) {
    ts::SceneObject* view = nullptr;
    const std::string& name = object().name();
    if (name == "frontcol") view = mirrorFront;
    else if (name == "backcol") view = mirrorBack;
    else return;
    // Only the message depends on this: whichever of the two objects is set still switches below.
    if ((!view || !mirrorimage) && !reported_) {
        reported_ = true;
        ts::Log::error("mirror sensor " + object().path() + " has no " + (view ? "mirrorimage" : name == "frontcol" ? "mirrorFront" : "mirrorBack"));
    }
    if (view) view->setActive(on);
    if (mirrorimage) mirrorimage->setActive(on);
}
