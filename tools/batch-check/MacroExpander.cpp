/*
 * Stores #define'd macros by name and rewrites token lists with them. expand hands every
 * function-like use to collectArguments and then substitute, which replaces each parameter with
 * its argument: turned into a string after #, left as written next to ##, and fully expanded
 * anywhere else. Object-like bodies go straight to paste. What a macro yields is rescanned with
 * that macro's name held in active, so the macro does not expand inside itself. Each token a macro
 * produces takes the line of the use and the name of the outermost macro it came from.
 */
#include "MacroExpander.h"

#include <algorithm>

namespace batchcheck
{
std::string MacroExpander::define (const Tokens& directive)
{
    // An empty name tells the caller there was nothing to define.
    if (directive.empty() || directive.front().kind != Token::Kind::word)
        return {};
    const auto name = directive.front().text;
    Macro macro;
    size_t i = 1;
    // "NAME(" with nothing between takes parameters; "NAME (" begins the body.
    if (i < directive.size() && directive[i].is ("(") && !directive[i].spaceBefore)
    {
        macro.functionLike = true;
        for (++i; i < directive.size() && !directive[i].is (")"); ++i)
        {
            if (directive[i].is ("..."))
            {
                macro.variadic = true;
                // "F(a, ...)" gives {a, __VA_ARGS__}. In "F(args...)" the "..." follows a word, so
                // args stays the last parameter and takes the variadic arguments.
                if (macro.parameters.empty() || directive[i - 1].is (","))
                    macro.parameters.push_back ("__VA_ARGS__");
            }
            else if (directive[i].kind == Token::Kind::word)
                macro.parameters.push_back (directive[i].text);
        }
        ++i;
    }
    macro.body.assign (directive.begin() + (long)std::min (i, directive.size()), directive.end());
    // A second #define of a name replaces the first.
    macros[name] = std::move (macro);
    return name;
}

void MacroExpander::undefine (const std::string& name)
{
    macros.erase (name);
}

const MacroExpander::Macro* MacroExpander::find (const std::string& name) const
{
    const auto found = macros.find (name);
    return found == macros.end() ? nullptr : &found->second;
}

void MacroExpander::adopt (const MacroExpander& other)
{
    // insert leaves any name already defined here untouched, so this expander's own definitions
    // win over adopted ones.
    for (auto& [name, macro] : other.macros)
        macros.insert ({ name, macro });
}

Tokens MacroExpander::expand (Tokens tokens) const
{
    const bool anyKnown
        = std::any_of (tokens.begin(), tokens.end(),
                       [this] (const Token& t) { return t.kind == Token::Kind::word && macros.count (t.text) != 0; });
    // The common case of no known macro returns the list as given, without copying it.
    if (!anyKnown)
        return tokens;
    std::set<std::string> active;
    return expand (tokens, active);
}

Tokens MacroExpander::expand (const Tokens& tokens, std::set<std::string>& active) const
{
    Tokens out;
    out.reserve (tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        const auto& token = tokens[i];
        const Macro* macro
            = token.kind == Token::Kind::word && active.count (token.text) == 0 ? find (token.text) : nullptr;
        // A function-like name with no "(" after it is an ordinary word, as the preprocessor reads
        // it.
        if (macro == nullptr || (macro->functionLike && (i + 1 >= tokens.size() || !tokens[i + 1].is ("("))))
        {
            out.push_back (token);
            continue;
        }
        Tokens replaced;
        if (macro->functionLike)
        {
            std::vector<Tokens> arguments;
            size_t close = 0;
            // When the closing ")" is not in this list, the name is kept and the tokens after it
            // are then read as ordinary input.
            if (!collectArguments (tokens, i + 1, arguments, close))
            {
                out.push_back (token);
                continue;
            }
            replaced = substitute (*macro, arguments, active);
            i = close;
        }
        else
            replaced = paste (macro->body);
        // What a macro makes stands where it is used.
        for (auto& made : replaced)
        {
            made.line = token.line;
            made.startsLine = false;
            made.macro = token.macro.empty() ? token.text : token.macro;
        }
        if (!replaced.empty())
            replaced.front().startsLine = token.startsLine;
        // The name is erased again after the rescan, so a later use in the same list still
        // expands.
        active.insert (token.text);
        auto expanded = expand (replaced, active);
        active.erase (token.text);
        out.insert (out.end(), expanded.begin(), expanded.end());
    }
    return out;
}

bool MacroExpander::collectArguments (const Tokens& tokens, size_t open, std::vector<Tokens>& arguments, size_t& close)
{
    // Only parentheses group an argument's commas, as the preprocessor has it.
    int depth = 0;
    Tokens current;
    for (size_t j = open; j < tokens.size(); ++j)
    {
        const auto& t = tokens[j];
        // The first "(" opens the list and is not part of any argument; deeper ones are kept. F(a,
        // (b, c)) gives the arguments "a" and "(b, c)", but F({1, 2}) gives two.
        if (t.is ("(") && depth++ == 0)
            continue;
        if (t.is (")") && --depth == 0)
        {
            arguments.push_back (std::move (current));
            close = j;
            return true;
        }
        if (t.is (",") && depth == 1)
        {
            arguments.push_back (std::move (current));
            current.clear();
            continue;
        }
        current.push_back (t);
    }
    return false;
}

Tokens MacroExpander::substitute (const Macro& macro, const std::vector<Tokens>& given,
                                  std::set<std::string>& active) const
{
    auto arguments = given;
    // F() for a macro with no parameters yields one empty argument, which would otherwise count as
    // one argument.
    if (macro.parameters.empty() && arguments.size() == 1 && arguments.front().empty())
        arguments.clear();
    if (macro.variadic && arguments.size() > macro.parameters.size())
    {
        // The arguments past the named ones are __VA_ARGS__, commas and all.
        auto& rest = arguments[macro.parameters.size() - 1];
        for (size_t a = macro.parameters.size(); a < arguments.size(); ++a)
        {
            Token comma;
            comma.text = ",";
            rest.push_back (comma);
            rest.insert (rest.end(), arguments[a].begin(), arguments[a].end());
        }
        arguments.resize (macro.parameters.size());
    }
    // Missing arguments become empty lists, so every parameter index below can be looked up.
    arguments.resize (std::max (arguments.size(), macro.parameters.size()));

    const auto parameter = [&] (const Token& t) -> long
    {
        const auto found = std::find (macro.parameters.begin(), macro.parameters.end(), t.text);
        return t.kind != Token::Kind::word || found == macro.parameters.end() ? -1 : found - macro.parameters.begin();
    };
    const auto& body = macro.body;
    Tokens out;
    for (size_t i = 0; i < body.size(); ++i)
    {
        if (body[i].is ("#") && i + 1 < body.size() && parameter (body[i + 1]) >= 0)
        {
            Token text;
            text.kind = Token::Kind::literal;
            text.text = "\"";
            for (auto& a : arguments[(size_t)parameter (body[i + 1])])
                text.text += (text.text.size() > 1 && a.spaceBefore ? " " : "") + a.text;
            text.text += "\"";
            out.push_back (text);
            ++i;
            continue;
        }
        const auto p = parameter (body[i]);
        if (p < 0)
        {
            out.push_back (body[i]);
            continue;
        }
        const bool pasted = (i > 0 && body[i - 1].is ("##")) || (i + 1 < body.size() && body[i + 1].is ("##"));
        const auto& argument = arguments[(size_t)p];
        if (pasted && argument.empty())
            out.push_back (Token {}); // a placemarker, for ## to join with nothing
        else if (pasted)
            out.insert (out.end(), argument.begin(), argument.end());
        else
        {
            // Arguments not next to # or ## are fully expanded before they are placed, with the
            // same active set.
            const auto expanded = expand (argument, active);
            out.insert (out.end(), expanded.begin(), expanded.end());
        }
    }
    return paste (out);
}

Tokens MacroExpander::paste (const Tokens& tokens)
{
    Tokens out;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        // A "##" at either end of the list is kept as an ordinary token.
        if (tokens[i].is ("##") && !out.empty() && i + 1 < tokens.size())
        {
            auto& left = out.back();
            const auto& right = tokens[++i];
            // An empty-text right side is a placemarker from substitute, or an empty __VA_ARGS__.
            if (left.is (",") && right.text.empty())
                out.pop_back(); // ", ## __VA_ARGS__" with none drops the comma
            else if (left.text.empty())
                left = right;
            else
                left.text += right.text;
            continue;
        }
        out.push_back (tokens[i]);
    }
    // Removes placemarkers that no ## consumed.
    out.erase (std::remove_if (out.begin(), out.end(), [] (const Token& t) { return t.text.empty(); }), out.end());
    return out;
}
} // namespace batchcheck
