#pragma once

#include <string>
#include <vector>

namespace batchcheck
{
/** One token of a source file, once comments and line continuations are gone. */
struct Token
{
    enum class Kind
    {
        word,
        number,
        literal, ///< a string or character literal, prefix, quotes and suffix included
        punctuator
    };

    Kind kind = Kind::punctuator;
    std::string text;
    int line = 0; ///< the line it starts on, from 1
    bool startsLine = false; ///< only whitespace and comments before it on its line
    bool spaceBefore = false; ///< whitespace or a comment just before it
    std::string macro; ///< the macro whose expansion made it; empty for the file's own tokens

    bool is (const char* s) const { return text == s; }
};

using Tokens = std::vector<Token>;

/** Something a file would leave to the files after it in its batch, or a place
    where the check cannot follow the file. */
struct Finding
{
    std::string file;
    int line = 0;
    std::string problem;
};

using Findings = std::vector<Finding>;
} // namespace batchcheck
