#include "content/KeyBindings.h"

namespace ts::content {

const std::vector<KeyBinding>& keyBindings() {
    static const std::vector<KeyBinding> bindings = {
        {"Escape", "OnBackPressed"},
        {"AC Back", "OnBackPressed"},  // a phone's back key does what Esc does
        {"G", "gearbtn"},
        {"C", "OnClickCam"},
    };
    return bindings;
}

const std::vector<KeyBinding>& padBindings() {
    static const std::vector<KeyBinding> bindings = {
        {"b", "OnBackPressed"},
        {"start", "OnClickPause"},
        {"start", "OnClickResume"},
        {"y", "gearbtn"},
        {"rightshoulder", "OnClickCam"},
    };
    return bindings;
}

}  // namespace ts::content
