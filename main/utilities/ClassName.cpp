/*
 * Cuts a type's demangled name down to its last component; when demangling fails, the raw name
 * goes through the same cut.
 */
#include "utilities/ClassName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

std::string unqualifiedClassName(const std::type_info& type)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    // Cut at the last "::" outside template arguments.
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '<' || c == '(')
            ++depth;
        else if (c == '>' || c == ')')
            --depth;
        else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            // For "a::B<c::D>" start ends at "B", giving "B<c::D>": the inner "::" is met at depth
            // 1 and passed over.
            start = i + 2;
            ++i;
        }
    }
    return name.substr(start);
}
