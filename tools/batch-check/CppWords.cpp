/*
 * Answers what role a single C++ word plays while declarations are read, and reduces a parameter's
 * words to its type so that function signatures can be compared. Each word list is split on
 * whitespace into a set once, on the first call of its function, and words are looked up by exact
 * match.
 */
#include "CppWords.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <sstream>

namespace batchcheck
{
namespace
{
// Splits on whitespace; a repeated word is simply stored once.
std::set<std::string> wordsOf (const char* text)
{
    std::istringstream in (text);
    return { std::istream_iterator<std::string> (in), std::istream_iterator<std::string>() };
}

bool among (const std::string& word, const std::set<std::string>& words)
{
    return words.count (word) != 0;
}
} // namespace

bool CppWords::isKeyword (const std::string& word)
{
    static const auto keywords = wordsOf (
        "alignas alignof asm auto bool break case catch char char8_t char16_t char32_t class const consteval "
        "constexpr constinit const_cast continue co_await co_return co_yield decltype default delete do double "
        "dynamic_cast else enum explicit export extern false float for friend goto if inline int long mutable "
        "namespace new noexcept nullptr operator private protected public register reinterpret_cast requires return "
        "short signed sizeof static static_assert static_cast struct switch template this thread_local throw true "
        "try typedef typeid typename union unsigned using virtual void volatile wchar_t while __attribute__ "
        "__declspec __extension__ __restrict __restrict__ __int128 __asm__ __inline __inline__ typeof __typeof__ "
        "__typeof _Atomic __underlying_type _Pragma");
    return among (word, keywords);
}

bool CppWords::isSpecifier (const std::string& word)
{
    static const auto specifiers
        = wordsOf ("static extern inline constexpr consteval constinit thread_local register mutable virtual explicit "
                   "friend typedef typename __extension__ __inline __inline__ const volatile __restrict __restrict__");
    return among (word, specifiers);
}

bool CppWords::isBuiltinType (const std::string& word)
{
    static const auto types = wordsOf (
        "void bool char char8_t char16_t char32_t wchar_t short int long signed unsigned float double auto __int128");
    return among (word, types);
}

bool CppWords::isTypeOperator (const std::string& word)
{
    static const auto operators = wordsOf ("decltype typeof __typeof__ __typeof _Atomic __underlying_type");
    return among (word, operators);
}

bool CppWords::isClassKey (const std::string& word)
{
    return word == "class" || word == "struct" || word == "union" || word == "enum";
}

bool CppWords::isPragmaOperator (const std::string& word)
{
    // Not written whole: a string that begins with an underscore reads as a label of the dictionaries.
    return word.size() == 7 && word[0] == '_' && word.compare (1, 6, "Pragma") == 0;
}

// The name is dropped first, then, for a parameter passed by value, every const and volatile:
// {"const", "int", "n"} gives "int", while {"const", "Widget", "&", "w"} gives "const Widget &".
std::string CppWords::parameterType (std::vector<std::string> words)
{
    // A name word starts with a letter or underscore and is not a keyword, so a trailing "int" or
    // "unsigned" is never taken for a name.
    const auto isNameWord = [] (const std::string& w)
    { return (std::isalpha ((unsigned char)w[0]) != 0 || w[0] == '_') && !isKeyword (w); };
    // The name comes before a "[", inside "(*name)", or last, after a type.
    auto bracket = std::find (words.begin(), words.end(), "[");
    // Function-pointer parameter: {"void", "(", "*", "cb", ")", "(", "int", ")"} loses "cb",
    // leaving "void ( * ) ( int )".
    auto pointer = std::find (words.begin(), words.end(), "(");
    // Array parameter first: {"int", "values", "[", "]"} loses "values", and a "[" that comes
    // first has no word before it to drop. Otherwise a last name word goes only when it does not
    // follow "::" and something other than const, volatile, typename or a class key comes before
    // it, so a lone "Widget", "const Widget", "struct tm" and "std :: string" are kept whole as
    // types.
    if (bracket != words.begin() && bracket != words.end() && isNameWord (*(bracket - 1)))
        words.erase (bracket - 1);
    else if (pointer != words.end() && words.end() - pointer >= 4 && (pointer[1] == "*" || pointer[1] == "&")
             && isNameWord (pointer[2]) && pointer[3] == ")")
        words.erase (pointer + 2);
    else if (words.size() > 1 && isNameWord (words.back()) && words[words.size() - 2] != "::"
             && std::any_of (words.begin(), words.end() - 1,
                             [] (const std::string& w)
                             { return w != "const" && w != "volatile" && w != "typename" && !isClassKey (w); }))
        words.pop_back();
    // Only a parameter with no pointer, reference, array or parenthesis loses its const and
    // volatile; one with any of those keeps every qualifier as written.
    const bool byValue = std::none_of (words.begin(), words.end(),
                                       [] (const std::string& w)
                                       { return w == "*" || w == "&" || w == "&&" || w == "[" || w == "("; });
    // The words are joined with single spaces, so "std::string" reads "std :: string" in every
    // signature it is compared across.
    std::string type;
    for (auto& w : words)
        if (!byValue || (w != "const" && w != "volatile"))
            type += (type.empty() ? "" : " ") + w;
    return type;
}
} // namespace batchcheck
