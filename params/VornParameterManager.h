#pragma once

#include "params/VornParameter.h"

#include <functional>
#include <memory>
#include <stdexcept>

/** An ordered, owning list of parameters found by exact key.

    Two kinds exist. The engine's manager holds every sound parameter. The
    shared manager, an application-wide reference-counted object, holds no
    parameters of its own: it owns most application-wide preferences and
    writes the configuration file when one of them changes. Beside them stands
    the application-wide parameter list (language, notation, device lists,
    interface and MIDI preferences), seen through every manager's lookup.

    Lookups read the lists on any thread; the lists change only while a manager
    is built and at start-up and shut-down of the application-wide model, on
    the message thread.
*/
class VornParameterManager : public VornParameterOwner
{
public:
    using Builder = std::function<void (VornParameterManager&)>;

    /** CT: with true, the shared manager (no parameters of its own). With false,
        the engine's manager: builds the sound parameter set, then attaches every
        registered MIDI assignment record to the parameter of its key. */
    explicit VornParameterManager (bool isGlobal);

    /** CT: a manager holding what build adds (tests, tools); no records attached. */
    static std::unique_ptr<VornParameterManager> createWith (const Builder& build);

    /** Deletes the own parameters, the last first. */
    ~VornParameterManager() override;

    /** ANY: true for the shared manager. */
    bool isGlobal() const noexcept { return global; }

    /** OFF: appends a parameter; only while the manager is being built
        (afterwards it throws std::logic_error, as lookups run unlocked). */
    VornParameter& addParameter (std::unique_ptr<VornParameter> parameter);

    /** OFF: constructs a parameter in place and appends it (see addParameter). */
    template <typename ParameterType, typename... Args> ParameterType& add (Args&&... args)
    {
        auto parameter = std::make_unique<ParameterType> (std::forward<Args> (args)...);
        auto& result = *parameter;
        addParameter (std::move (parameter));
        return result;
    }

    /** OFF: gives every registered MIDI assignment record to the parameter of
        exactly its key (own list, then application-wide list). A record whose
        key neither list holds throws std::logic_error naming the key. */
    void attachMidiControls();

    /** ANY: own parameters in creation order. */
    int getNumParameters() const noexcept { return parameters.size(); }
    VornParameter* getParameterAt (int index) const noexcept { return parameters[index]; }

    /** ANY: the parameter of exactly this key from the own list, else from the
        application-wide list; for a key neither holds, the first own parameter
        (nullptr for a manager without parameters). Callers that bind or attach
        use findParameter or requireParameter instead. */
    VornParameter* getParameter (const juce::String& key) const;

    /** ANY: the parameter of exactly this key (own list, then application-wide), or nullptr. */
    VornParameter* findParameter (const juce::String& key) const;

    /** ANY: findParameter as ParameterType; a missing key or another class
        throws std::logic_error naming the key. */
    template <typename ParameterType = VornParameter> ParameterType& requireParameter (const juce::String& key) const
    {
        return requireAs<ParameterType> (findParameter (key), key);
    }

    /** ANY: the text of the String parameter that getParameter finds (empty for another class). */
    juce::String getStringValue (const juce::String& key) const;
    /** ANY: sets that String parameter with the owner call (nothing for another class). */
    void setStringValue (const juce::String& key, const juce::String& text);

    /** ANY: the parameter that MIDI assignment record index drives, or nullptr
        for an index outside the registry or a key this manager cannot see. */
    VornParameter* getMidiControlParameter (int index) const;

    /** Writes the configuration file, whichever parameter changed. */
    void parameterChanged (VornParameter* parameter) override;

    //==============================================================================
    /** ANY: the application-wide parameter of exactly this key, or nullptr. */
    static VornParameter* getGlobalParameter (const juce::String& key);

    /** ANY: getGlobalParameter as ParameterType, or nullptr when missing or of another class. */
    template <typename ParameterType> static ParameterType* findGlobalParameter (const juce::String& key)
    {
        return dynamic_cast<ParameterType*> (getGlobalParameter (key));
    }

    /** ANY: getGlobalParameter as ParameterType; missing or another class throws std::logic_error. */
    template <typename ParameterType = VornParameter>
    static ParameterType& requireGlobalParameter (const juce::String& key)
    {
        return requireAs<ParameterType> (getGlobalParameter (key), key);
    }

    /** ANY: the application-wide list in creation order. */
    static int getNumGlobalParameters();
    static VornParameter* getGlobalParameterAt (int index);

    /** CT: the first call creates the shared manager and the 14 application-wide
        preference, audio and general parameters; later calls only count. */
    static void acquireShared();

    /** CT: right after the first acquireShared: the 13 application-wide MIDI
        parameters (owned by the shared manager) and the registration of the 64
        MIDI-mappable parameters. Otherwise nothing. */
    static void createGlobalMidiParameters();

    /** CT: drops a reference; the last writes the configuration file, deletes
        the shared manager and every application-wide parameter (the last
        first), and empties the MIDI assignment registry. */
    static void releaseShared();

    /** ANY: the shared manager, or nullptr. */
    static VornParameterManager* getShared() noexcept;

    /** ANY: writes "vorn_config.xml" (see ConfigFile). */
    static void saveConfig();
    /** CT: reads "vorn_config.xml" (see ConfigFile). */
    static void loadConfig();

private:
    struct Unbuilt
    {
    };
    explicit VornParameterManager (Unbuilt);

    [[noreturn]] static void failLookup (const juce::String& key, const char* problem);

    template <typename ParameterType>
    static ParameterType& requireAs (VornParameter* parameter, const juce::String& key)
    {
        if (parameter == nullptr)
            failLookup (key, "does not exist");
        auto* typed = dynamic_cast<ParameterType*> (parameter);
        if (typed == nullptr)
            failLookup (key, "is of another class");
        return *typed;
    }

    const bool global;
    bool building = true;
    juce::OwnedArray<VornParameter> parameters;

    JUCE_DECLARE_NON_COPYABLE (VornParameterManager)
};
