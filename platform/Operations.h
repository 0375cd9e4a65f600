#pragma once
// A registry of the public operations that scripts may call by name:
//   call GameManager.showlevelComplete
//   call GameManager.TimeScale 0.5
// Each game class registers its operations once; `call` finds the one live
// component of the class and converts the arguments.
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/Component.h"

namespace ts {

using OpArg = std::variant<int64_t, double, bool, std::string>;

struct OpEntry {
    int arity = 0;
    std::function<void(Component&, const std::vector<OpArg>&)> call;  // args already checked
    std::function<bool(const std::vector<OpArg>&, std::string&)> check;
};

struct OpClass {
    std::function<Component*()> findLive;
    std::map<std::string, OpEntry, std::less<>> ops;
};

namespace detail {
template <class P>
bool argFits(const OpArg& a) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, bool>) return std::holds_alternative<bool>(a);
    else if constexpr (std::is_integral_v<D>) {
        if (!std::holds_alternative<int64_t>(a)) return false;
        auto v = std::get<int64_t>(a);
        return v >= int64_t(std::numeric_limits<D>::min()) && v <= int64_t(std::numeric_limits<D>::max());
    } else if constexpr (std::is_floating_point_v<D>)
        return std::holds_alternative<int64_t>(a) ||
               (std::holds_alternative<double>(a) && std::isfinite(std::get<double>(a)));
    else if constexpr (std::is_same_v<D, std::string>) return std::holds_alternative<std::string>(a);
    else return false;
}
template <class P>
std::decay_t<P> argAs(const OpArg& a) {
    using D = std::decay_t<P>;
    if constexpr (std::is_same_v<D, bool>) return std::get<bool>(a);
    else if constexpr (std::is_integral_v<D>) return D(std::get<int64_t>(a));
    else if constexpr (std::is_floating_point_v<D>)
        return std::holds_alternative<int64_t>(a) ? D(std::get<int64_t>(a)) : D(std::get<double>(a));
    else return std::get<std::string>(a);
}
const char* argKindName(const OpArg& a);
// The messages of a failed check, made out of line: they are the same for every operation.
bool wrongArgCount(size_t want, size_t got, const std::string& name, std::string& err);
bool argDoesNotFit(size_t i, const OpArg& a, const std::string& name, std::string& err);
// The check of one parameter list. It does not depend on the class, so every operation
// taking the same parameters shares one copy.
template <class... P>
bool checkArgs(const std::vector<OpArg>& args, const std::string& name, std::string& err) {
    if (args.size() != sizeof...(P)) return wrongArgCount(sizeof...(P), args.size(), name, err);
    bool ok = true;
    size_t i = 0;
    ((ok = ok && (argFits<P>(args[i]) || argDoesNotFit(i, args[i], name, err)), ++i), ...);
    return ok;
}
}  // namespace detail

class Operations {
public:
    static std::map<std::string, OpClass, std::less<>>& classes();

    using CheckFn = bool (*)(const std::vector<OpArg>& args, const std::string& name, std::string& err);
    // Enters operation `name` in class `c`, checked by `check`. Out of line, so a class's
    // registration is a row of calls, not the entry built again at each of them.
    static void put(OpClass& c, const std::string& name, int arity, CheckFn check,
                    std::function<void(Component&, const std::vector<OpArg>&)> call);

    template <class T>
    class Registrar {
    public:
        explicit Registrar(OpClass& c) : c_(c) {}
        template <class... P>
        Registrar& op(const std::string& name, void (T::*fn)(P...)) {
            Operations::put(c_, name, int(sizeof...(P)), &detail::checkArgs<P...>,
                            [fn](Component& c, const std::vector<OpArg>& args) {
                                callWith(static_cast<T&>(c), fn, args, std::index_sequence_for<P...>{});
                            });
            return *this;
        }

    private:
        template <class... P, size_t... I>
        static void callWith(T& t, void (T::*fn)(P...), const std::vector<OpArg>& args,
                             std::index_sequence<I...>) {
            (t.*fn)(detail::argAs<P>(args[I])...);
        }
        OpClass& c_;
    };

    // Registers (or extends) class `name`; its live instance is found with findComponent<T>.
    template <class T>
    static Registrar<T> add(const std::string& name) {
        auto& c = classes()[name];
        c.findLive = [] { return static_cast<Component*>(findComponent<T>()); };
        return Registrar<T>(c);
    }
};

}  // namespace ts
