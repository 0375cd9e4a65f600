/*
 * Files named operations into an OpClass, each with an argument check and a call, and words the
 * errors for arguments that do not match.
 */
#include "platform/Operations.h"

namespace ts {

std::map<std::string, OpClass, std::less<>>& Operations::classes() {
    // Built at first use, so static initialisers elsewhere can register in whatever order they
    // run.
    static std::map<std::string, OpClass, std::less<>> all;
    return all;
}

void Operations::put(OpClass& c, const std::string& name, int arity, CheckFn check,
                     std::function<void(Component&, const std::vector<OpArg>&)> call) {
    OpEntry e;
    e.arity = arity;
    // The name is captured by value because the check outlives this call.
    e.check = [name, check](const std::vector<OpArg>& args, std::string& err) { return check(args, name, err); };
    e.call = std::move(call);
    // A second put under the same name replaces the first.
    c.ops[name] = std::move(e);
}

namespace detail {
const char* argKindName(const OpArg& a) {
    switch (a.index()) {
        case 0: return "integer";
        case 1: return "decimal";
        case 2: return "boolean";
        default: return "string";
    }
}

bool wrongArgCount(size_t want, size_t got, const std::string& name, std::string& err) {
    err = name + " takes " + std::to_string(want) + " argument(s), got " + std::to_string(got);
    return false;
}

// The index counts from 0: i = 0 reads "argument 1".
bool argDoesNotFit(size_t i, const OpArg& a, const std::string& name, std::string& err) {
    err = "argument " + std::to_string(i + 1) + " of " + name + " does not fit (" + argKindName(a) + " given)";
    return false;
}
}  // namespace detail

}  // namespace ts
