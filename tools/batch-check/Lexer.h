#pragma once

#include "Token.h"

namespace batchcheck
{
/** Splits a file into tokens as the compiler's first phases do: line
    continuations are joined wherever they fall, comments become whitespace,
    a string, raw string or character literal is one token, and each token
    knows whether it opens its line (so that a "#" there starts a directive,
    after a comment too). */
class Lexer
{
public:
    Lexer (const std::string& text, const std::string& file, Findings& findings);

    Tokens run();

private:
    char at (size_t i) const { return i < source.size() ? source[i] : '\0'; }
    int lineAt (size_t i) const { return i < lines.size() ? lines[i] : lastLine; }
    void push (Token::Kind kind, size_t start);
    void blockComment();
    void literal (char quote);
    void skipQuoted (char quote);
    void rawString();
    void word();
    void number();
    void punctuator();

    std::string source; ///< the text with its line continuations joined
    std::vector<int> lines; ///< the line in the file of each character of source
    int lastLine = 1;
    const std::string& file;
    Findings& findings;
    Tokens tokens;
    size_t pos = 0;
    bool lineStart = true;
    bool spaceBefore = false;
};
} // namespace batchcheck
