#pragma once
// The bridge to the Android runtime: class handles, static fields, objects and
// method calls by name. Off Android a stand-in records the calls.
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace ts::AndroidBridge {

// A class or an object on the Android side; id 0 is no object.
struct Handle {
    int id = 0;
    explicit operator bool() const { return id != 0; }
};

using Arg = std::variant<std::string, Handle>;

Handle findClass(std::string_view className);
std::string getStaticString(Handle cls, std::string_view field);
Handle getStaticObject(Handle cls, std::string_view field);
Handle newObject(Handle cls, const std::vector<Arg>& args = {});
void call(Handle obj, std::string_view method, const std::vector<Arg>& args = {});
Handle callObject(Handle obj, std::string_view method, const std::vector<Arg>& args = {});
Handle callStaticObject(Handle cls, std::string_view method, const std::vector<Arg>& args = {});

// The engine's player class on Android and its static field holding the running activity.
constexpr std::string_view kPlayerClass = "org.tightspot.engine.GamePlayer";
constexpr std::string_view kCurrentActivityField = "currentActivity";

}  // namespace ts::AndroidBridge
