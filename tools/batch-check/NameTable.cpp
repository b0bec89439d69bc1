/*
 * Compares file-scope declarations across a target's files. Header declarations are only stored.
 * Each source declaration is checked against the headers stored so far and then against earlier
 * sources' declarations from other files, adding at most one finding. Every source declaration is
 * stored afterwards, so later files are compared with it.
 */
#include "NameTable.h"

#include <algorithm>

namespace batchcheck
{
namespace
{
const std::vector<Declaration>& named (const std::map<std::string, std::vector<Declaration>>& table,
                                       const std::string& name)
{
    // A static empty list lets callers iterate over an absent name without adding it to the map.
    static const std::vector<Declaration> none;
    const auto found = table.find (name);
    return found == table.end() ? none : found->second;
}
} // namespace

void NameTable::addHeader (const std::vector<Declaration>& declarations)
{
    for (auto& declaration : declarations)
        fromHeaders[declaration.name].push_back (declaration);
}

void NameTable::addSource (const std::vector<Declaration>& declarations, Findings& findings)
{
    for (auto& declaration : declarations)
    {
        const auto& headers = named (fromHeaders, declaration.name);
        if (std::any_of (headers.begin(), headers.end(),
                         [&] (const Declaration& h) { return declaration.declaresTheSame (h); }))
            continue; // every file that includes the header knows it already
        const Declaration* other = nullptr;
        for (auto& h : headers)
            if (declaration.meets (h))
            {
                other = &h;
                break;
            }
        if (other == nullptr)
            for (auto& s : named (fromSources, declaration.name))
                if (s.file != declaration.file && declaration.meets (s)
                    && !(declaration.declaresTheSame (s) && !(declaration.defines && s.defines)))
                {
                    other = &s;
                    break;
                }
        if (other != nullptr)
        {
            // Two declarations of one function, its parameter types spelled otherwise?
            const bool alike = !declaration.internal && !other->internal
                && declaration.kind == Declaration::Kind::function && other->kind == Declaration::Kind::function
                && declaration.exactScope == other->exactScope && declaration.signature != other->signature;
            findings.push_back ({ declaration.file, declaration.line,
                                  "'" + declaration.spelled() + "' is declared at file scope here and '"
                                      + other->spelled() + "' in " + other->file + ":" + std::to_string (other->line)
                                      + ": in one batch either could be found for the other; give each its own name"
                                      + (alike ? " (or, if both declare one function, spell its parameter types "
                                                 "alike: here ("
                                                 + declaration.signature + "), there (" + other->signature + "))"
                                               : "") });
        }
        // Stored even after a finding, so a third file is checked against this declaration too.
        fromSources[declaration.name].push_back (declaration);
    }
}
} // namespace batchcheck
