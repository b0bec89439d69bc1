#pragma once

#include "Token.h"

#include <map>
#include <set>

namespace batchcheck
{
/** The macros a file may use, with their expansion, so that what a macro
    declares at file scope (a helper, a using-directive) is read as the
    compiler reads it. Only the macros of the files the check reads are
    known; a macro from elsewhere stays a word. */
class MacroExpander
{
public:
    struct Macro
    {
        bool functionLike = false;
        std::vector<std::string> parameters; ///< "__VA_ARGS__" last in a variadic macro
        bool variadic = false;
        Tokens body;
    };

    /** A #define, given its tokens after "define"; returns the macro's name. */
    std::string define (const Tokens& directive);
    void undefine (const std::string& name);
    const Macro* find (const std::string& name) const;

    /** Knows other's macros too (the macros of the target's headers, for its sources). */
    void adopt (const MacroExpander& other);

    /** tokens with every use of a known macro replaced by its expansion. */
    Tokens expand (Tokens tokens) const;

private:
    Tokens expand (const Tokens& tokens, std::set<std::string>& active) const;
    Tokens substitute (const Macro& macro, const std::vector<Tokens>& arguments, std::set<std::string>& active) const;
    static bool collectArguments (const Tokens& tokens, size_t open, std::vector<Tokens>& arguments, size_t& close);
    static Tokens paste (const Tokens& tokens);

    std::map<std::string, Macro> macros;
};
} // namespace batchcheck
