#pragma once

#include "Declaration.h"
#include "TokenCursor.h"

#include <vector>

namespace batchcheck
{
/** Reads a file's declarations at namespace scope, as the compiler would
    once its macros are expanded: namespaces (by their full name, anonymous
    and inline ones too) and extern "C" blocks are followed, class and
    function bodies and initialisers are passed over whole, and each name a
    declaration adds to its namespace is noted with what the comparison of
    files needs (kind, parameter types, linkage).

    A using-directive or using-declaration at namespace scope is a finding.
    So is any place where the reader cannot tell what a declaration is: it
    stops there, naming the line, rather than skip what follows, where a
    using-directive or a helper could hide. A word in capitals that begins a
    declaration and is followed by "(", ";" or the end of its line is read
    as the use of a macro defined outside the files the check reads (TEST,
    START_JUCE_APPLICATION): such a use ends with its parentheses, the body
    after them, its ";" or its line. */
class DeclarationReader : private TokenCursor
{
public:
    DeclarationReader (const Tokens& tokens, const std::string& file, Findings& findings);

    std::vector<Declaration> run();

private:
    /** A namespace ("a::b" is two parts closed by one brace) or an extern "C" block. */
    struct Scope
    {
        struct Part
        {
            std::string name; ///< empty for an anonymous namespace
            bool inlined = false;
        };
        std::vector<Part> parts;
        int line = 0;
    };

    /** What comes before a declaration: "template <...>", "template <>", extern "C". */
    struct Context
    {
        bool templated = false;
        bool specialisation = false;
        bool externLinkage = false;
    };

    struct Specifiers
    {
        bool isStatic = false;
        bool isTypedef = false;
        bool isExtern = false;
        bool isInline = false;
        bool isConst = false;
        bool sawType = false;
        bool definedClass = false;
    };

    /** A declarator's name as read: "f", "a::f", "operator==", "f<int>". */
    struct Name
    {
        std::string text;
        size_t at = none;
        bool qualified = false;
        bool specialised = false;
    };

    void declaration();
    void namespaceDefinition();
    void usingDeclaration (const Context& context);
    void macroUse();
    void simpleDeclaration (const Context& context);
    bool classSpecifier (const Context& context, Specifiers& specifiers, bool alone);
    void enumerators (size_t open, size_t end);
    bool declarator (const Context& context, Specifiers& specifiers);
    bool parenthesisedDeclarator (const Context& context, const Specifiers& specifiers);
    bool endOfDeclarator (const std::string& name);
    bool functionRest (bool& defines);
    size_t qualifiedName (size_t i, Name& name);
    size_t operatorName (size_t i, std::string& name) const;
    std::string signatureOf (size_t open, size_t closing) const;
    void record (const Name& name, Declaration::Kind kind, bool internal, bool defines, const Context& context,
                 const std::string& signature = {});

    std::vector<Declaration> declarations;
    std::vector<Scope> scopes;
};
} // namespace batchcheck
