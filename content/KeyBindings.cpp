#include "content/KeyBindings.h"

namespace ts::content {

const std::vector<KeyBinding>& keyBindings() {
    static const std::vector<KeyBinding> bindings = {
        {"Escape", "OnClickPause"},
        {"AC Back", "OnClickPause"},  // a phone's back key does what Esc does
        {"G", "gearbtn"},
        {"C", "OnClickCam"},
    };
    return bindings;
}

}  // namespace ts::content
