/*
 * Walks a file's preprocessed tokens at namespace scope and records a Declaration for every name
 * the file brings into a namespace: functions, variables, types, aliases and enumerators. run
 * hands each top-level construct to declaration. That method strips template, attribute and
 * linkage prefixes and passes the rest to the namespace, using, macro-use or simple-declaration
 * reader, each of which advances the shared cursor at past what it read. An open namespace or
 * extern block stays on scopes until its '}', and record derives each name's exact and visible
 * scope and its linkage from that stack. Anything the reader cannot parse is reported through
 * cannotFollow rather than skipped, and the loops stop once lost is set.
 */
#include "DeclarationReader.h"

#include "CppWords.h"

#include <algorithm>

namespace batchcheck
{
DeclarationReader::DeclarationReader (const Tokens& t, const std::string& fileName, Findings& findingsOut)
    : TokenCursor (t, fileName, findingsOut)
{
}

std::vector<Declaration> DeclarationReader::run()
{
    while (!lost && at < tokens.size())
    {
        // Each pass must consume a token; a construct that leaves at unchanged is reported at that
        // token.
        const size_t before = at;
        declarationStart = at;
        if (is (at, "}"))
        {
            // A '}' at this level can only close a namespace or extern block; "namespace a::b {"
            // is a single scope, so a single '}' pops both its names.
            if (scopes.empty())
                cannotFollow (at, "'}' closes no namespace this file opened");
            else
                scopes.pop_back();
            ++at;
        }
        else if (is (at, ";"))
            ++at;
        else
            declaration();
        if (at == before)
            cannotFollow (at, "'" + token (at).text + "'");
    }
    // An unclosed scope is reported only when the whole file was followed; its name joins the
    // parts with "::" and shows an anonymous namespace as "(anonymous)".
    if (!lost)
        for (auto& scope : scopes)
        {
            std::string name;
            for (auto& part : scope.parts)
                name += (name.empty() ? "" : "::") + (part.name.empty() ? "(anonymous)" : part.name);
            findings.push_back ({ file, scope.line,
                                  (scope.parts.empty() ? "the extern block opened here" : "namespace " + name)
                                      + " is still open at the end of the file: the files after this one in its "
                                        "batch would be read inside it" });
        }
    return std::move (declarations);
}

void DeclarationReader::declaration()
{
    Context context;
    for (;;)
    {
        // Prefixes repeat in any order before the declaration proper: attributes, template heads
        // and an extern linkage string.
        at = skipAttributes (at);
        if (is (at, "template") && is (at + 1, "<"))
        {
            // "template <>" starts an explicit specialisation, whose name is one that exists
            // already.
            if (is (at + 2, ">"))
            {
                context.specialisation = true;
                at += 3;
                continue;
            }
            const auto end = angles (at + 1);
            if (end == none)
            {
                cannotFollow (at + 1, "template parameters that do not end");
                return;
            }
            // A template's name is recorded like any other but marked templated, so a function
            // template and a plain function of one signature are not taken as the same thing.
            context.templated = true;
            at = end;
            continue;
        }
        // An explicit instantiation names nothing new.
        if (is (at, "template") || (is (at, "extern") && is (at + 1, "template")))
        {
            skipStatement();
            return;
        }
        // extern "C" { opens a block scope with no parts: it adds nothing to any name's scope but
        // must still be closed by a '}'.
        if (is (at, "extern") && token (at + 1).kind == Token::Kind::literal)
        {
            if (is (at + 2, "{"))
            {
                Scope block;
                block.line = token (at).line;
                scopes.push_back (block);
                at += 3;
                return;
            }
            // A single extern "C" declaration counts as extern, so a variable it declares without
            // an initialiser does not define it.
            context.externLinkage = true;
            at += 2;
            continue;
        }
        break;
    }
    if (is (at, "namespace") || (is (at, "inline") && is (at + 1, "namespace")))
        namespaceDefinition();
    else if (is (at, "using"))
        usingDeclaration (context);
    else if (is (at, "static_assert") || is (at, "asm") || is (at, "__asm__"))
    {
        if (!is (at + 1, "("))
        {
            cannotFollow (at + 1, "'" + token (at + 1).text + "' after '" + token (at).text + "'");
            return;
        }
        // static_assert and asm declarations name nothing; the reader only checks that their
        // parentheses close and a ';' follows.
        at = matching (at + 1);
        if (is (at, ";"))
            ++at;
        else
            cannotFollow (at, "'" + token (at).text + "' where ';' should end the declaration");
    }
    else if (looksLikeMacro (at)
             && (is (at + 1, "(") || is (at + 1, ";") || at + 1 >= tokens.size() || token (at + 1).startsLine))
        macroUse();
    else
        simpleDeclaration (context);
}

void DeclarationReader::namespaceDefinition()
{
    Scope scope;
    scope.line = token (at).line;
    bool inlined = is (at, "inline");
    at = skipAttributes (at + (inlined ? 2 : 1));
    // "namespace Alias = a::b;" names an alias in the current namespace rather than opening one;
    // it is recorded with no context, so it is never templated.
    if (isName (at) && is (at + 1, "="))
    {
        // A namespace alias: a name like any other.
        Name alias { token (at).text, at };
        record (alias, Declaration::Kind::alias, false, true, {});
        skipStatement();
        return;
    }
    // Without a name, the namespace is one part with an empty name, which record turns into
    // "(anonymous)" and internal linkage.
    if (!is (at, "{"))
        for (;;)
        {
            // In "namespace a::inline b {", inline applies only to the part after it and is reset
            // once that part is stored.
            if (is (at, "inline"))
            {
                inlined = true;
                ++at;
            }
            if (!isName (at))
            {
                cannotFollow (at, "'" + token (at).text + "' where a namespace's name should be");
                return;
            }
            scope.parts.push_back ({ token (at).text, inlined });
            inlined = false;
            if (!is (++at, "::"))
                break;
            ++at;
        }
    else
        scope.parts.push_back ({ {}, inlined });
    at = skipAttributes (at);
    if (!is (at, "{"))
    {
        cannotFollow (at, "'" + token (at).text + "' where a namespace's '{' should be");
        return;
    }
    ++at;
    // The scope is pushed only once its '{' has been read, so a refused head leaves the stack as
    // it was.
    scopes.push_back (scope);
}

void DeclarationReader::usingDeclaration (const Context& context)
{
    const auto& first = token (at);
    // A using that a macro expanded to names that macro in the finding.
    const auto from = first.macro.empty() ? std::string() : " (made by macro " + first.macro + ")";
    // Of the three forms only the alias names something; using-directives and using-declarations
    // are findings, and every form is skipped to its end.
    if (is (at + 1, "namespace"))
        findings.push_back ({ file, first.line,
                              "using namespace at file scope" + from
                                  + " reaches the files after this one in its batch: put it inside a function, or "
                                    "name what it is for" });
    else if (isName (at + 1) && is (skipAttributes (at + 2), "="))
    {
        // An alias: "using Name = type;"
        record ({ token (at + 1).text, at + 1 }, Declaration::Kind::alias, false, true, context);
    }
    else
        findings.push_back ({ file, first.line,
                              "using-declaration at file scope" + from
                                  + " reaches the files after this one in its batch: put it inside a function, or "
                                    "qualify the name" });
    skipStatement();
}

void DeclarationReader::macroUse()
{
    const auto name = token (at).text;
    size_t next = at + 1;
    // A bare macro word, with or without a ';' after it, is skipped.
    if (!is (next, "("))
    {
        at = is (next, ";") ? next + 1 : next;
        return;
    }
    next = matching (next);
    if (lost)
        return;
    if (is (next, "{"))
        at = matching (next); // TEST (Suite, Case) { ... }
    else if (is (next, ";"))
        at = next + 1;
    else if (is (next, "->") || is (next, "."))
    {
        at = next; // BENCHMARK (f)->Arg (1);
        skipStatement();
    }
    else if (is (next, "(") && !token (next).startsLine)
    {
        // A macro that makes a function's name: BENCHMARK_DEFINE_F (Fixture, Case) (benchmark::State& state) { ... }
        at = matching (next);
        bool defines = false;
        // The rest is read as a function's qualifiers and body; without a body the declaration
        // must still end with ',' or ';', checked against the macro's name.
        if (!lost && !functionRest (defines) && !lost)
            endOfDeclarator (name);
    }
    else if (next >= tokens.size() || token (next).startsLine)
        at = next;
    else
        cannotFollow (next, "'" + token (next).text + "' after " + name + " (...), which reads as a macro's use");
}

void DeclarationReader::simpleDeclaration (const Context& context)
{
    Specifiers specifiers;
    // A surrounding extern "C" counts as an extern specifier.
    specifiers.isExtern = context.externLinkage;
    // alone stays true while nothing but attributes came before a class key, so only a class key
    // that starts the declaration can make it a bare class declaration.
    bool alone = true;
    while (!lost)
    {
        const auto afterAttributes = skipAttributes (at);
        if (afterAttributes != at)
        {
            at = afterAttributes;
            continue;
        }
        const auto& word = token (at).text;
        if (token (at).kind != Token::Kind::word)
            break;
        if (CppWords::isSpecifier (word))
        {
            specifiers.isStatic |= word == "static";
            specifiers.isTypedef |= word == "typedef";
            specifiers.isExtern |= word == "extern";
            specifiers.isInline |= word == "inline";
            // const and constexpr are noted for linkage: a const variable at namespace scope has
            // internal linkage unless it is extern or inline.
            specifiers.isConst |= word == "const" || word == "constexpr";
            alone = false;
            ++at;
        }
        else if (CppWords::isBuiltinType (word))
        {
            specifiers.sawType = true;
            alone = false;
            ++at;
        }
        else if (CppWords::isTypeOperator (word) && is (at + 1, "("))
        {
            at = matching (at + 1);
            specifiers.sawType = true;
            alone = false;
        }
        else if (CppWords::isClassKey (word))
        {
            // classSpecifier returns true when it has finished the whole declaration, as for
            // "class Widget;"; otherwise the class is this declaration's type and declarators
            // follow.
            if (classSpecifier (context, specifiers, alone))
                return;
            specifiers.sawType = true;
            alone = false;
        }
        else
            break;
    }
    // declarator returns true after a ',', so one declarator is read per pass until the ';'.
    while (!lost && declarator (context, specifiers))
    {
    }
}

bool DeclarationReader::classSpecifier (const Context& context, Specifiers& specifiers, bool alone)
{
    const bool isEnum = is (at, "enum");
    size_t i = at + 1;
    // "enum class" and "enum struct" are scoped, and their enumerators stay inside the
    // enumeration.
    const bool scoped = isEnum && (is (i, "class") || is (i, "struct"));
    i = skipAttributes (i + (scoped ? 1 : 0));
    // "class JUCE_API Widget": a word in capitals before the name is a macro.
    while (looksLikeMacro (i) && (isName (i + 1) || is (i + 1, "::")))
        i = skipAttributes (i + 1);
    Name name;
    if (isName (i) || is (i, "::"))
        i = qualifiedName (i, name);
    if (lost)
        return true;
    // afterName is where declarators resume when the class only names a type, as in "struct tm
    // noon()".
    const size_t afterName = i;
    if (is (i, "final"))
        ++i;
    // Bases are skipped token by token, with template arguments and parentheses taken as wholes so
    // a ',' or '{' inside them does not end the head; a stray closing bracket means the head
    // cannot be followed.
    if (is (i, ":"))
    {
        // The bases, or an enumeration's underlying type.
        for (++i; i < tokens.size() && !is (i, "{") && !is (i, ";");)
        {
            if (is (i, "<"))
                i = angles (i);
            else if (is (i, "("))
                i = close (i);
            else if (is (i, ")") || is (i, "]") || is (i, "}"))
                i = none;
            else
                ++i;
            if (i == none)
            {
                cannotFollow (at, "a class head whose bases do not end");
                return true;
            }
        }
    }
    // Only a plain name is new: "struct ns::Widget {" defines a class declared elsewhere, and
    // "struct Hash<int> {" or anything after "template <>" specialises an existing one.
    const bool named = !name.text.empty() && !name.qualified && !name.specialised && !context.specialisation;
    if (is (i, "{"))
    {
        const auto end = matching (i);
        if (lost)
            return true;
        if (isEnum && !scoped)
            enumerators (i, end);
        // "union { int a; float b; };" would put its members straight into the namespace, so the
        // reader refuses it.
        if (name.text.empty() && is (at, "union") && is (end, ";"))
        {
            cannotFollow (at, "an anonymous union, whose members would be names of the namespace");
            return true;
        }
        if (named)
            record (name, Declaration::Kind::type, false, true, context);
        // definedClass lets "struct Widget { ... };" end with no declarator after the body.
        specifiers.definedClass = true;
        at = end;
        return false;
    }
    // "class Widget;" records a declaration that does not define; a ';' after a class head with no
    // name is not this case.
    if (is (i, ";") && alone && !name.text.empty())
    {
        // "class Widget;" declares the class; "enum class Mode : int;" too.
        if (named)
            record (name, Declaration::Kind::type, false, false, context);
        at = i + 1;
        return true;
    }
    // "struct tm noon()": the class names the type of what follows.
    if (name.text.empty())
        return !cannotFollow (i, "'" + token (i).text + "' after '" + token (at).text + "'");
    // The class key and name become the type, and the declarator starts right after the name.
    at = afterName;
    return false;
}

void DeclarationReader::enumerators (size_t open, size_t end)
{
    // Only the first name of each enumerator is recorded; an initialiser's names are passed over
    // until the next top-level ','. For "enum { a = f (1, 2), b = N<1, 2>::v }" that is a and b.
    bool expectName = true;
    for (size_t i = open + 1; i + 1 < end; ++i)
    {
        i = skipAttributes (i);
        if (is (i, "(") || is (i, "[") || is (i, "{"))
        {
            i = close (i) - 1;
            continue;
        }
        // A '<' counts as template arguments only after a name and when it has a closing '>';
        // otherwise it is a less-than and is read token by token.
        if (is (i, "<") && i > 0 && isName (i - 1) && angles (i) != none)
        {
            i = angles (i) - 1;
            continue;
        }
        if (expectName && isName (i))
            record ({ token (i).text, i }, Declaration::Kind::enumerator, false, true, {});
        expectName = is (i, ",");
    }
}

bool DeclarationReader::declarator (const Context& context, Specifiers& specifiers)
{
    Name name;
    bool sawType = specifiers.sawType;
    // forget turns a name already read into part of the type when another part of the declarator
    // follows it.
    const auto forget = [&]
    {
        // The name read so far was the type's, or a macro's: "Widget& w", "int JUCE_CALLTYPE f".
        if (name.at != none)
            sawType = true;
        name = {};
    };
    while (!lost)
    {
        const auto afterAttributes = skipAttributes (at);
        if (afterAttributes != at)
        {
            at = afterAttributes;
            continue;
        }
        const auto& t = token (at);
        // '::*' is a pointer-to-member operator, not the start of a qualified name, so both tokens
        // are passed over.
        if (t.is ("*") || t.is ("&") || t.is ("&&") || (t.is ("::") && is (at + 1, "*")))
        {
            forget();
            at += t.is ("::") ? 2 : 1;
        }
        else if (t.kind == Token::Kind::word && (CppWords::isSpecifier (t.text) || CppWords::isBuiltinType (t.text)))
        {
            forget();
            sawType |= CppWords::isBuiltinType (t.text);
            ++at;
        }
        else if (t.kind == Token::Kind::word && CppWords::isTypeOperator (t.text) && is (at + 1, "("))
        {
            forget();
            sawType = true;
            at = matching (at + 1);
        }
        else if (t.is ("operator") || t.is ("~") || t.is ("::") || isName (at))
        {
            forget();
            at = qualifiedName (at, name);
        }
        else
            break;
    }
    if (lost)
        return false;
    // The declarators after this one share its type: "size_t head = 4, entry = 8;"
    specifiers.sawType |= sawType;

    // A '(' before any name opens a parenthesised declarator such as "int (*handler) (int)", and
    // is refused without a type before it.
    if (is (at, "(") && name.at == none)
    {
        if (!sawType)
            return cannotFollow (at, "'(' where a declaration's type or name should be");
        return parenthesisedDeclarator (context, specifiers);
    }
    if (name.at == none)
    {
        // Having nothing to name is allowed only after a class body: "struct Widget { ... };".
        if (is (at, ";") && specifiers.definedClass)
        {
            ++at;
            return false;
        }
        return cannotFollow (at, "'" + token (at).text + "' where a declaration's name should be");
    }
    // A lone unqualified name with no type, as in "f (x);", is refused; a qualified one may be a
    // constructor or destructor defined out of line.
    if (!sawType && !name.qualified)
        return cannotFollow (at,
                             "'" + token (at).text + "' after '" + name.text
                                 + "', which has no type before it as a declaration would");

    // A qualified name defines what was declared elsewhere and a specialised one refers to an
    // existing template, so neither is recorded.
    const bool unnamed = name.qualified || name.specialised || context.specialisation;
    if (is (at, "("))
    {
        const size_t open = at;
        at = matching (at);
        if (lost)
            return false;
        // signatureOf reads the parameters between the parentheses, at - 1 being the ')' that the
        // matching step passed.
        const auto signature = signatureOf (open, at - 1);
        bool defines = false;
        const bool ended = functionRest (defines);
        if (lost)
            return false;
        // A typedef of a function type is an alias; a function is internal only when static.
        if (!unnamed)
            record (name, specifiers.isTypedef ? Declaration::Kind::alias : Declaration::Kind::function,
                    specifiers.isStatic, defines, context, signature);
        // A function with a body needs no ',' or ';' after it.
        return !ended && endOfDeclarator (name.text);
    }
    while (is (at, "["))
        at = matching (at);
    // A variable without extern is a definition even with no initialiser; an extern one with an
    // initialiser defines too.
    bool defines = !specifiers.isExtern;
    if (is (at, "="))
    {
        ++at;
        skipInitialiser();
        defines = true;
    }
    else if (is (at, "{"))
    {
        at = matching (at);
        defines = true;
    }
    if (lost)
        return false;
    // A const or constexpr variable that is neither extern nor inline is internal, so "const int
    // limit = 4;" in two files is two separate things that still meet.
    if (!unnamed)
        record (name, specifiers.isTypedef ? Declaration::Kind::alias : Declaration::Kind::variable,
                specifiers.isStatic || (specifiers.isConst && !specifiers.isExtern && !specifiers.isInline), defines,
                context);
    return endOfDeclarator (name.text);
}

bool DeclarationReader::parenthesisedDeclarator (const Context& context, const Specifiers& specifiers)
{
    // "int (*handler) (int)", "void (Widget::*member)()".
    size_t i = at + 1;
    for (;;)
    {
        i = skipAttributes (i);
        // Pointer, reference and cv tokens, and class qualifiers such as "Widget::*", come before
        // the declarator's name.
        if (is (i, "*") || is (i, "&") || is (i, "&&") || is (i, "const") || is (i, "volatile"))
            ++i;
        else if (isName (i) && is (i + 1, "::"))
            i += 2;
        else
            break;
    }
    if (!isName (i))
        return cannotFollow (i, "'" + token (i).text + "' where a declarator's name should be");
    const Name name { token (i).text, i };
    ++i;
    // Parameter lists or array bounds inside the parentheses, as in "int (*table[4]) (int)",
    // belong to the declarator.
    while (is (i, "(") || is (i, "["))
        i = matching (i);
    if (!is (i, ")"))
        return cannotFollow (i, "'" + token (i).text + "' where ')' should end the declarator");
    at = i + 1;
    // The function type's parameters, array bounds and noexcept after the ')' are passed over.
    while (!lost && (is (at, "(") || is (at, "[") || is (at, "noexcept")))
        at = is (at, "noexcept") ? at + 1 : matching (at);
    bool defines = !specifiers.isExtern;
    if (is (at, "="))
    {
        ++at;
        skipInitialiser();
        defines = true;
    }
    if (lost)
        return false;
    // These declarators are recorded as variables or aliases, never as functions, and only outside
    // an explicit specialisation.
    if (!context.specialisation)
        record (name, specifiers.isTypedef ? Declaration::Kind::alias : Declaration::Kind::variable,
                specifiers.isStatic, defines, context);
    return endOfDeclarator (name.text);
}

bool DeclarationReader::endOfDeclarator (const std::string& name)
{
    // true means another declarator of the same declaration follows.
    if (is (at, ","))
    {
        ++at;
        return true;
    }
    if (is (at, ";"))
    {
        ++at;
        return false;
    }
    cannotFollow (at, "'" + token (at).text + "' after '" + name + "', where ',' or ';' should be");
    return false;
}

bool DeclarationReader::functionRest (bool& defines)
{
    // Qualifiers, exception specifications, asm labels and a trailing return type may follow the
    // parameters in any order before the body or the end.
    for (;;)
    {
        const auto afterAttributes = skipAttributes (at);
        if (afterAttributes != at)
            at = afterAttributes;
        else if (is (at, "const") || is (at, "volatile") || is (at, "&") || is (at, "&&") || is (at, "override")
                 || is (at, "final"))
            ++at;
        else if (is (at, "noexcept") || is (at, "throw"))
            at = is (at + 1, "(") ? matching (at + 1) : at + 1;
        else if ((is (at, "asm") || is (at, "__asm__")) && is (at + 1, "("))
            at = matching (at + 1);
        else if (is (at, "->"))
        {
            // The trailing return type runs to the body, "=", "," or ";".
            for (++at; !lost && at < tokens.size() && !is (at, "{") && !is (at, ";") && !is (at, "=") && !is (at, ",");)
            {
                if (is (at, "(") || is (at, "["))
                    at = matching (at);
                else if (is (at, "<") && angles (at) != none)
                    at = angles (at);
                else if (is (at, ")") || is (at, "]") || is (at, "}") || is (at, "<"))
                    cannotFollow (at, "'" + token (at).text + "' in a trailing return type");
                else
                    ++at;
            }
        }
        else
            break;
        if (lost)
            return true;
    }
    // true means the declaration ended with its body, so no ',' or ';' is expected after it.
    if (is (at, "{"))
    {
        at = matching (at);
        defines = true;
        return true;
    }
    // A function-try-block: the body after try, then each catch clause with its parameters and
    // handler.
    if (is (at, "try"))
    {
        if (!is (at + 1, "{"))
            cannotFollow (at + 1, "'" + token (at + 1).text + "' where the body after 'try' should be");
        at = matching (at + 1);
        while (!lost && is (at, "catch") && is (at + 1, "("))
        {
            at = matching (at + 1);
            if (!is (at, "{"))
                cannotFollow (at, "'" + token (at).text + "' where a handler's body should be");
            at = matching (at);
        }
        defines = true;
        return true;
    }
    if (is (at, ":"))
    {
        // A constructor's initialisers: "a (x), b { y } {".
        for (++at; !lost;)
        {
            // Each initialiser's name may be qualified or a template, as in "Base<T> (x)" or
            // "ns::Base (x)"; a '...' after one expands a pack.
            while (isName (at) || is (at, "::") || is (at, "template"))
                if (is (++at, "<") && angles (at) != none)
                    at = angles (at);
            if (!is (at, "(") && !is (at, "{"))
            {
                cannotFollow (at, "'" + token (at).text + "' in a constructor's initialisers");
                return true;
            }
            at = matching (at);
            if (is (at, "..."))
                ++at;
            if (!is (at, ","))
                break;
            ++at;
        }
        if (!is (at, "{"))
            cannotFollow (at, "'" + token (at).text + "' where a constructor's body should be");
        at = matching (at);
        defines = true;
        return true;
    }
    // "= default", "= delete" and "= 0" count as definitions but, lacking a body, leave the ';' to
    // endOfDeclarator.
    if (is (at, "=") && (is (at + 1, "default") || is (at + 1, "delete") || is (at + 1, "0")))
    {
        at += 2;
        defines = true;
    }
    return false;
}

size_t DeclarationReader::qualifiedName (size_t i, Name& name)
{
    // name.at is where the name starts, giving the line it is recorded at; qualified is set by a
    // leading '::' or by any '::' between parts.
    name = {};
    name.at = i;
    if (is (i, "::"))
    {
        name.qualified = true;
        ++i;
    }
    for (;;)
    {
        if (is (i, "template"))
            ++i;
        if (is (i, "operator"))
        {
            i = operatorName (i + 1, name.text);
            if (is (i, "<") && angles (i) != none)
            {
                i = angles (i);
                name.specialised = true;
            }
            return i;
        }
        const bool destructor = is (i, "~");
        i += destructor ? 1 : 0;
        if (!isName (i))
        {
            cannotFollow (i, "'" + token (i).text + "' where a name should be");
            return i;
        }
        // Only the last part's text is kept, so "ui::step" is named "step" and marked qualified,
        // and "A<int>::f" is qualified but not specialised.
        name.text = (destructor ? "~" : "") + token (i).text;
        name.specialised = false;
        ++i;
        if (is (i, "<"))
        {
            const auto end = angles (i);
            if (end == none)
            {
                cannotFollow (i, "template arguments that do not end");
                return i;
            }
            i = end;
            name.specialised = true;
        }
        // '::*' ends the name, since "Widget::*" begins a pointer to member.
        if (!is (i, "::") || is (i + 1, "*"))
            return i;
        name.qualified = true;
        ++i;
    }
}

size_t DeclarationReader::operatorName (size_t i, std::string& name) const
{
    name = "operator";
    // The call and subscript operators take two tokens each: "operator()" and "operator[]".
    if ((is (i, "(") && is (i + 1, ")")) || (is (i, "[") && is (i + 1, "]")))
    {
        name += token (i).text + token (i + 1).text;
        return i + 2;
    }
    if (is (i, "new") || is (i, "delete"))
    {
        name += " " + token (i++).text;
        if (is (i, "[") && is (i + 1, "]"))
        {
            name += "[]";
            i += 2;
        }
        return i;
    }
    // A user-defined literal's name keeps its suffix.
    if (token (i).kind == Token::Kind::literal)
    {
        // operator""_hz, or operator"" _hz
        name += token (i++).text;
        if (isName (i))
            name += token (i++).text;
        return i;
    }
    // Punctuators up to the parameters make one name, as in "operator<<=" or "operator->*".
    if (token (i).kind == Token::Kind::punctuator)
    {
        for (; token (i).kind == Token::Kind::punctuator && !is (i, "("); ++i)
            name += token (i).text;
        return i;
    }
    // A conversion: "operator bool", "operator const char*".
    for (; i < tokens.size() && !is (i, "("); ++i)
        name += " " + token (i).text;
    return i;
}

std::string DeclarationReader::signatureOf (size_t open, size_t closing) const
{
    // Each parameter's type, its name and default left out.
    std::vector<std::string> parameters;
    std::vector<std::string> words;
    bool inDefault = false;
    // The ')' at closing ends the last parameter as a ',' does.
    for (size_t i = open + 1; i <= closing; ++i)
    {
        if (i == closing || is (i, ","))
        {
            // An empty list gives no parameters, so "()" and "(void)" both come out as an empty
            // signature.
            if (i < closing || !words.empty() || !parameters.empty())
                parameters.push_back (CppWords::parameterType (words));
            words.clear();
            inDefault = false;
            continue;
        }
        // A bracket, or template arguments, keep their commas.
        size_t end = none;
        // Brackets and template arguments are copied whole, so their commas do not split
        // parameters; a '<' counts as template arguments only after a name.
        if (is (i, "(") || is (i, "[") || is (i, "{"))
            end = close (i);
        else if (is (i, "<") && isName (i - 1))
            end = angles (i);
        // Once '=' starts a default, nothing more of that parameter is kept.
        inDefault |= is (i, "=");
        if (end != none && end <= closing)
        {
            for (size_t j = i; j < end && !inDefault; ++j)
                words.push_back (token (j).text);
            i = end - 1;
        }
        else if (!inDefault)
            words.push_back (token (i).text);
    }
    std::string signature;
    for (auto& parameter : parameters)
        signature += (signature.empty() ? "" : ", ") + parameter;
    // For "(int a, const std::string& b = {})" the parameters are "int" and "const std :: string
    // &".
    return signature == "void" ? std::string() : signature;
}

void DeclarationReader::record (const Name& name, Declaration::Kind kind, bool internal, bool defines,
                                const Context& context, const std::string& signature)
{
    Declaration declaration;
    declaration.name = name.text;
    declaration.kind = kind;
    declaration.signature = signature;
    declaration.templated = context.templated;
    declaration.internal = internal;
    declaration.defines = defines;
    declaration.file = file;
    declaration.line = token (name.at).line;
    // Every part of every open scope adds to exactScope; visibleScope leaves out anonymous and
    // inline parts, and any anonymous part makes the name internal. Inside "namespace a { inline
    // namespace v1 { namespace {", exactScope is "a::v1::(anonymous)::" and visibleScope is "a::".
    for (auto& scope : scopes)
        for (auto& part : scope.parts)
        {
            declaration.exactScope += (part.name.empty() ? "(anonymous)" : part.name) + "::";
            if (!part.name.empty() && !part.inlined)
                declaration.visibleScope += part.name + "::";
            declaration.internal |= part.name.empty();
        }
    declarations.push_back (std::move (declaration));
}
} // namespace batchcheck
