/*
 * Loads the three embedded dictionaries into per-language tables the first time the shared
 * instance is acquired, and hands MessageTable two callbacks so its messages are looked up in
 * these tables. Labels are looked up by an atomic current index, either into the current language
 * or into a language named by the caller. The index changes through the LANGUAGE parameter
 * (parameterChanged) or through setLanguage, and listeners get a change message.
 * bindLanguageParameter needs the dictionaries already loaded, since it builds one parameter item
 * per loaded language.
 */
#include "params/Translation.h"

#include "base/MessageTable.h"
#include "params/SharedSingleton.h"

#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "platform/AppFolders.h"
#include "platform/XmlFiles.h"

#include "CoreResources.h"

namespace
{
// The one instance that acquire, release and getInstance share.
SharedSingleton<Translation> sharedTranslation;

juce::StringArray embeddedDictionaries()
{
    juce::StringArray documents;
    // This order fixes the language indices and the LANGUAGE item ids: the first named dictionary
    // becomes index 0, which is current at start.
    for (auto [data, size] : { std::pair { CoreResources::dictionary_en_xml, CoreResources::dictionary_en_xmlSize },
                               std::pair { CoreResources::dictionary_fr_xml, CoreResources::dictionary_fr_xmlSize },
                               std::pair { CoreResources::dictionary_es_xml, CoreResources::dictionary_es_xmlSize } })
        documents.add (juce::String::fromUTF8 (data, size));
    return documents;
}

/** The dictionaries' names of the languages of our own messages. */
juce::String nameOf (MessageTable::Language language)
{
    // Any language other than French or Spanish falls through to "english". The returned names
    // must equal the dictionaries' language attributes exactly, because currentLanguage and textIn
    // compare them with ==.
    switch (language)
    {
    case MessageTable::Language::french:
        return juce::CharPointer_UTF8 ("fran\xc3\xa7"
                                       "ais");
    case MessageTable::Language::spanish:
        return juce::CharPointer_UTF8 ("espa\xc3\xb1"
                                       "ol");
    case MessageTable::Language::english:
        break;
    }
    return "english";
}

// Maps the shared instance's current language name back to a MessageTable language; no instance,
// or a name matching neither French nor Spanish, gives english.
MessageTable::Language currentLanguage()
{
    auto* instance = Translation::getInstance();
    const auto name = instance != nullptr ? instance->getCurrentLanguage() : juce::String();
    for (auto language : { MessageTable::Language::french, MessageTable::Language::spanish })
        if (name == nameOf (language))
            return language;
    return MessageTable::Language::english;
}

// Looks the label up in the named language rather than the current one, returning the label itself
// when there is no instance or no entry.
juce::String textIn (const juce::String& label, MessageTable::Language language)
{
    auto* instance = Translation::getInstance();
    return instance != nullptr ? instance->getText (label, nameOf (language)) : label;
}
} // namespace

void Translation::acquire()
{
    sharedTranslation.acquire ([] { return new Translation (embeddedDictionaries()); });
    // Runs on every acquire, not only the one that creates the instance.
    MessageTable::useDictionaries (currentLanguage, textIn);
}

void Translation::release()
{
    sharedTranslation.release();
}

Translation* Translation::getInstance() noexcept
{
    return sharedTranslation.get();
}

juce::String Translation::translate (const juce::String& label)
{
    if (auto* instance = getInstance())
        return instance->getText (label);
    return label;
}

// The library folder is read once here, so getUserManualPath keeps using the folder as it was at
// construction.
Translation::Translation (const juce::StringArray& dictionaryDocuments)
    : libraryFolder (AppFolders::getLibraryFolder().getFullPathName())
{
    for (auto& document : dictionaryDocuments)
    {
        Message error;
        auto bytes = document.toRawUTF8();
        // A document that fails to parse is skipped and its error is dropped.
        if (auto root = XmlFiles::parse (bytes, std::strlen (bytes), error))
            loadDictionary (*root);
    }
}

Translation::~Translation()
{
    // Only when the order of shut-down was broken does LANGUAGE outlive us.
    if (auto* language = VornParameterManager::getGlobalParameter ("LANGUAGE");
        language != nullptr && language->getOwner() == this)
        language->setOwner (nullptr);
}

void Translation::loadDictionary (const juce::XmlElement& dictionary)
{
    auto name = dictionary.getStringAttribute ("language");
    if (name.isEmpty())
        return;

    // A second dictionary of the same language adds the entries the first lacks.
    auto existing = std::find_if (languages.begin(), languages.end(), [&] (auto& l) { return l.name == name; });
    if (existing == languages.end())
    {
        languages.push_back ({ name, dictionary.getStringAttribute ("user_manual"), {} });
        existing = std::prev (languages.end());
    }
    auto& language = *existing;

    // Only the first named dictionary moves the index from -1 to 0; later ones leave the current
    // language alone.
    if (currentIndex.load() < 0)
        currentIndex.store (0);

    // The first entry of a label wins; an empty text counts as no entry.
    for (auto* entry : dictionary.getChildIterator())
    {
        auto label = entry->getStringAttribute ("label");
        auto text = entry->getStringAttribute ("translation");
        if (label.isNotEmpty() && text.isNotEmpty())
            language.entries.emplace (label, text);
    }
}

juce::String Translation::getText (const juce::String& label) const
{
    auto index = currentIndex.load();
    // The index is -1 until a named dictionary is loaded, and then every label comes back
    // unchanged.
    if (!juce::isPositiveAndBelow (index, static_cast<int> (languages.size())))
        return label;

    auto& entries = languages[static_cast<size_t> (index)].entries;
    auto found = entries.find (label);
    return found != entries.end() ? found->second : label;
}

juce::String Translation::getText (const juce::String& label, const juce::String& languageName) const
{
    // A language name that matches no loaded dictionary returns the label unchanged.
    for (auto& language : languages)
        if (language.name == languageName)
        {
            auto found = language.entries.find (label);
            return found != language.entries.end() ? found->second : label;
        }
    return label;
}

juce::StringArray Translation::getLanguages() const
{
    juce::StringArray names;
    for (auto& language : languages)
        names.add (language.name);
    return names;
}

juce::String Translation::getCurrentLanguage() const
{
    auto index = currentIndex.load();
    return index >= 0 ? languages[static_cast<size_t> (index)].name : juce::String();
}

void Translation::bindLanguageParameter()
{
    auto& parameter = VornParameterManager::requireGlobalParameter<VornStringEnumParameter> ("LANGUAGE");
    languageParameter = &parameter;
    parameter.setOwner (this);
    // Item ids are index plus one, so with three dictionaries they run from 1 to 3.
    for (size_t i = 0; i < languages.size(); ++i)
        parameter.addItem (static_cast<int> (i) + 1, languages[i].name);
    // The owner call reaches parameterChanged, which makes index 0 current.
    parameter.selectId (1, false);
}

void Translation::parameterChanged (VornParameter* parameter)
{
    if (parameter == nullptr || parameter != languageParameter)
        return;

    // An id outside the items, such as 0, gives an index out of range and is ignored.
    auto index = languageParameter->getSelectedId() - 1;
    if (!juce::isPositiveAndBelow (index, static_cast<int> (languages.size())))
        return;

    // exchange tells listeners only when the index really moves.
    if (currentIndex.exchange (index) != index)
        sendChangeMessage();
}

void Translation::setLanguage (const juce::String& name)
{
    if (name == getCurrentLanguage())
        return;

    for (size_t i = 0; i < languages.size(); ++i)
    {
        if (languages[i].name != name)
            continue;
        currentIndex.store (static_cast<int> (i));
        if (languageParameter != nullptr)
            languageParameter->selectId (static_cast<int> (i) + 1, true);
    }

    // Sent for an unknown name too, although the language stays the same.
    sendChangeMessage();
}

void Translation::loadFromConfig (const juce::XmlElement& languageElement)
{
    // A missing attribute gives an empty name, which matches no dictionary.
    setLanguage (languageElement.getStringAttribute ("language"));
}

void Translation::saveToConfig (juce::XmlElement& configuration) const
{
    // Writes the name that loadFromConfig passes to setLanguage when it reads the file back.
    configuration.createNewChildElement ("LANGUAGE")->setAttribute ("language", getCurrentLanguage());
}

juce::String Translation::getUserManualPath() const
{
    auto index = currentIndex.load();
    auto manual = index >= 0 ? languages[static_cast<size_t> (index)].userManual : juce::String();
    // With no dictionary or no user_manual attribute this yields the library folder followed by
    // "/".
    return libraryFolder + "/" + manual;
}
