// cornavox-batch-check: refuses what would let a source file mean something
// else once it is compiled in a batch with the other files of its target.
//
// A batch (a unity build) is one translation unit made of several .cpp files
// put end to end, so whatever one file leaves at file scope reaches the files
// after it: a using-directive or a using-declaration changes what their
// unqualified names find, a macro rewrites their tokens, and a helper of the
// same name becomes an overload that can win over theirs. None of these needs
// to break the build to change what the program does. So, in each .cpp of a
// target compiled in batches:
// - no `using namespace` and no using-declaration (`using a::b;`) outside a
//   function or class body;
// - every macro a .cpp defines is undefined again before its end;
// - no name declared at namespace scope (a helper, a constant, a type, an
//   alias, an enumerator), in an anonymous namespace or not, is declared at
//   namespace scope by another .cpp of the target. Out-of-line definitions of
//   a class's members (`Widget::paint`) name nothing new and are not counted.
// A header is included by any file that needs it, alone or in a batch, so only
// a using-directive or using-declaration at its file scope is refused there.
//
// usage: cornavox-batch-check STAMP FILE...
// Prints "file:line: problem" for each finding and exits 1, or writes STAMP
// and exits 0. A file that cannot be read is a finding.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct Token
{
    std::string text;
    int line;
};

struct Finding
{
    std::string file;
    int line;
    std::string problem;
};

bool isWordStart (char c)
{
    return std::isalpha ((unsigned char)c) != 0 || c == '_';
}

bool isWordChar (char c)
{
    return std::isalnum ((unsigned char)c) != 0 || c == '_';
}

bool isWord (const std::string& s)
{
    return !s.empty() && isWordStart (s[0]);
}

/** The source's tokens, without comments, literals' contents (a literal is
    one token "\"\"" or "''") and preprocessor lines; macros defined and
    undefined are reported through the two lists as they come. */
class Lexer
{
public:
    Lexer (const std::string& text, const std::string& fileName, std::vector<Finding>& findingsOut)
        : source (text)
        , file (fileName)
        , findings (findingsOut)
    {
    }

    std::vector<Token> run()
    {
        bool lineStart = true;
        while (at < source.size())
        {
            const char c = source[at];
            if (c == '\n')
            {
                ++line;
                ++at;
                lineStart = true;
                continue;
            }
            if (std::isspace ((unsigned char)c) != 0)
            {
                ++at;
                continue;
            }
            if (lineStart && c == '#')
            {
                directive();
                continue;
            }
            lineStart = false;
            if (startsWith ("//"))
                skipTo ("\n", false);
            else if (startsWith ("/*"))
                skipPast ("*/");
            else if (rawStringAhead())
                rawString();
            else if (c == '"' || c == '\'')
                quoted (c);
            else if (isWordStart (c))
                word();
            else if (std::isdigit ((unsigned char)c) != 0)
                number();
            else
                punctuator();
        }
        for (auto& [name, where] : macros)
            findings.push_back ({ file, where,
                                  "macro " + name
                                      + " is still defined at the end of the file: it would rewrite the files "
                                        "after this one in its batch (#undef it)" });
        return tokens;
    }

private:
    bool startsWith (const char* text) const
    {
        return source.compare (at, std::char_traits<char>::length (text), text) == 0;
    }

    void skipTo (const char* text, bool past)
    {
        const auto found = source.find (text, at);
        const auto end
            = found == std::string::npos ? source.size() : found + (past ? std::char_traits<char>::length (text) : 0);
        for (; at < end; ++at)
            line += source[at] == '\n';
    }

    void skipPast (const char* text) { skipTo (text, true); }

    bool rawStringAhead() const
    {
        size_t i = at;
        for (const char* prefix : { "u8", "u", "U", "L", "" })
            if (source.compare (i, std::char_traits<char>::length (prefix), prefix) == 0
                && source.compare (i + std::char_traits<char>::length (prefix), 2, "R\"") == 0)
                return at == 0 || !isWordChar (source[at - 1]);
        return false;
    }

    void rawString()
    {
        const auto quote = source.find ('"', at);
        const auto open = source.find ('(', quote);
        const std::string closer = ")" + source.substr (quote + 1, open - quote - 1) + "\"";
        const int startLine = line;
        at = open;
        skipPast (closer.c_str());
        tokens.push_back ({ "\"\"", startLine });
    }

    void quoted (char quote)
    {
        const int startLine = line;
        for (++at; at < source.size() && source[at] != quote && source[at] != '\n'; ++at)
            if (source[at] == '\\')
                ++at;
        ++at;
        tokens.push_back ({ std::string (2, quote), startLine });
    }

    void word()
    {
        const auto start = at;
        while (at < source.size() && isWordChar (source[at]))
            ++at;
        // A literal's prefix (u8"", L'') is part of the literal.
        if (at < source.size() && (source[at] == '"' || source[at] == '\''))
        {
            quoted (source[at]);
            return;
        }
        tokens.push_back ({ source.substr (start, at - start), line });
    }

    void number()
    {
        const auto start = at;
        while (at < source.size()
               && (isWordChar (source[at]) || source[at] == '.'
                   || (source[at] == '\'' && at + 1 < source.size() && isWordChar (source[at + 1]))))
            ++at;
        tokens.push_back ({ source.substr (start, at - start), line });
    }

    void punctuator()
    {
        for (const char* pair : { "::", "->" })
            if (startsWith (pair))
            {
                tokens.push_back ({ pair, line });
                at += 2;
                return;
            }
        tokens.push_back ({ std::string (1, source[at]), line });
        ++at;
    }

    /** A preprocessor line, continuations and comments included. */
    void directive()
    {
        const int startLine = line;
        std::string text;
        while (at < source.size() && source[at] != '\n')
        {
            if (source[at] == '\\' && at + 1 < source.size() && source[at + 1] == '\n')
            {
                at += 2;
                ++line;
                text += ' ';
            }
            else if (startsWith ("/*"))
            {
                skipPast ("*/");
                text += ' ';
            }
            else if (startsWith ("//"))
                skipTo ("\n", false);
            else
                text += source[at++];
        }
        std::istringstream words (text.substr (1));
        std::string keyword, name;
        words >> keyword >> name;
        name = name.substr (0, name.find ('('));
        if (keyword == "define")
            macros[name] = startLine;
        else if (keyword == "undef")
            macros.erase (name);
    }

    const std::string& source;
    const std::string file;
    std::vector<Finding>& findings;
    std::vector<Token> tokens;
    std::map<std::string, int> macros;
    size_t at = 0;
    int line = 1;
};

/** A name declared at namespace scope: the named namespaces around it
    ("a::b::", empty at global scope; anonymous ones add nothing), and the
    name itself. */
using Name = std::pair<std::string, std::string>;
using Names = std::map<Name, int>;

/** Walks a file's tokens at namespace scope, noting the names declared there
    and the using-directives and using-declarations that would reach the
    files after it. Bodies of functions and classes, and initialisers, are
    skipped whole. */
class ScopeWalker
{
public:
    ScopeWalker (const std::vector<Token>& t, const std::string& fileName, std::vector<Finding>& findingsOut)
        : tokens (t)
        , file (fileName)
        , findings (findingsOut)
    {
    }

    /** The names declared at namespace scope, with the line of each. */
    Names run()
    {
        while (at < tokens.size())
        {
            if (text (at) == "}")
            {
                ++at; // closes a namespace
                if (!namespaces.empty())
                    namespaces.pop_back();
                continue;
            }
            declaration();
        }
        return names;
    }

private:
    const std::string& text (size_t i) const
    {
        static const std::string none;
        return i < tokens.size() ? tokens[i].text : none;
    }

    void note (size_t i)
    {
        if (!isWord (text (i)))
            return;
        std::string path;
        for (auto& n : namespaces)
            if (!n.empty())
                path += n + "::";
        names.insert ({ { path, text (i) }, tokens[i].line });
    }

    /** From an opening bracket at i to just past its match. */
    size_t skipBalanced (size_t i) const
    {
        int depth = 0;
        for (; i < tokens.size(); ++i)
        {
            const auto& t = text (i);
            if (t == "{" || t == "(" || t == "[")
                ++depth;
            else if (t == "}" || t == ")" || t == "]")
            {
                if (--depth == 0)
                    return i + 1;
            }
        }
        return i;
    }

    /** Template arguments from a "<" at i to just past its ">": ">>" was lexed as two. */
    size_t skipAngles (size_t i) const
    {
        int depth = 0;
        for (; i < tokens.size(); ++i)
        {
            const auto& t = text (i);
            if (t == "(" || t == "[" || t == "{")
            {
                i = skipBalanced (i) - 1;
                continue;
            }
            if (t == "<")
                ++depth;
            else if (t == ">" && --depth == 0)
                return i + 1;
            else if (t == ";")
                return i;
        }
        return i;
    }

    void declaration()
    {
        const auto& first = text (at);

        if (first == ";")
        {
            ++at;
            return;
        }
        if (first == "namespace" || (first == "inline" && text (at + 1) == "namespace"))
        {
            size_t i = first == "inline" ? at + 2 : at + 1;
            std::string name;
            for (; text (i) != "{" && text (i) != "=" && text (i) != ";" && i < tokens.size(); ++i)
                name += text (i);
            if (text (i) == "{")
            {
                namespaces.push_back (name); // empty for an anonymous one
                at = i + 1; // its declarations are at namespace scope too
                return;
            }
            // A namespace alias: a name like any other.
            note (at + 1);
            skipToEnd();
            return;
        }
        if (first == "extern" && text (at + 1) == "\"\"" && text (at + 2) == "{")
        {
            namespaces.push_back ({});
            at += 3;
            return;
        }
        if (first == "using")
        {
            if (text (at + 1) == "namespace")
                findings.push_back ({ file, tokens[at].line,
                                      "using namespace at file scope reaches the files after this one in its batch: "
                                      "put it inside a function, or name what it is for" });
            else if (text (at + 2) == "=")
                note (at + 1);
            else
                findings.push_back ({ file, tokens[at].line,
                                      "using-declaration at file scope reaches the files after this one in its batch: "
                                      "put it inside a function, or qualify the name" });
            skipToEnd();
            return;
        }
        if (first == "template")
        {
            // An explicit instantiation or specialisation names nothing new.
            if (text (at + 1) != "<" || text (at + 2) == ">")
            {
                skipToEnd();
                return;
            }
            at = skipAngles (at + 1);
        }
        if (first == "static_assert" || first == "extern")
        {
            skipToEnd();
            return;
        }

        // A macro's use (TEST (a, b) { ... }, JUCE_IMPLEMENT_SINGLETON (x)):
        // a word alone before its parenthesis, which no declaration is.
        if (isWord (text (at)) && text (at + 1) == "(" && !isTypeWord (text (at)))
        {
            at = skipBalanced (at + 1);
            if (text (at) == "{")
                at = skipBalanced (at);
            else if (text (at) == ";")
                ++at;
            else if (text (at) == "->" || text (at) == ".")
                skipToEnd(); // BENCHMARK (f)->Arg (1);
            return;
        }

        if (first == "[" && text (at + 1) == "[")
            at = skipBalanced (at); // an attribute

        // A class, struct, union or enum: its name, and the variables declared with it.
        bool opaque = false;
        size_t nameAt = tokens.size();
        for (size_t i = at; i < tokens.size(); ++i)
        {
            const auto& t = text (i);
            if (t == "class" || t == "struct" || t == "union" || t == "enum")
            {
                size_t j = i + 1;
                if (text (j) == "class" || text (j) == "struct")
                    ++j; // enum class
                while (text (j) == "[" || text (j) == "alignas")
                    j = skipBalanced (text (j) == "[" ? j : j + 1);
                if (isWord (text (j)) && text (j + 1) != "::")
                    nameAt = j;
                // "class X;" declares, "class X {" or "class X : Base {" defines.
                size_t k = j;
                while (k < tokens.size() && text (k) != "{" && text (k) != ";")
                    k = text (k) == "<" ? skipAngles (k) : k + 1;
                opaque = text (k) == ";";
                const bool unscopedEnum = t == "enum" && text (i + 1) != "class" && text (i + 1) != "struct";
                if (text (k) == "{")
                {
                    if (unscopedEnum)
                        enumerators (k);
                    at = skipBalanced (k);
                    // "struct X { } x, y;" declares variables too.
                    declarators (at);
                }
                else
                {
                    at = k;
                    skipToEnd();
                }
                if (!opaque && nameAt < tokens.size())
                    note (nameAt);
                return;
            }
            if (t == "(" || t == "=" || t == "{" || t == "[" || t == ";" || t == ",")
                break;
        }
        declarators (at);
    }

    static bool isTypeWord (const std::string& w)
    {
        static const std::set<std::string> words { "void", "int",   "bool",     "char",   "float", "double",
                                                   "long", "short", "unsigned", "signed", "auto",  "size_t" };
        return words.count (w) != 0;
    }

    /** The enumerators of an unscoped enum's body at "{" i: names of the scope around it. */
    void enumerators (size_t i)
    {
        const size_t end = skipBalanced (i) - 1;
        bool expectName = true;
        for (size_t j = i + 1; j < end; ++j)
        {
            const auto& t = text (j);
            if (t == "(" || t == "{" || t == "[")
            {
                j = skipBalanced (j) - 1;
                continue;
            }
            if (expectName && isWord (t))
                note (j);
            expectName = t == ",";
        }
    }

    static constexpr size_t none = static_cast<size_t> (-1);

    /** The declarators from i to the end of the declaration: each one's name
        is the word just before its "(", "=", "{", "[", "," or ";", unless it
        is qualified (a definition of something declared elsewhere), a
        keyword or an operator. A function's body, or an initialiser, is
        skipped. */
    void declarators (size_t i)
    {
        size_t last = none; // the last word met outside brackets
        bool isOperator = false;
        while (i < tokens.size())
        {
            const auto& t = text (i);
            if (t == "operator")
                isOperator = true;
            if (t == "<" && last != none && !isOperator)
            {
                i = skipAngles (i);
                continue;
            }
            if (t == "(" || t == "=" || t == "{" || t == "[" || t == "," || t == ";")
            {
                if (last != none && !isOperator && !(last > 0 && (text (last - 1) == "::" || text (last - 1) == "~"))
                    && !isTypeWord (text (last)))
                    note (last);
                last = none;
                isOperator = false;
                if (t == ";")
                {
                    at = i + 1;
                    return;
                }
                if (t == ",")
                {
                    ++i;
                    continue;
                }
                bool body = false;
                i = skipDeclaratorRest (i, body);
                if (body || i >= tokens.size())
                {
                    at = i;
                    return;
                }
                if (text (i) == ";")
                {
                    at = i + 1;
                    return;
                }
                ++i; // past the "," before the next declarator
                continue;
            }
            if (isWord (t))
                last = i;
            ++i;
        }
        at = i;
    }

    /** From the token that ends a declarator's name to the "," before the
        next declarator or the ";" that ends the declaration, or past the end
        of a function's body (body set), a constructor's initialisers
        included. */
    size_t skipDeclaratorRest (size_t i, bool& body)
    {
        for (; i < tokens.size(); ++i)
        {
            const auto& t = text (i);
            if (t == "(" || t == "[")
            {
                i = skipBalanced (i) - 1;
                continue;
            }
            if (t == ":" && text (i - 1) == ")")
            {
                // A constructor's initialisers: "a (x), b { y } {".
                for (++i; i < tokens.size() && text (i) != "{";)
                {
                    while (i < tokens.size() && text (i) != "(" && text (i) != "{")
                        i = text (i) == "<" ? skipAngles (i) : i + 1;
                    i = skipBalanced (i);
                    if (text (i) != ",")
                        break;
                    ++i;
                }
                body = true;
                return skipBalanced (i);
            }
            if (t == "{")
            {
                // A body after a parameter list and its qualifiers; a
                // braced initialiser otherwise. Either way, skipped whole.
                if (isFunctionTail (i))
                {
                    body = true;
                    return skipBalanced (i);
                }
                i = skipBalanced (i) - 1;
                continue;
            }
            if (t == "," || t == ";")
                return i;
        }
        return i;
    }

    bool isFunctionTail (size_t brace) const
    {
        // ") const noexcept override {" and ") -> T {" begin a body; a
        // braced initialiser follows a name, "=" or ",".
        for (size_t j = brace; j-- > 0;)
        {
            const auto& t = text (j);
            if (t == ")")
                return true;
            if (t == "=" || t == ";" || t == "{" || t == "}" || t == ",")
                return false;
            if (isWord (t) && t != "const" && t != "noexcept" && t != "override" && t != "final" && t != "mutable"
                && text (j - 1) != "->" && text (j - 1) != "::" && text (j + 1) != "::" && text (j + 1) != "<")
                return std::count_if (tokens.begin() + (long)j, tokens.begin() + (long)brace,
                                      [] (const Token& x) { return x.text == "->"; })
                    > 0;
        }
        return false;
    }

    void skipToEnd()
    {
        for (; at < tokens.size(); ++at)
        {
            const auto& t = text (at);
            if (t == "(" || t == "[" || t == "{")
            {
                at = skipBalanced (at) - 1;
                continue;
            }
            if (t == ";")
            {
                ++at;
                return;
            }
        }
    }

    const std::vector<Token>& tokens;
    const std::string file;
    std::vector<Finding>& findings;
    Names names;
    std::vector<std::string> namespaces; ///< those open at this point, "" for anonymous ones
    size_t at = 0;
};
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: cornavox-batch-check STAMP FILE...\n";
        return 2;
    }
    std::vector<Finding> findings;
    // Two files' names meet when they are the same name in the same
    // namespace, or when either lies at global scope (anonymous namespaces
    // included), where it is found from within any namespace that does not
    // hide it.
    std::map<std::string, std::vector<std::pair<Name, std::pair<std::string, int>>>> declaredBy;
    for (int a = 2; a < argc; ++a)
    {
        const std::string file = argv[a];
        std::ifstream in (file, std::ios::binary);
        if (!in)
        {
            findings.push_back ({ file, 0, "cannot be read" });
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        const auto source = text.str();
        const bool header = file.size() > 2 && file.compare (file.size() - 2, 2, ".h") == 0;
        std::vector<Finding> own;
        const auto tokens = Lexer (source, file, own).run();
        const auto names = ScopeWalker (tokens, file, own).run();
        for (auto& finding : own)
            if (!header || finding.problem.rfind ("using", 0) == 0)
                findings.push_back (finding);
        if (header)
            continue;
        if (std::getenv ("CORNAVOX_BATCH_CHECK_LIST") != nullptr)
            for (auto& [name, line] : names)
                std::cout << file << ":" << line << ": " << name.first << name.second << "\n";
        for (auto& [name, line] : names)
        {
            auto& earlier = declaredBy[name.second];
            for (auto& [other, where] : earlier)
                if (where.first != file && (other.first == name.first || other.first.empty() || name.first.empty()))
                {
                    findings.push_back ({ file, line,
                                          "'" + name.first + name.second + "' is declared at file scope here and '"
                                              + other.first + other.second + "' in " + where.first + ":"
                                              + std::to_string (where.second)
                                              + ": in one batch either could be found for the other; give each "
                                                "its own name" });
                    break;
                }
            earlier.push_back ({ name, { file, line } });
        }
    }
    for (auto& f : findings)
        std::cerr << f.file << ":" << f.line << ": " << f.problem << "\n";
    if (!findings.empty())
        return 1;
    std::ofstream (argv[1]) << "checked\n";
    return 0;
}
