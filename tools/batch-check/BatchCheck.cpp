// cornavox-batch-check: refuses what would let a source file mean something
// else once it is compiled in a batch with the other files of its target.
//
// A batch (a unity build) is one translation unit made of several .cpp files
// put end to end, so whatever one file leaves at file scope reaches the files
// after it: a using-directive or a using-declaration changes what their
// unqualified names find, a macro rewrites their tokens, a pragma changes how
// they are laid out or compiled, and a helper of a name they use becomes an
// overload that can win over theirs, or hides it. None of these needs to
// break the build to change what the program does. So, in each .cpp of a
// target compiled in batches:
// - no `using namespace` and no using-declaration (`using a::b;`) at
//   namespace scope, written out or made by a macro;
// - every macro a .cpp defines is undefined again before its end, on every
//   path through its #if groups, and no macro it did not define is left
//   undefined (#pragma push_macro / pop_macro restore one); no macro holds
//   `using` or `namespace`;
// - no #pragma pack, GCC optimize, target or visibility still in force at its
//   end, and no pragma whose effect the check cannot follow;
// - no name declared at namespace scope (a helper, a constant, a type, an
//   alias, an enumerator) meets a name another .cpp of the target, or a
//   header beside them, declares, unless both declare one thing (see
//   NameTable). Out-of-line definitions (`Widget::paint`, `ui::step`) name
//   nothing new.
// The headers of the target's folders (.h, .hpp, .inc...) are read too: a
// using-directive, a macro holding `using` and a lasting pragma are refused
// there as well, and their macros are expanded in the sources. Where the
// check cannot follow a file, it refuses it, naming the line, rather than
// skip part of it.
//
// usage: cornavox-batch-check STAMP FILE...
// Prints "file:line: problem" for each finding and exits 1, or writes STAMP
// and exits 0. A file that cannot be read is a finding. With
// CORNAVOX_BATCH_CHECK_LIST set, it lists the names each source declares.

#include "DeclarationReader.h"
#include "Lexer.h"
#include "NameTable.h"
#include "Preprocessor.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

namespace
{
bool isSource (const std::string& file)
{
    const auto dot = file.rfind ('.');
    const auto extension = dot == std::string::npos ? std::string() : file.substr (dot + 1);
    return extension == "cpp" || extension == "cc" || extension == "cxx" || extension == "c++" || extension == "C"
        || extension == "c";
}

/** A file's tokens, or none with a finding when it cannot be read. */
batchcheck::Tokens tokensOf (const std::string& file, batchcheck::Findings& findings)
{
    std::ifstream in (file, std::ios::binary);
    if (!in)
    {
        findings.push_back ({ file, 0, "cannot be read" });
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    return batchcheck::Lexer (text.str(), file, findings).run();
}

bool definesMacros (const batchcheck::Tokens& tokens)
{
    for (size_t i = 0; i + 1 < tokens.size(); ++i)
        if (tokens[i].is ("#") && tokens[i].startsLine && tokens[i + 1].is ("define"))
            return true;
    return false;
}

/** What the compiler reads of tokens, with the macros of known expanded. */
batchcheck::Tokens preprocessed (batchcheck::Tokens tokens, const std::string& file, bool header,
                                 const batchcheck::MacroExpander& known, batchcheck::Findings& findings)
{
    batchcheck::Preprocessor preprocessor (file, header, findings);
    preprocessor.know (known);
    return preprocessor.run (std::move (tokens));
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: cornavox-batch-check STAMP FILE...\n";
        return 2;
    }
    std::vector<std::string> headers, sources;
    for (int a = 2; a < argc; ++a)
        (isSource (argv[a]) ? sources : headers).push_back (argv[a]);

    batchcheck::Findings findings;
    // The headers' macros first, so that a header or a source using one reads what it makes.
    std::vector<batchcheck::Tokens> headerTokens;
    batchcheck::MacroExpander headerMacros;
    for (auto& header : headers)
    {
        headerTokens.push_back (tokensOf (header, findings));
        if (definesMacros (headerTokens.back()))
        {
            batchcheck::Findings reportedBelow;
            batchcheck::Preprocessor preprocessor (header, true, reportedBelow);
            preprocessor.run (headerTokens.back());
            headerMacros.adopt (preprocessor.macros());
        }
    }
    batchcheck::NameTable names;
    for (size_t h = 0; h < headers.size(); ++h)
    {
        const auto tokens = preprocessed (std::move (headerTokens[h]), headers[h], true, headerMacros, findings);
        names.addHeader (batchcheck::DeclarationReader (tokens, headers[h], findings).run());
    }
    const bool list = std::getenv ("CORNAVOX_BATCH_CHECK_LIST") != nullptr;
    for (auto& source : sources)
    {
        const auto tokens = preprocessed (tokensOf (source, findings), source, false, headerMacros, findings);
        const auto declared = batchcheck::DeclarationReader (tokens, source, findings).run();
        if (list)
            for (auto& d : declared)
                std::cout << source << ":" << d.line << ": " << d.exactScope << d.name
                          << (d.kind == batchcheck::Declaration::Kind::function ? " (" + d.signature + ")" : "")
                          << (d.internal ? " internal" : "") << "\n";
        names.addSource (declared, findings);
    }

    for (auto& f : findings)
        std::cerr << f.file << ":" << f.line << ": " << f.problem << "\n";
    if (!findings.empty())
        return 1;
    std::ofstream (argv[1]) << "checked\n";
    return 0;
}
