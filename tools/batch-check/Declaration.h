#pragma once

#include <string>

namespace batchcheck
{
/** A name a file declares at namespace scope. */
struct Declaration
{
    enum class Kind
    {
        function,
        variable,
        type,
        alias,
        enumerator
    };

    std::string name;
    Kind kind = Kind::variable;
    std::string exactScope; ///< "a::(anonymous)::b::": every namespace around it
    std::string visibleScope; ///< "a::b::": the namespace whose code finds it, anonymous and inline ones left out
    std::string signature; ///< a function's parameter types, names and defaults left out
    bool templated = false;
    bool internal = false; ///< of internal linkage: static, const, or in an anonymous namespace
    bool defines = false; ///< a body, an initialiser or a class's members
    std::string file;
    int line = 0;

    std::string spelled() const { return visibleScope + name; }

    /** Whether code that finds one could find the other: the same name, in
        one namespace or in namespaces of which one holds the other. */
    bool meets (const Declaration& other) const
    {
        return name == other.name
            && (visibleScope.compare (0, other.visibleScope.size(), other.visibleScope) == 0
                || other.visibleScope.compare (0, visibleScope.size(), visibleScope) == 0);
    }

    /** Whether both declare one thing, as a prototype and its definition do. */
    bool declaresTheSame (const Declaration& other) const
    {
        return !internal && !other.internal && kind == other.kind && exactScope == other.exactScope
            && (kind == Kind::type || kind == Kind::variable
                || (kind == Kind::function && signature == other.signature && templated == other.templated));
    }
};
} // namespace batchcheck
