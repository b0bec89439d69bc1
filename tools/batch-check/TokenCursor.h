#pragma once

#include "Token.h"

namespace batchcheck
{
/** A place in a file's tokens, with the moves a reader of declarations makes
    over them (past a bracket and its match, template arguments, attributes,
    the rest of a declaration), each of which stops the reading, naming the
    line, where the tokens are not what C++ would allow: a reader that
    guessed past them could skip what it is there to find. */
class TokenCursor
{
public:
    TokenCursor (const Tokens& tokens, const std::string& file, Findings& findings);

protected:
    static constexpr size_t none = static_cast<size_t> (-1);

    /** Token i, or an empty one past the end. */
    const Token& token (size_t i) const;
    bool is (size_t i, const char* text) const { return token (i).text == text; }
    /** A word that is no keyword. */
    bool isName (size_t i) const;
    /** A name in capitals: a macro's, by the usual convention. */
    bool looksLikeMacro (size_t i) const;

    /** Past the bracket matching the one at open, or none. */
    size_t close (size_t open) const;
    /** As close, but the reading stops where there is no match. */
    size_t matching (size_t open);
    /** Past the ">" closing the "<" at open, or none where no ">" closes it
        before the declaration or a bracket ends (a less-than). */
    size_t angles (size_t open) const;
    /** Past the attributes at i ([[...]], alignas, __attribute__), if any. */
    size_t skipAttributes (size_t i);
    /** From at to past the ";" that ends the declaration. */
    void skipStatement();
    /** From at, in an initialiser, to the "," or ";" after it. */
    void skipInitialiser();

    /** Stops reading the file, naming the line of token i and what the
        reader met there; false, for the functions that return it. */
    bool cannotFollow (size_t i, const std::string& what);

    const Tokens& tokens;
    const std::string file;
    Findings& findings;
    size_t at = 0;
    size_t declarationStart = 0; ///< where the declaration being read begins, for messages
    bool lost = false; ///< the reading stopped where it could not follow the file
};
} // namespace batchcheck
