#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

/** Brings up the application-wide model in the order its parts rely on, and
    tears it down in reverse: Translation, the shared parameter manager with
    the application-wide parameters, Translation taking LANGUAGE,
    NotationManager (taking NOTATION), the application-wide MIDI parameters
    and the MIDI assignment registry, the companions (such as the MIDI
    mapper's application-wide lists), and the reading of "vorn_config.xml".
    The application, the developer tool and the tests all start this way.

    Shut-down releases the companions (last first), the shared manager (which
    writes "vorn_config.xml" and deletes the application-wide parameters),
    then forgets the configuration's sections, then NotationManager and
    Translation. The engine must be gone by then.

    A model that only reads (a listing, a render, a window whose library
    another Cornavox holds) reads the configuration as every start does and
    never writes it: not at a change, not at its end.
*/
class ApplicationModel
{
public:
    /** Something application-wide that needs the MIDI registry and must exist
        before the configuration is read. */
    struct Companion
    {
        std::function<void()> acquire, release;
    };

    /** Whether the model may write "vorn_config.xml". */
    enum class Configuration
    {
        saved, ///< written at each change and at the end, as the application does
        readOnly ///< read at the start, never written while this model lives
    };

    /** CT */
    explicit ApplicationModel (std::vector<Companion> companions = {},
                               Configuration configuration = Configuration::saved);
    /** CT */
    ~ApplicationModel();

private:
    std::vector<Companion> companions;
    const bool wasReadOnly; ///< the configuration's state before this model

    JUCE_DECLARE_NON_COPYABLE (ApplicationModel)
};
