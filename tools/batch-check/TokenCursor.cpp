/*
 * Moves a declaration reader over one file's tokens. close and angles only look ahead and report
 * where a bracketed run or template argument list ends. matching, skipAttributes, skipStatement
 * and skipInitialiser advance and call cannotFollow when the tokens break bracket nesting.
 * cannotFollow records a single finding, sets lost and moves at to the end, so each loop that
 * tests lost or at < tokens.size() stops and any later failure adds nothing.
 */
#include "TokenCursor.h"

#include "CppWords.h"

#include <cctype>

namespace batchcheck
{
TokenCursor::TokenCursor (const Tokens& t, const std::string& fileName, Findings& findingsOut)
    : tokens (t)
    , file (fileName)
    , findings (findingsOut)
{
}

const Token& TokenCursor::token (size_t i) const
{
    static const Token end;
    return i < tokens.size() ? tokens[i] : end;
}

bool TokenCursor::isName (size_t i) const
{
    const auto& t = token (i);
    return t.kind == Token::Kind::word && !CppWords::isKeyword (t.text);
}

bool TokenCursor::looksLikeMacro (size_t i) const
{
    if (!isName (i))
        return false;
    // Any lower-case letter refuses the name, and at least one capital is needed: "MY_MACRO2"
    // passes, "_1" and "Foo" do not.
    bool capital = false;
    for (char c : token (i).text)
    {
        if (std::islower ((unsigned char)c) != 0)
            return false;
        capital |= std::isupper ((unsigned char)c) != 0;
    }
    return capital;
}

size_t TokenCursor::close (size_t open) const
{
    // The closers still awaited, innermost last. For "( [ ] )": "(" makes ")", "[" makes ")]", "]"
    // pops to ")", and ")" empties it, so the index after ")" is returned.
    std::string expected;
    for (size_t i = open; i < tokens.size(); ++i)
    {
        const auto& t = tokens[i];
        if (t.kind != Token::Kind::punctuator)
            continue;
        if (t.is ("("))
            expected += ')';
        else if (t.is ("["))
            expected += ']';
        else if (t.is ("{"))
            expected += '}';
        else if (t.is (")") || t.is ("]") || t.is ("}"))
        {
            // A closer with nothing open, or not the innermost one awaited, as in "( ]", means the
            // nesting is broken.
            if (expected.empty() || expected.back() != t.text[0])
                return none;
            expected.pop_back();
            if (expected.empty())
                return i + 1;
        }
    }
    return none;
}

size_t TokenCursor::matching (size_t open)
{
    const auto end = close (open);
    if (end == none)
    {
        cannotFollow (open, "'" + token (open).text + "' whose match is missing or crossed by another bracket");
        // The end of the tokens, so a caller that assigns the result to at stops there.
        return tokens.size();
    }
    return end;
}

size_t TokenCursor::angles (size_t open) const
{
    // Brackets are jumped over whole, so a ">" inside parentheses never closes the list. For "a <
    // b > c" the result is the index after ">"; for "x < y ;" the ";" gives none.
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i)
    {
        const auto& t = tokens[i];
        if (t.is ("(") || t.is ("[") || t.is ("{"))
        {
            const auto end = close (i);
            if (end == none)
                return none;
            // The loop's ++i then lands on the token after the closer.
            i = end - 1;
        }
        else if (t.is ("<"))
            ++depth;
        else if (t.is (">") && --depth == 0)
            return i + 1;
        else if (t.is (";") || t.is (")") || t.is ("]") || t.is ("}"))
            return none;
    }
    return none;
}

size_t TokenCursor::skipAttributes (size_t i)
{
    for (;;)
    {
        // Loops so that attributes in a row, as "[[nodiscard]] alignas (16)", are all passed. A
        // failed match leaves i at the end, where no test holds.
        if (is (i, "[") && is (i + 1, "["))
            i = matching (i);
        else if ((is (i, "alignas") || is (i, "__attribute__") || is (i, "__declspec")) && is (i + 1, "("))
            i = matching (i + 1);
        else
            return i;
    }
}

bool TokenCursor::cannotFollow (size_t i, const std::string& what)
{
    // Only the first place that cannot be followed is reported.
    if (lost)
        return false;
    lost = true;
    // The token at i, else the last token, else the empty token when the file has none.
    const auto& where = i < tokens.size() ? tokens[i] : tokens.empty() ? token (0) : tokens.back();
    const auto& start = token (declarationStart);
    std::string context;
    if (!where.macro.empty())
        context += " (made by macro " + where.macro + ")";
    // The declaration's own line is added only when it differs from the failing token's line.
    if (start.line != where.line && declarationStart < tokens.size())
        context += ", in what begins at line " + std::to_string (start.line);
    findings.push_back ({ file, where.line,
                          "cannot follow the file here: " + what + context
                              + "; rather than skip what follows, the check stops. Write it as a plain "
                                "declaration, or name the macro in capitals and give its use a line of its own" });
    // Moving at to the end stops every loop that tests at < tokens.size().
    at = tokens.size();
    return false;
}

void TokenCursor::skipStatement()
{
    // Brackets are skipped whole, so a ";" inside braces or parentheses does not end the
    // statement.
    while (!lost && at < tokens.size())
    {
        if (is (at, "(") || is (at, "[") || is (at, "{"))
            at = matching (at);
        else if (is (at, ";"))
        {
            ++at;
            return;
        }
        else if (is (at, ")") || is (at, "]") || is (at, "}"))
        {
            cannotFollow (at, "'" + token (at).text + "' before the ';' that ends the declaration");
            return;
        }
        else
            ++at;
    }
    // Reached by running out of tokens, or after a loss, in which case lost makes cannotFollow add
    // nothing.
    cannotFollow (at, "the end of the file where ';' should end a declaration");
}

void TokenCursor::skipInitialiser()
{
    // To the "," or ";" after it; a "<" after a name opens template arguments when they close.
    while (!lost && at < tokens.size())
    {
        if (is (at, "(") || is (at, "[") || is (at, "{"))
            at = matching (at);
        else if (is (at, ",") || is (at, ";"))
            return;
        else if (is (at, ")") || is (at, "]") || is (at, "}"))
        {
            cannotFollow (at, "'" + token (at).text + "' in an initialiser");
            return;
        }
        else if (is (at, "<") && at > 0 && isName (at - 1) && angles (at) != none)
            at = angles (at);
        else
            ++at;
    }
}
} // namespace batchcheck
