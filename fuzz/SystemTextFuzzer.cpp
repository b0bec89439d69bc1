// Bytes from the system becoming text: as a name in a folder listing, as an
// argument or environment value through SystemText, and through the
// framework's own conversion. Any bytes give well-formed text, never a write
// past a string; text that is UTF-8 comes through as it stands, and a name
// that is not is kept apart from the listing's names.

#include "FuzzSupport.h"
#include "platform/FolderEntries.h"
#include "platform/SystemText.h"
#include "platform/Utf8Text.h"

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace cornavox::fuzz;

namespace
{
bool wellFormed (const juce::String& text)
{
    const auto* bytes = text.toRawUTF8();
    return Utf8Text::isValid (bytes, std::strlen (bytes));
}

void checkText (const juce::String& text)
{
    require (wellFormed (text), "the framework's strings hold well-formed UTF-8");
    int characters = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        ++characters;
    require (characters == text.length(), "a string's length agrees with its characters");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string bytes (reinterpret_cast<const char*> (data), size);
    const bool text = Utf8Text::isValid (bytes.data(), bytes.size()) && bytes.find ('\0') == std::string::npos;

    const auto decoded = SystemText::decode (bytes);
    require (decoded.has_value() == text, "the door takes exactly the bytes that are text");
    if (decoded)
        require (decoded->toStdString() == bytes, "text comes through the door as it stands");
    checkText (SystemText::readable (bytes));

    const auto sized = juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
    const auto terminated = juce::String::fromUTF8 (bytes.c_str());
    juce::String appended ("x");
    appended += bytes.c_str();
    for (auto& made : { sized, terminated, appended, juce::String (bytes) })
        checkText (made);
    if (text)
        require (sized.toStdString() == bytes, "the framework keeps text as it stands");

    // As a file's name: listed by name when it is text, kept apart when not.
    const auto name = bytes.substr (0, juce::jmin<size_t> (bytes.find_first_of (std::string ("/\0", 2)), 200));
    if (name.empty() || name == "." || name == "..")
        return 0;
    static const auto folder = scratchFolder ("names");
    const auto path = folder.getFullPathName().toStdString() + "/" + name;
    const int fd = ::open (path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    require (fd >= 0, "a name without '/' or a zero byte can be made");
    ::close (fd);

    const auto listing = FolderEntries::read (folder);
    const bool nameIsText = SystemText::decode (name).has_value();
    require (listing.entries.size() == (nameIsText ? 1u : 0u) && listing.oddEntries.size() == (nameIsText ? 0u : 1u),
             "a name is listed when it is text, and kept apart when it is not");
    if (!nameIsText)
        checkText (listing.oddEntries[0].name);
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        checkText (entry.getFile().getFullPathName());
    ::unlink (path.c_str());
    takeWarnings();
    return 0;
}
