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
}  // namespace detail

class Operations {
public:
    static std::map<std::string, OpClass, std::less<>>& classes();

    template <class T>
    class Registrar {
    public:
        explicit Registrar(OpClass& c) : c_(c) {}
        template <class... P>
        Registrar& op(const std::string& name, void (T::*fn)(P...)) {
            OpEntry e;
            e.arity = int(sizeof...(P));
            e.check = [name](const std::vector<OpArg>& args, std::string& err) {
                if (args.size() != sizeof...(P)) {
                    err = name + " takes " + std::to_string(sizeof...(P)) + " argument(s), got " +
                          std::to_string(args.size());
                    return false;
                }
                bool ok = true;
                size_t i = 0;
                ((ok = ok && checkOne<P>(args[i], i, name, err), ++i), ...);
                return ok;
            };
            e.call = [fn](Component& c, const std::vector<OpArg>& args) {
                callWith(static_cast<T&>(c), fn, args, std::index_sequence_for<P...>{});
            };
            c_.ops[name] = std::move(e);
            return *this;
        }

    private:
        template <class P>
        static bool checkOne(const OpArg& a, size_t i, const std::string& name, std::string& err) {
            if (detail::argFits<P>(a)) return true;
            err = "argument " + std::to_string(i + 1) + " of " + name + " does not fit (" +
                  detail::argKindName(a) + " given)";
            return false;
        }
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
