#pragma once

#include "params/VornParameterOwner.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <unordered_map>
#include <vector>

class VornEnumParameter;

/** Turns translation labels ("_error") into text of the interface language.

    The dictionaries (documents with root DICTIONNAIRE, attributes language and
    user_manual, one MOT child per entry with attributes label and translation)
    are loaded once into per-language tables that never change afterwards, and
    the current language is an atomic index, so translate may run on any
    thread. The language is chosen through the application-wide list parameter
    LANGUAGE, whose owner this is; listeners are told after every change of
    language.

    One shared instance lives from start-up to shut-down (acquire/release):
    the first application-wide object created and the last one deleted, since
    parameters that show translated texts follow it.
*/
class Translation : public juce::ChangeBroadcaster, public VornParameterOwner
{
public:
    /** CT: adds a reference; the first creates the shared instance from the embedded
        dictionaries (English, French, Spanish). */
    static void acquire();
    /** CT: drops a reference; the last deletes the shared instance. */
    static void release();
    /** CT: holds the shared instance for its lifetime (acquire, then release). */
    struct Hold
    {
        Hold() { acquire(); }
        ~Hold() { release(); }
        Hold (const Hold&) = delete;
        Hold& operator= (const Hold&) = delete;
    };

    /** ANY: the shared instance, or nullptr outside start-up..shut-down. */
    static Translation* getInstance() noexcept;

    /** ANY: the text of label in the shared instance's current language, or
        label itself when there is no entry (or no shared instance). */
    static juce::String translate (const juce::String& label);

    /** Loads dictionary documents in order; unreadable ones and ones without
        a language name are skipped. The shared instance uses the embedded three. */
    explicit Translation (const juce::StringArray& dictionaryDocuments);
    ~Translation() override;

    /** ANY: the text of label in the current language, or label itself. */
    juce::String getText (const juce::String& label) const;

    /** ANY: the text of label in the language named languageName (as
        getLanguages names it), or label itself. */
    juce::String getText (const juce::String& label, const juce::String& languageName) const;

    /** ANY: language names in loading order ("english", "français", "español"). */
    juce::StringArray getLanguages() const;
    /** ANY: the current language's name (empty when no dictionary loaded). */
    juce::String getCurrentLanguage() const;
    /** ANY: index into getLanguages(), -1 when no dictionary loaded. */
    int getCurrentLanguageIndex() const noexcept { return currentIndex.load(); }

    /** CT: takes LANGUAGE, becomes its owner, adds one item per language (ids from 1,
        labelled with the names) and selects id 1 with the owner call. */
    void bindLanguageParameter();

    /** CT: the owner call of LANGUAGE: switches to the selected language and
        tells the listeners when it differs. Does not write the configuration. */
    void parameterChanged (VornParameter* parameter) override;

    /** CT: makes the named language current and selects it in LANGUAGE quietly;
        an unknown name keeps the current language. Listeners are told unless
        the name already is the current language. */
    void setLanguage (const juce::String& name);

    /** CT: applies the LANGUAGE element of the configuration file. */
    void loadFromConfig (const juce::XmlElement& languageElement);
    /** CT: appends the LANGUAGE element (current language) to the configuration element. */
    void saveToConfig (juce::XmlElement& configuration) const;

    /** ANY: the library folder, "/", and the current language's user manual path. */
    juce::String getUserManualPath() const;

private:
    struct LabelHash
    {
        size_t operator() (const juce::String& s) const noexcept { return static_cast<size_t> (s.hash()); }
    };

    struct Language
    {
        juce::String name, userManual;
        std::unordered_map<juce::String, juce::String, LabelHash> entries;
    };

    void loadDictionary (const juce::XmlElement& dictionary);

    std::vector<Language> languages;
    juce::String libraryFolder;
    std::atomic<int> currentIndex { -1 };
    VornEnumParameter* languageParameter = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Translation)
};
