#include "platform/SystemText.h"

#include "OwnMessageBuilders.h"

#include "base/ControlCharacters.h"
#include "platform/Utf8Text.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

std::optional<juce::String> SystemText::decode (const char* bytes, size_t size)
{
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()) || std::memchr (bytes, 0, size) != nullptr
        || !Utf8Text::isValid (bytes, size))
        return std::nullopt;
    return juce::String::fromUTF8 (bytes, static_cast<int> (size));
}

std::optional<juce::String> SystemText::decode (const std::string& bytes)
{
    return decode (bytes.data(), bytes.size());
}

juce::String SystemText::readable (const char* bytes, size_t size)
{
    std::string shown;
    shown.reserve (size);
    for (size_t i = 0; i < size;)
    {
        const auto byte = static_cast<unsigned char> (bytes[i]);
        size_t length = 1;
        if (byte >= 0x80)
        {
            // The longest prefix that is one well-formed character, if any.
            length = 0;
            for (size_t n = 2; n <= 4 && i + n <= size && length == 0; ++n)
                if (Utf8Text::isValid (bytes + i, n))
                    length = n;
        }
        if (length == 0)
        {
            shown += ControlCharacters::escape (byte);
            ++i;
        }
        else
        {
            ControlCharacters::appendEscaped (shown, bytes + i, length);
            i += length;
        }
    }
    return juce::String::fromUTF8 (shown.data(), static_cast<int> (juce::jmin<size_t> (shown.size(), INT_MAX)));
}

juce::String SystemText::readable (const std::string& bytes)
{
    return readable (bytes.data(), bytes.size());
}

juce::String SystemText::shown (const juce::String& text)
{
    return text.replace (juce::String::charToString (0xfffd), "\\x??");
}

SystemText::Variable SystemText::environment (const char* name)
{
    Variable variable;
    if (const char* value = std::getenv (name))
    {
        const auto size = std::strlen (value);
        variable.set = true;
        variable.text = decode (value, size);
        variable.readable = readable (value, size);
    }
    return variable;
}

Status SystemText::workingDirectory (juce::File& folder)
{
    std::vector<char> buffer (PATH_MAX);
    while (::getcwd (buffer.data(), buffer.size()) == nullptr)
    {
        if (errno != ERANGE || buffer.size() > (1u << 20))
            return Status::fail (Messages::workingDirectoryUnreadable (juce::String (std::strerror (errno))));
        buffer.resize (buffer.size() * 2);
    }

    const auto size = std::strlen (buffer.data());
    const auto text = decode (buffer.data(), size);
    if (!text.has_value() || !text->startsWithChar ('/'))
        return Status::fail (Messages::workingDirectoryNotText (readable (buffer.data(), size)));
    folder = juce::File (*text);
    return Status::ok();
}

Status SystemText::fromWorkingDirectory (const juce::String& path, juce::File& file)
{
    if (path.startsWithChar ('/'))
    {
        file = juce::File (path);
        return Status::ok();
    }

    juce::File folder;
    if (auto found = workingDirectory (folder); found.failed())
        return Status::fail (Messages::relativePathUnusable (path, found.getMessage()));
    // "./" first, so that the framework takes a leading '~' as a name.
    file = folder.getChildFile ("./" + path);
    return Status::ok();
}

Status SystemText::arguments (int argc, const char* const* argv, juce::StringArray& texts)
{
    texts.clear();
    for (int i = 1; i < argc; ++i)
    {
        const auto size = std::strlen (argv[i]);
        const auto text = decode (argv[i], size);
        if (!text.has_value())
            return Status::fail (Messages::argumentNotText (i, readable (argv[i], size)));
        texts.add (*text);
    }
    return Status::ok();
}

juce::String SystemText::errorText (int error)
{
    return juce::String::fromUTF8 (std::strerror (error));
}

juce::String SystemText::lastErrorText()
{
    return errorText (errno);
}

Message SystemText::lastError()
{
    return Messages::systemError (lastErrorText());
}
