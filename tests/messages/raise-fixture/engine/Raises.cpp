// What the check of raised messages reads as code, and what it does not: the
// builders named raised... are called, those named named... only mentioned.

#include "OwnMessageBuilders.h"

// Messages::namedInALineComment (the comment's quote " opens no string)

/* Messages::namedInABlockComment, * and / apart,
   on two lines */

Message raises()
{
    const char* const said = "\"Messages::namedInAString\" // not a comment";
    const char* const site = "https://example.org/"; Messages::raisedAfterSlashesInAString();
    const char quote = '"'; Messages::raisedAfterAQuoteCharacter(); const char* const word = "it";
    const char* const raw = R"(" Messages::namedInARawString ")";
    const char* const delimited = R"end(")" Messages::namedInADelimitedRawString ")end"; Messages::raisedAfterARawString();
    OtherMessages::namedAfterAnotherWord();
    return Messages::raisedInCode();
}
