#include "platform/Operations.h"

namespace ts {

std::map<std::string, OpClass, std::less<>>& Operations::classes() {
    static std::map<std::string, OpClass, std::less<>> all;
    return all;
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
}  // namespace detail

}  // namespace ts
