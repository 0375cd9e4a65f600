/*
 * Plays the few Android classes that sharing a text needs, using a table of objects addressed by
 * numbered handles. The bridge functions look handles up, create or change objects, and append
 * what was asked and answered to a call log. A typical share finds the Intent class, creates an
 * intent, fills in its action and extras, wraps it in a chooser and passes that to the activity's
 * startActivity, which stores the text and hands it to the sink. Unknown classes, members and
 * handles yield null handles or empty strings, and are logged too.
 */
#include "services/AndroidBridge.h"

#include <map>


namespace ts::services {

namespace {

constexpr std::string_view kIntent = "android.content.Intent";

struct Object {
    std::string className;
    bool isClass = false;
    std::string action, type;
    std::map<std::string, std::string> extras;
    int target = 0;  // a chooser's intent
};

struct State {
    std::vector<Object> objects;  // handle id = index + 1
    std::vector<BridgeCall> calls;
    std::vector<SharedText> shared;
    std::function<void(const SharedText&)> sink;
};

State& st() {
    static State s;
    return s;
}

Object* get(AndroidBridge::Handle h) {
    auto& s = st();
    // With three objects, ids 1 to 3 resolve, while 0 and 4 give nullptr. The pointer returned is
    // good until make() next grows the vector, which may move the objects.
    if (h.id <= 0 || h.id > int(s.objects.size())) return nullptr;
    return &s.objects[size_t(h.id - 1)];
}

std::string nameOf(AndroidBridge::Handle h) {
    Object* o = get(h);
    if (!o) return "null";
    // Classes show by name alone and instances with their id, as "android.content.Intent#2".
    return o->isClass ? o->className : o->className + "#" + std::to_string(h.id);
}

AndroidBridge::Handle make(Object o) {
    auto& s = st();
    s.objects.push_back(std::move(o));
    // The size after the push is the new object's index plus one, which is its id.
    return AndroidBridge::Handle{int(s.objects.size())};
}

std::vector<std::string> argTexts(const std::vector<AndroidBridge::Arg>& args) {
    std::vector<std::string> out;
    for (auto& a : args) {
        if (auto* str = std::get_if<std::string>(&a)) out.push_back(*str);
        else out.push_back(nameOf(std::get<AndroidBridge::Handle>(a)));
    }
    return out;
}

const std::string* argString(const std::vector<AndroidBridge::Arg>& args, size_t i) {
    return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}

AndroidBridge::Handle argHandle(const std::vector<AndroidBridge::Arg>& args, size_t i) {
    if (i >= args.size()) return {};
    auto* h = std::get_if<AndroidBridge::Handle>(&args[i]);
    // A missing argument and a string both come back as the null handle, which get() then rejects.
    return h ? *h : AndroidBridge::Handle{};
}

void record(std::string op, std::string target, std::string member, std::vector<std::string> args,
            std::string result) {
    st().calls.push_back({std::move(op), std::move(target), std::move(member), std::move(args), std::move(result)});
}

// Instance methods of the Android classes the game uses.
AndroidBridge::Handle invokeMethod(AndroidBridge::Handle h, std::string_view method,
                                   const std::vector<AndroidBridge::Arg>& args) {
    Object* o = get(h);
    // Class handles are turned away here; their static methods go through callStaticObject().
    if (!o || o->isClass) return {};
    if (o->className == kIntent) {
        if (method == "setAction") {
            if (auto* a = argString(args, 0)) o->action = *a;
            // Setters return the intent itself, as on Android, so calls can be chained.
            return h;
        }
        if (method == "setType") {
            if (auto* a = argString(args, 0)) o->type = *a;
            return h;
        }
        if (method == "putExtra") {
            auto* k = argString(args, 0);
            auto* v = argString(args, 1);
            // Stored when both are strings; a repeated key replaces the earlier value.
            if (k && v) o->extras[*k] = *v;
            return h;
        }
        return {};
    }
    if (o->className == "android.app.Activity" && method == "startActivity") {
        Object* chooser = get(argHandle(args, 0));
        if (!chooser) return {};
        // A chooser is followed to the intent it wraps, and an intent started directly stands for
        // itself. The action test below therefore sees SEND rather than the chooser's own CHOOSER.
        Object* intent = chooser->target ? get(AndroidBridge::Handle{chooser->target}) : chooser;
        if (!intent || intent->action != "android.intent.action.SEND") return {};
        // Indexing the map adds an empty entry for an extra that was not set, so a share without a
        // subject has an empty one.
        SharedText shared{intent->extras["android.intent.extra.SUBJECT"], intent->extras["android.intent.extra.TEXT"]};
        st().shared.push_back(shared);
        if (st().sink) st().sink(shared);
    }
    // Also reached after a successful startActivity, which has no object to return.
    return {};
}

}  // namespace

std::string BridgeCall::text() const {
    std::string s = op + " " + target;
    if (!member.empty()) s += "." + member;
    // Lookups have no argument list. Others read like: call
    // android.content.Intent#2.setType("text/plain").
    if (op != "findClass" && op != "getStatic") {
        s += "(";
        for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + ("\"" + args[i] + "\"");
        s += ")";
    }
    if (!result.empty()) s += " -> " + result;
    return s;
}

const std::vector<BridgeCall>& AndroidBridgeStandIn::calls() { return st().calls; }
const std::vector<SharedText>& AndroidBridgeStandIn::shared() { return st().shared; }

// The share sink stays in place. Ids start again at 1, so a handle kept from before the reset may
// name a different object.
void AndroidBridgeStandIn::reset() {
    auto& s = st();
    s.objects.clear();
    s.calls.clear();
    s.shared.clear();
}

void AndroidBridgeStandIn::setShareSink(std::function<void(const SharedText&)> sink) { st().sink = std::move(sink); }

}  // namespace ts::services

namespace ts::AndroidBridge {

using namespace ts::services;

Handle findClass(std::string_view className) {
    Handle h;
    if (className == kIntent || className == kPlayerClass) {
        Object o;
        o.className = std::string(className);
        o.isClass = true;
        h = make(std::move(o));
    }
    record("findClass", std::string(className), {}, {}, nameOf(h));
    return h;
}

std::string getStaticString(Handle cls, std::string_view field) {
    std::string value;
    Object* o = get(cls);
    // An unknown field or a wrong handle leaves the value empty, and the read is still logged.
    if (o && o->isClass && o->className == kIntent) {
        if (field == "ACTION_SEND") value = "android.intent.action.SEND";
        else if (field == "EXTRA_SUBJECT") value = "android.intent.extra.SUBJECT";
        else if (field == "EXTRA_TEXT") value = "android.intent.extra.TEXT";
    }
    record("getStatic", nameOf(cls), std::string(field), {}, value);
    return value;
}

Handle getStaticObject(Handle cls, std::string_view field) {
    Handle h;
    Object* o = get(cls);
    // Each read makes a new activity object, so two reads give two different ids.
    if (o && o->isClass && o->className == kPlayerClass && field == kCurrentActivityField) {
        Object activity;
        activity.className = "android.app.Activity";
        h = make(std::move(activity));
    }
    record("getStatic", nameOf(cls), std::string(field), {}, nameOf(h));
    return h;
}

Handle newObject(Handle cls, const std::vector<Arg>& args) {
    Handle h;
    Object* o = get(cls);
    if (o && o->isClass && o->className == kIntent) {
        Object intent;
        intent.className = std::string(kIntent);
        h = make(std::move(intent));
    }
    // Constructor arguments go into the log but not into the new object.
    record("new", nameOf(cls), {}, argTexts(args), nameOf(h));
    return h;
}

void call(Handle obj, std::string_view method, const std::vector<Arg>& args) {
    // Names are taken before the method runs, since startActivity calls the share sink, and a
    // reset there would leave the handles unresolved.
    std::string target = nameOf(obj);
    auto texts = argTexts(args);
    invokeMethod(obj, method, args);
    record("call", target, std::string(method), std::move(texts), {});
}

Handle callObject(Handle obj, std::string_view method, const std::vector<Arg>& args) {
    std::string target = nameOf(obj);
    auto texts = argTexts(args);
    Handle h = invokeMethod(obj, method, args);
    // Unlike call(), this logs the returned handle, so a method that returns nothing shows "null".
    record("call", target, std::string(method), std::move(texts), nameOf(h));
    return h;
}

Handle callStaticObject(Handle cls, std::string_view method, const std::vector<Arg>& args) {
    Handle h;
    Object* o = get(cls);
    if (o && o->isClass && o->className == kIntent && method == "createChooser") {
        Handle target = argHandle(args, 0);
        Object* intent = get(target);
        if (intent && !intent->isClass) {
            Object chooser;
            chooser.className = std::string(kIntent);
            chooser.action = "android.intent.action.CHOOSER";
            // The id is kept rather than a pointer, because make() below may move the objects.
            // Wrapping intent 2 might give chooser 3 with target 2.
            chooser.target = target.id;
            if (auto* title = argString(args, 1)) chooser.extras["android.intent.extra.TITLE"] = *title;
            h = make(std::move(chooser));
        }
    }
    record("callStatic", nameOf(cls), std::string(method), argTexts(args), nameOf(h));
    return h;
}

}  // namespace ts::AndroidBridge
