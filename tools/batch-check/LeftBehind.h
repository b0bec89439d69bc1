#pragma once

#include "Token.h"

#include <map>

namespace batchcheck
{
/** What a file leaves to the files after it in its batch through the
    preprocessor: the macros it defines or undefines, and the pragmas whose
    setting lasts past the file (structure packing, optimisation options,
    symbol visibility). A macro is tracked as the set of states it may be in,
    so that an #if group whose condition the check cannot know leaves what any
    of its branches, or none of them, would leave. */
class LeftBehind
{
public:
    void define (const std::string& name, int line);
    void undefine (const std::string& name, int line);

    /** 1 if name is surely defined here, 0 if surely not, -1 when that
        depends on what came before the file or on an unknown condition. */
    int defined (const std::string& name) const;

    /** A #pragma, given its words after "pragma". */
    void pragma (const Tokens& words, int line, const std::string& file, Findings& findings);

    /** The state after an #if group whose possible paths left each of paths. */
    static LeftBehind merge (const std::vector<LeftBehind>& paths);

    /** Reports what is still left at the end of the file. A header may leave
        macros defined: that is what it is included for. */
    void report (const std::string& file, bool header, Findings& findings) const;

private:
    enum : unsigned
    {
        asFound = 1, ///< as the file found it: neither defined nor undefined by it
        isDefined = 2,
        isUndefined = 4 ///< undefined by the file though it did not define it
    };

    struct Macro
    {
        unsigned may = asFound;
        int line = 0;
        std::vector<unsigned> pushed; ///< by #pragma push_macro
    };

    /** A setting a pragma changes for the rest of the translation unit. */
    struct Setting
    {
        std::string pragma; ///< the words that last changed it
        bool changed = false;
        int line = 0;
        std::vector<bool> pushed;

        bool operator== (const Setting& other) const { return changed == other.changed && pushed == other.pushed; }
    };

    void push (const std::string& key, const std::string& pragma, int line);
    void pop (const std::string& key, const std::string& pragma, int line, const std::string& file, Findings& findings);
    void change (const std::string& key, const std::string& pragma, int line);

    std::map<std::string, Macro> macros;
    std::map<std::string, Setting> settings; ///< by what they set: "pack", "options", "visibility"
};
} // namespace batchcheck
