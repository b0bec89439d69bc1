/*
 * Builds a copy of the text with every backslash-newline removed, keeping each character's
 * original line number, then scans that copy once into word, number, literal and punctuator
 * tokens. Each token records its line, whether it opens a logical line, and whether whitespace or
 * a comment preceded it. The constructor must run before run(), which reads the joined text; a
 * comment or raw string that never ends adds a finding and ends the scan.
 */
#include "Lexer.h"

#include <cctype>

namespace batchcheck
{
namespace
{
bool isWordStart (char c)
{
    // Bytes past ASCII belong to names written in UTF-8.
    return std::isalpha ((unsigned char)c) != 0 || c == '_' || c == '$' || (unsigned char)c >= 0x80;
}

bool isWordPart (char c)
{
    return isWordStart (c) || std::isdigit ((unsigned char)c) != 0;
}
} // namespace

Lexer::Lexer (const std::string& text, const std::string& fileName, Findings& findingsOut)
    : file (fileName)
    , findings (findingsOut)
{
    // Each kept character gets one entry in lines, so source and lines always have the same
    // length.
    source.reserve (text.size());
    lines.reserve (text.size());
    int line = 1;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // A backslash ending a line joins it to the next, inside a token too.
        if (text[i] == '\\')
        {
            // A "\\\r\n" ending counts as a continuation too. For "a\\\nb", source becomes "ab"
            // with lines {1, 2}.
            size_t next = i + 1;
            if (next < text.size() && text[next] == '\r')
                ++next;
            if (next < text.size() && text[next] == '\n')
            {
                i = next;
                ++line;
                continue;
            }
        }
        source += text[i];
        lines.push_back (line);
        if (text[i] == '\n')
            ++line;
    }
    // One past the last counted line; lineAt returns it for a position past the end of source.
    lastLine = line;
}

Tokens Lexer::run()
{
    tokens.reserve (source.size() / 4);
    while (pos < source.size())
    {
        const char c = source[pos];
        if (c == '\n')
        {
            lineStart = true;
            spaceBefore = true;
            ++pos;
        }
        else if (std::isspace ((unsigned char)c) != 0)
        {
            spaceBefore = true;
            ++pos;
        }
        else if (c == '/' && at (pos + 1) == '/')
        {
            spaceBefore = true;
            // Stops at the newline without consuming it, so the next pass through the loop still
            // sets lineStart.
            while (pos < source.size() && source[pos] != '\n')
                ++pos;
        }
        else if (c == '/' && at (pos + 1) == '*')
        {
            spaceBefore = true;
            blockComment();
        }
        else if (c == '"' || c == '\'')
            literal (c);
        else if (isWordStart (c))
            word();
        else if (std::isdigit ((unsigned char)c) != 0 || (c == '.' && std::isdigit ((unsigned char)at (pos + 1)) != 0))
            number();
        else
            punctuator();
    }
    // ".5" is read as a number, while a lone "." falls through to punctuator.
    return std::move (tokens);
}

void Lexer::push (Token::Kind kind, size_t start)
{
    Token token;
    token.kind = kind;
    token.text = source.substr (start, pos - start);
    token.line = lineAt (start);
    token.startsLine = lineStart;
    token.spaceBefore = spaceBefore;
    tokens.push_back (std::move (token));
    lineStart = false;
    spaceBefore = false;
}

void Lexer::blockComment()
{
    const size_t start = pos;
    const auto end = source.find ("*/", pos + 2);
    // Moving pos to the end makes run() stop, leaving no tokens after the comment.
    if (end == std::string::npos)
    {
        findings.push_back ({ file, lineAt (start), "cannot follow the file past this comment, which never ends" });
        pos = source.size();
        return;
    }
    // A comment is whitespace: the lines it spans do not start a new one.
    pos = end + 2;
}

void Lexer::literal (char quote)
{
    const size_t start = pos;
    skipQuoted (quote);
    push (Token::Kind::literal, start);
}

void Lexer::skipQuoted (char quote)
{
    // An unended literal ends with its line, as the compiler reads one in an #error's text.
    for (++pos; pos < source.size() && source[pos] != quote && source[pos] != '\n'; ++pos)
        if (source[pos] == '\\')
            ++pos;
    if (pos < source.size() && source[pos] == quote)
        ++pos;
    // A user-defined literal's suffix.
    while (pos < source.size() && isWordPart (source[pos]))
        ++pos;
}

void Lexer::rawString()
{
    // At the quote after R; the delimiter runs to the opening parenthesis.
    const size_t start = pos;
    const auto open = source.find ('(', pos);
    // For R"xy(text)xy" the delimiter is "xy" and closer becomes )xy" so that ")" inside the text
    // does not end the string.
    const auto closer = ")" + source.substr (pos + 1, open == std::string::npos ? 0 : open - pos - 1) + "\"";
    const auto end = open == std::string::npos ? std::string::npos : source.find (closer, open);
    if (end == std::string::npos)
    {
        findings.push_back ({ file, lineAt (start), "cannot follow the file past this raw string, which never ends" });
        pos = source.size();
        return;
    }
    pos = end + closer.size();
    while (pos < source.size() && isWordPart (source[pos]))
        ++pos;
}

void Lexer::word()
{
    const size_t start = pos;
    while (pos < source.size() && isWordPart (source[pos]))
        ++pos;
    const auto prefix = source.substr (start, pos - start);
    const char next = at (pos);
    // Only these exact prefixes followed by a quote form literals; any other word before a quote
    // stays a word, and its quote starts a token of its own.
    if (next == '"' && (prefix == "R" || prefix == "u8R" || prefix == "uR" || prefix == "UR" || prefix == "LR"))
    {
        rawString();
        push (Token::Kind::literal, start);
        return;
    }
    if ((next == '"' || next == '\'') && (prefix == "u8" || prefix == "u" || prefix == "U" || prefix == "L"))
    {
        skipQuoted (next);
        push (Token::Kind::literal, start);
        return;
    }
    push (Token::Kind::word, start);
}

void Lexer::number()
{
    const size_t start = pos;
    while (pos < source.size())
    {
        const char c = source[pos];
        // A sign is kept only right after e, E, p or P, so "1e+5" and "0x1p-3" are one token each
        // while "1+2" is three.
        if ((c == '+' || c == '-') && pos > start && std::string ("eEpP").find (source[pos - 1]) != std::string::npos)
            ++pos;
        else if (isWordPart (c) || c == '.')
            ++pos;
        else if (c == '\'' && isWordPart (at (pos + 1)))
            pos += 2; // a digit separator
        else
            break;
    }
    push (Token::Kind::number, start);
}

void Lexer::punctuator()
{
    // Any other operator is split into single characters: "<<" becomes two "<" tokens.
    const size_t start = pos;
    // Only the pairs the check reads as one; ">>" stays two, closing two template argument lists.
    for (const char* pair : { "::", "->", "...", "##" })
    {
        const std::string text (pair);
        if (source.compare (pos, text.size(), text) == 0)
        {
            pos += text.size();
            push (Token::Kind::punctuator, start);
            return;
        }
    }
    ++pos;
    push (Token::Kind::punctuator, start);
}
} // namespace batchcheck
