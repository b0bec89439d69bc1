#pragma once

// The main frame on an engine of the bench library, every widget bound to the
// engine's parameters and drawn by the look-and-feel, as the window holds it.

#include "BenchSupport.h"
#include "engine/VornSource.h"
#include "params/ApplicationModel.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"
#include "screens/VnMainFrame.h"
#include "ui/VornLookAndFeel.h"

#include <functional>
#include <memory>

namespace bench
{
struct FrameRig
{
    /** prepareLibrary may add files to the library before the engine reads it. */
    explicit FrameRig (const std::function<void (const juce::File& library)>& prepareLibrary = {})
    {
        auto library = home.folder.getChildFile ("Cornavox/Library");
        BagpipeLibrary().writeTo (library);
        if (prepareLibrary)
            prepareLibrary (library);
        model = std::make_unique<ApplicationModel> (VornSource::applicationCompanions (library));
        VornLookAndFeel::acquire();
        juce::LookAndFeel::setDefaultLookAndFeel (VornLookAndFeel::getInstance());
        engine = std::make_unique<VornSource> (library);
        // As after a first run whose news were read: no first-run page over the frame.
        VornParameterManager::requireGlobalParameter<VornBoolParameter> ("NEED_INIT").setValue (false, true);
        VornParameterManager::requireGlobalParameter<VornDoubleParameter> ("HINT_NUMBER").setValue (5.0, true);
        frame = std::make_unique<VnMainFrame> (*engine, engine->getParameters());
    }

    ~FrameRig()
    {
        frame.reset();
        engine.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        VornLookAndFeel::release();
        model.reset();
    }

    BenchHome home;
    std::unique_ptr<ApplicationModel> model;
    std::unique_ptr<VornSource> engine;
    std::unique_ptr<VnMainFrame> frame;
};
} // namespace bench
