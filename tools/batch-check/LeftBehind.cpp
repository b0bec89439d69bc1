#include "LeftBehind.h"

#include <algorithm>

namespace batchcheck
{
namespace
{
/** The words as written, for a message. */
std::string spelled (const Tokens& words)
{
    // A space goes in only where the token had one before it and text already exists, so the
    // message keeps the file's own spacing.
    std::string text;
    for (auto& word : words)
        text += (!text.empty() && word.spaceBefore ? " " : "") + word.text;
    return text;
}

const std::string& wordAt (const Tokens& words, size_t i)
{
    // The static empty string lets callers compare a word past the end without a bounds check, and
    // the returned reference stays valid.
    static const std::string none;
    return i < words.size() ? words[i].text : none;
}

/** The name in a pragma's ("NAME"). */
std::string quotedName (const Tokens& words)
{
    // The first string literal wins, and its first and last characters (the quotes) are cut off;
    // without a literal the result is empty.
    for (auto& w : words)
        if (w.kind == Token::Kind::literal && w.text.size() >= 2 && w.text.front() == '"')
            return w.text.substr (1, w.text.size() - 2);
    return {};
}
} // namespace

void LeftBehind::define (const std::string& name, int line)
{
    // operator[] adds the macro if it is new, and the whole may-set is replaced, so an earlier
    // #undef on this path is forgotten.
    auto& macro = macros[name];
    macro.may = isDefined;
    macro.line = line;
}

void LeftBehind::undefine (const std::string& name, int line)
{
    auto& macro = macros[name];
    // Each bit maps forward: a defined bit becomes as-found, and an as-found or undefined bit
    // becomes undefined. For example, defined-or-as-found (defined on one path) becomes
    // as-found-or-undefined.
    unsigned may = 0;
    if ((macro.may & isDefined) != 0)
        may |= asFound; // what the file defined, it takes back
    if ((macro.may & (asFound | isUndefined)) != 0)
        may |= isUndefined;
    if ((may & isUndefined) != 0)
        macro.line = line;
    macro.may = may;
}

int LeftBehind::defined (const std::string& name) const
{
    // Only a single certain state gives an answer: 1 for surely defined, 0 for surely undefined,
    // and -1 for unseen or mixed.
    const auto found = macros.find (name);
    if (found == macros.end())
        return -1;
    if (found->second.may == isDefined)
        return 1;
    if (found->second.may == isUndefined)
        return 0;
    return -1;
}

void LeftBehind::pragma (const Tokens& words, int line, const std::string& file, Findings& findings)
{
    const auto& first = wordAt (words, 0);
    const auto& second = wordAt (words, 1);
    const auto what = "#pragma " + spelled (words);
    // These leave nothing behind once the file ends.
    if (first == "once" || first == "message")
        return;
    if (first == "push_macro" || first == "pop_macro")
    {
        // push_macro saves the macro's may-bits and pop_macro restores them, so the two must be
        // paired within this file.
        const auto name = quotedName (words);
        auto& macro = macros[name];
        if (first == "push_macro")
            macro.pushed.push_back (macro.may);
        else if (macro.pushed.empty())
            findings.push_back ({ file, line,
                                  what
                                      + " restores what this file did not push: it would change the macro for the "
                                        "files after this one in its batch" });
        else
        {
            macro.may = macro.pushed.back();
            macro.pushed.pop_back();
        }
        return;
    }
    if (first == "pack")
    {
        // pack (), pack (n), pack (push[, n]), pack (pop[, n]), pack (show)
        const auto& argument = wordAt (words, 2);
        // Any number anywhere counts, so "pack (push, 4)" both pushes and changes the packing.
        const bool withSize
            = std::any_of (words.begin(), words.end(), [] (const Token& w) { return w.kind == Token::Kind::number; });
        // The argument is the word after "(", and ")" there means an empty "pack ()", which goes
        // back to the default.
        if (argument == "push")
        {
            push ("pack", what, line);
            if (withSize)
                change ("pack", what, line);
        }
        else if (argument == "pop")
            pop ("pack", what, line, file, findings);
        else if (argument == ")")
            settings["pack"].changed = false;
        else if (argument != "show")
            change ("pack", what, line);
        return;
    }
    if (first == "GCC")
    {
        // Under GCC, "visibility push" saves the old state and also sets a new one, hence both
        // calls. poison is always reported because nothing here takes it back.
        if (second == "push_options")
            push ("options", what, line);
        else if (second == "pop_options")
            pop ("options", what, line, file, findings);
        else if (second == "optimize" || second == "target")
            change ("options", what, line);
        else if (second == "reset_options")
            settings["options"].changed = false;
        else if (second == "visibility" && wordAt (words, 2) == "push")
        {
            push ("visibility", what, line);
            change ("visibility", what, line);
        }
        else if (second == "visibility" && wordAt (words, 2) == "pop")
            pop ("visibility", what, line, file, findings);
        else if (second == "poison")
            findings.push_back (
                { file, line, what + " poisons those names for the files after this one in its batch too" });
        // Warnings only, or the next loop only, or this file only.
        else if (second != "diagnostic" && second != "unroll" && second != "ivdep" && second != "novector"
                 && second != "system_header" && second != "warning" && second != "error" && second != "dependency")
            findings.push_back ({ file, line,
                                  "cannot tell what " + what
                                      + " leaves to the files after this one in its batch: the check knows the "
                                        "pragmas whose effect it can follow" });
        return;
    }
    if (first == "clang" && second == "diagnostic")
        return;
    findings.push_back ({ file, line,
                          "cannot tell what " + what
                              + " leaves to the files after this one in its batch: the check knows the pragmas "
                                "whose effect it can follow" });
}

void LeftBehind::push (const std::string& key, const std::string& pragma, int line)
{
    auto& setting = settings[key];
    setting.pushed.push_back (setting.changed);
    setting.pragma = pragma;
    setting.line = line;
}

void LeftBehind::pop (const std::string& key, const std::string& pragma, int line, const std::string& file,
                      Findings& findings)
{
    auto& setting = settings[key];
    if (setting.pushed.empty())
    {
        findings.push_back ({ file, line,
                              pragma
                                  + " pops what this file did not push: it would undo a setting of a file before "
                                    "this one in its batch" });
        return;
    }
    setting.changed = setting.pushed.back();
    setting.pushed.pop_back();
}

void LeftBehind::change (const std::string& key, const std::string& pragma, int line)
{
    auto& setting = settings[key];
    setting.changed = true;
    setting.pragma = pragma;
    setting.line = line;
}

LeftBehind LeftBehind::merge (const std::vector<LeftBehind>& paths)
{
    // A macro first met in a later path is marked as found, because earlier paths never touched
    // it. A macro already merged takes the union of the bits and the latest line. Example: path A
    // defines X and path B never names X, so X ends as defined-or-as-found and is reported "on
    // some paths".
    LeftBehind merged;
    for (auto& path : paths)
    {
        for (auto& [name, macro] : path.macros)
        {
            auto [into, fresh] = merged.macros.insert ({ name, macro });
            if (fresh)
            {
                // The paths before this one that never met the macro left it as found.
                if (&path != &paths.front())
                    into->second.may |= asFound;
                continue;
            }
            into->second.may |= macro.may;
            into->second.line = std::max (into->second.line, macro.line);
        }
        for (auto& [name, macro] : merged.macros)
            if (path.macros.count (name) == 0)
                macro.may |= asFound;
        for (auto& [key, setting] : path.settings)
        {
            auto [into, fresh] = merged.settings.insert ({ key, setting });
            if (!fresh && !(into->second == setting))
            {
                // The branches leave it differently: as if changed, at the latest of them.
                if (setting.line > into->second.line)
                    into->second = setting;
                into->second.changed = true;
            }
        }
    }
    return merged;
}

void LeftBehind::report (const std::string& file, bool header, Findings& findings) const
{
    for (auto& [name, macro] : macros)
    {
        // Any mix of bits means the state depends on which #if branch ran.
        const auto somePaths
            = macro.may != isDefined && macro.may != isUndefined ? " on some paths through its #if" : "";
        // For a header, defines and undefines left at the end are not reported, but unpopped
        // push_macro and settings still are.
        if (!header && (macro.may & isDefined) != 0)
            findings.push_back ({ file, macro.line,
                                  "macro " + name + " is still defined at the end of the file" + somePaths
                                      + ": it would rewrite the files after this one in its batch (#undef it)" });
        else if (!header && (macro.may & isUndefined) != 0)
            findings.push_back ({ file, macro.line,
                                  "macro " + name + " is undefined here and stays so past the end of the file"
                                      + somePaths
                                      + ": the files after this one in its batch would lose it (put what needs it "
                                        "gone between #pragma push_macro and pop_macro)" });
        // A push_macro still on the stack is reported even when the may-bits end as found.
        if (!macro.pushed.empty())
            findings.push_back ({ file, macro.line,
                                  "#pragma push_macro (\"" + name
                                      + "\") has no pop_macro by the end of the file: the files after this one in "
                                        "its batch would find it pushed" });
    }
    // A setting is reported if it ends changed or if a push was never popped.
    for (auto& [key, setting] : settings)
        if (setting.changed || !setting.pushed.empty())
            findings.push_back ({ file, setting.line,
                                  setting.pragma
                                      + " is still in force at the end of the file: it would change how the files "
                                        "after this one in its batch are compiled (restore it before the end)" });
}
} // namespace batchcheck
