#pragma once

#include "LeftBehind.h"
#include "MacroExpander.h"

namespace batchcheck
{
/** Follows a file's directives as the compiler would, without reading what
    it includes: the tokens it hands on are those of the groups that may be
    compiled (an #if whose condition it cannot know keeps every branch; one
    known false, as #if 0, keeps none), with the known macros expanded. On
    the way it notes what the file leaves to the files after it in its batch:
    macros, lasting pragmas, and the definitions of macros holding `using`
    or `namespace`, which would bring names in or open a scope wherever a
    file uses them at file scope. */
class Preprocessor
{
public:
    Preprocessor (const std::string& file, bool header, Findings& findings);

    /** Knows the macros of known too: those the target's headers define. */
    void know (const MacroExpander& known);

    Tokens run (Tokens tokens);

    /** The macros the file defines (and those it knew), as the end of the file leaves them. */
    const MacroExpander& macros() const { return expander; }

private:
    enum class Truth
    {
        no,
        yes,
        unknown
    };

    /** An #if group: which of its branches may be compiled, and what each left. */
    struct Group
    {
        int line = 0;
        bool parentActive = true;
        bool active = true;
        bool decided = false; ///< a branch known to be taken was read: the others are not
        LeftBehind before;
        std::vector<LeftBehind> paths;
    };

    bool active() const { return groups.empty() || groups.back().active; }
    void directive (const Tokens& words, int line);
    void conditional (const std::string& keyword, const Tokens& condition, int line);
    void enter (Group& group, Truth truth);
    void leave (Group& group);
    Truth evaluate (const Tokens& condition) const;
    Truth definedness (const std::string& name) const;
    void flush();
    void pragmaOperators (Tokens& tokens);

    const std::string file;
    const bool header;
    Findings& findings;
    MacroExpander expander;
    LeftBehind state;
    std::vector<Group> groups;
    Tokens pending;
    Tokens out;
};
} // namespace batchcheck
