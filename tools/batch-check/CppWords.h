#pragma once

#include <string>
#include <vector>

namespace batchcheck
{
/** What C++ makes of a word, where a declaration is read. */
class CppWords
{
public:
    static bool isKeyword (const std::string& word);
    /** static, inline, const, typedef...: words of a declaration that are neither its type nor its name. */
    static bool isSpecifier (const std::string& word);
    /** int, unsigned, auto... */
    static bool isBuiltinType (const std::string& word);
    /** decltype and its kin: a type made of what follows in parentheses. */
    static bool isTypeOperator (const std::string& word);
    static bool isClassKey (const std::string& word);
    /** The operator form of #pragma. */
    static bool isPragmaOperator (const std::string& word);

    /** A parameter's type as written (its words), its name and a top-level const left out. */
    static std::string parameterType (std::vector<std::string> words);
};
} // namespace batchcheck
