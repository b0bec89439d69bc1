#pragma once

#include "Declaration.h"
#include "Token.h"

#include <map>

namespace batchcheck
{
/** The names a target's files declare at namespace scope, compared across
    files. Two declarations meet when code that finds one could find the
    other: the same name, in one namespace or in namespaces of which one
    holds the other (anonymous and inline namespaces are where their code
    finds them). In one batch, a source's name that meets another file's
    becomes an overload, or hides it, or is hidden, so it is refused unless
    both declare one thing (a prototype and its definition, one prototype in
    two files). What a header of the target declares is known to every file
    that includes it: a source may define it, but may not declare another
    thing of its name. */
class NameTable
{
public:
    void addHeader (const std::vector<Declaration>& declarations);
    void addSource (const std::vector<Declaration>& declarations, Findings& findings);

private:
    std::map<std::string, std::vector<Declaration>> fromHeaders;
    std::map<std::string, std::vector<Declaration>> fromSources;
};
} // namespace batchcheck
