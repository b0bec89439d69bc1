/*
 * Runs the preprocessor's directive layer over a file's tokens. A "#" that opens a line starts a
 * directive, which runs up to the next token that opens a line. Ordinary tokens in active branches
 * collect in pending, and flush expands them with the macros known at that point, handles _Pragma,
 * and appends them to out. Flushing before each directive means that code is expanded with the
 * definitions in force where it stands. Nested #if groups form a stack. Each group saves the
 * LeftBehind state on entry, collects the state each possibly taken branch leaves, and merges
 * those states at #endif.
 */
#include "Preprocessor.h"

#include "CppWords.h"
#include "Lexer.h"

#include <cstdlib>

namespace batchcheck
{
Preprocessor::Preprocessor (const std::string& fileName, bool isHeader, Findings& findingsOut)
    : file (fileName)
    , header (isHeader)
    , findings (findingsOut)
{
}

void Preprocessor::know (const MacroExpander& known)
{
    expander.adopt (known);
}

Tokens Preprocessor::run (Tokens tokens)
{
    pending.reserve (tokens.size());
    for (size_t i = 0; i < tokens.size();)
    {
        if (tokens[i].is ("#") && tokens[i].startsLine)
        {
            size_t end = i + 1;
            while (end < tokens.size() && !tokens[end].startsLine)
                ++end;
            // Directives can change the macros, so code gathered so far is expanded first.
            flush();
            directive (Tokens (tokens.begin() + (long)i + 1, tokens.begin() + (long)end), tokens[i].line);
            i = end;
            continue;
        }
        if (active())
            pending.push_back (std::move (tokens[i]));
        ++i;
    }
    flush();
    if (!groups.empty())
        findings.push_back ({ file, groups.back().line,
                              "cannot follow the file past this #if, which has no #endif: the check stops here "
                              "rather than guess what the file leaves" });
    state.report (file, header, findings);
    return std::move (out);
}

void Preprocessor::directive (const Tokens& words, int line)
{
    const std::string keyword = words.empty() ? "" : words.front().text;
    const Tokens rest (words.begin() + (words.empty() ? 0 : 1), words.end());
    // Conditionals are handled even inside inactive branches, so that their #endif lines pair up
    // with the right #if.
    if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef" || keyword == "elif" || keyword == "else"
        || keyword == "endif")
    {
        conditional (keyword, rest, line);
        return;
    }
    if (!active())
        return;
    if (keyword == "define")
    {
        const auto name = expander.define (rest);
        if (name.empty())
            return;
        state.define (name, line);
        // Reports only the first "using" or "namespace" in the body.
        for (auto& t : expander.find (name)->body)
            if (t.is ("using") || t.is ("namespace"))
            {
                findings.push_back ({ file, line,
                                      "macro " + name + " holds '" + t.text
                                          + "': used at file scope it would bring names in or open a namespace for "
                                            "the files after that one in its batch, where the check cannot see "
                                            "it; write it out where it is needed" });
                break;
            }
    }
    else if (keyword == "undef" && !rest.empty())
    {
        expander.undefine (rest.front().text);
        state.undefine (rest.front().text, line);
    }
    else if (keyword == "pragma")
        state.pragma (rest, line, file, findings);
    // #include is read as a file of its own; #error, #warning and #line leave nothing.
}

void Preprocessor::conditional (const std::string& keyword, const Tokens& condition, int line)
{
    if (keyword == "if" || keyword == "ifdef" || keyword == "ifndef")
    {
        Group group;
        group.line = line;
        group.parentActive = active();
        // A nested #if inside a skipped branch is marked decided and inactive, so its #elif and
        // #else never turn on and its #endif leaves state alone.
        if (!group.parentActive)
        {
            group.active = false;
            group.decided = true;
        }
        else
        {
            group.before = state;
            const auto name = condition.empty() ? std::string() : condition.front().text;
            Truth truth = keyword == "if" ? evaluate (condition) : definedness (name);
            // For "#ifndef X" when X's definedness depends on earlier files, truth stays unknown:
            // the branch is read, but not as surely taken.
            if (keyword == "ifndef" && truth != Truth::unknown)
                truth = truth == Truth::yes ? Truth::no : Truth::yes;
            enter (group, truth);
        }
        groups.push_back (std::move (group));
        return;
    }
    if (groups.empty())
    {
        findings.push_back ({ file, line,
                              "cannot follow the file past this #" + keyword
                                  + ", which no #if opened: the check stops here rather than guess" });
        return;
    }
    auto& group = groups.back();
    if (keyword == "endif")
    {
        if (group.parentActive)
        {
            leave (group);
            // Without a branch known to be taken, none may be.
            if (!group.decided)
                group.paths.push_back (group.before);
            state = LeftBehind::merge (group.paths);
        }
        groups.pop_back();
        return;
    }
    if (!group.parentActive)
        return;
    leave (group);
    // Once a branch is known to be taken, every later #elif and #else is skipped.
    if (group.decided)
        group.active = false;
    else
        enter (group, keyword == "else" ? Truth::yes : evaluate (condition));
}

void Preprocessor::enter (Group& group, Truth truth)
{
    // An unknown condition makes the branch active without deciding it. For "#if FOO ... #else ...
    // #endif" with FOO unknown, both branches are read, and the #else is then decided. Both paths
    // are merged, and the entry state is not added.
    group.active = truth != Truth::no;
    group.decided = truth == Truth::yes;
}

void Preprocessor::leave (Group& group)
{
    if (group.active)
        group.paths.push_back (state);
    // Every branch starts from the state before the group, not from what the previous branch left.
    state = group.before;
}

Preprocessor::Truth Preprocessor::evaluate (const Tokens& condition) const
{
    // Only what needs no outside knowledge: a number, true or false, and whether
    // a macro this file defined or undefined is defined.
    if (condition.size() == 1 && condition[0].kind == Token::Kind::number)
        return std::strtoll (condition[0].text.c_str(), nullptr, 0) != 0 ? Truth::yes : Truth::no;
    if (condition.size() == 1 && (condition[0].is ("true") || condition[0].is ("false")))
        return condition[0].is ("true") ? Truth::yes : Truth::no;
    size_t i = 0;
    const bool negated = i < condition.size() && condition[i].is ("!");
    i += negated ? 1 : 0;
    // Accepts only "defined X", "defined(X)" and either of them after a single "!". Anything else,
    // such as "!X" or "A && B", is unknown.
    if (i < condition.size() && condition[i].is ("defined"))
    {
        const bool parenthesised = i + 1 < condition.size() && condition[i + 1].is ("(");
        const size_t name = i + (parenthesised ? 2 : 1);
        const size_t end = name + (parenthesised ? 2 : 1);
        if (end == condition.size() && (!parenthesised || condition[name + 1].is (")")))
        {
            const auto truth = definedness (condition[name].text);
            if (truth == Truth::unknown || !negated)
                return truth;
            return truth == Truth::yes ? Truth::no : Truth::yes;
        }
    }
    return Truth::unknown;
}

Preprocessor::Truth Preprocessor::definedness (const std::string& name) const
{
    switch (state.defined (name))
    {
    case 1:
        return Truth::yes;
    case 0:
        return Truth::no;
    default:
        return Truth::unknown;
    }
}

void Preprocessor::flush()
{
    if (pending.empty())
        return;
    auto expanded = expander.expand (std::move (pending));
    // Makes pending empty again after the move.
    pending.clear();
    pragmaOperators (expanded);
    if (out.empty())
        out = std::move (expanded);
    else
        out.insert (out.end(), std::make_move_iterator (expanded.begin()), std::make_move_iterator (expanded.end()));
}

void Preprocessor::pragmaOperators (Tokens& tokens)
{
    // _Pragma ("text") is a #pragma text where it stands.
    for (size_t i = 0; i + 3 < tokens.size();)
    {
        if (!CppWords::isPragmaOperator (tokens[i].text) || !tokens[i + 1].is ("(")
            || tokens[i + 2].kind != Token::Kind::literal || !tokens[i + 3].is (")"))
        {
            ++i;
            continue;
        }
        const auto& literal = tokens[i + 2].text;
        // Starts after the first quote, so a prefix such as L before it is skipped. The loop stops
        // before the closing quote and removes one backslash from each escape: _Pragma("pack(push,
        // 1)") gives pack(push, 1).
        const auto open = literal.find ('"');
        std::string text;
        for (size_t c = open + 1; c + 1 < literal.size(); ++c)
            text += literal[c] == '\\' && c + 2 < literal.size() ? literal[++c] : literal[c];
        Findings ignored;
        state.pragma (Lexer (text, file, ignored).run(), tokens[i].line, file, findings);
        // i is not advanced, so the token that moves into position i is checked next.
        tokens.erase (tokens.begin() + (long)i, tokens.begin() + (long)i + 4);
    }
}
} // namespace batchcheck
