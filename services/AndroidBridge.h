#pragma once
// The desktop stand-in for the Android bridge: it records every call in order and
// plays the share intent's part, handing a started chooser's subject and text to
// the desktop clipboard when a window system is up.
#include <functional>
#include <string>
#include <vector>

#include "platform/AndroidBridge.h"

namespace ts::services {

struct BridgeCall {
    std::string op;      // findClass, getStatic, new, call, callStatic
    std::string target;  // class name, or the object as "ClassName#id"
    std::string member;  // field or method name (empty for findClass and new)
    std::vector<std::string> args;  // strings as given, objects as "ClassName#id"
    std::string result;  // returned object or string, empty when none
    std::string text() const;
};

struct SharedText {
    std::string subject, text;
};

class AndroidBridgeStandIn {
public:
    static const std::vector<BridgeCall>& calls();
    // Subject and text of every chooser started, in order.
    static const std::vector<SharedText>& shared();
    // Forgets calls, objects and shares (a new run in the same process).
    static void reset();
    // Where shared texts go on the desktop: nowhere until a window run puts them on the
    // clipboard.
    static void setShareSink(std::function<void(const SharedText&)> sink);
};

}  // namespace ts::services
