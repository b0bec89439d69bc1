#pragma once

#include "params/ApplicationModel.h"
#include "params/ConfigFile.h"
#include "params/VornParameter.h"
#include "support/TestSupport.h"

namespace cornavox::test
{
/** An owner that counts its calls. */
struct OwnerProbe : VornParameterOwner
{
    int calls = 0;
    VornParameter* last = nullptr;

    void parameterChanged (VornParameter* parameter) override
    {
        ++calls;
        last = parameter;
    }
};

/** A change listener that counts its callbacks while it is attached. */
struct ListenerProbe : juce::ChangeListener
{
    explicit ListenerProbe (juce::ChangeBroadcaster& b)
        : broadcaster (b)
    {
        broadcaster.addChangeListener (this);
    }
    ~ListenerProbe() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }

    /** Delivers pending messages and returns the callbacks counted so far, then resets. */
    int delivered()
    {
        deliverPostedMessages();
        auto result = calls;
        calls = 0;
        return result;
    }

    juce::ChangeBroadcaster& broadcaster;
    int calls = 0;
};

/** The application-wide model brought up over an empty library folder, or over
    a configuration file written beforehand. */
struct FreshModel
{
    explicit FreshModel (const juce::MemoryBlock* configurationBytes = nullptr)
    {
        clearConfiguration();
        if (configurationBytes != nullptr)
        {
            ConfigFile::getFile().getParentDirectory().createDirectory();
            juce::FileOutputStream out (ConfigFile::getFile());
            if (configurationBytes->getSize() > 0)
                out.write (configurationBytes->getData(), configurationBytes->getSize());
        }
        model = std::make_unique<ApplicationModel>();
    }

    ~FreshModel()
    {
        model.reset();
        clearConfiguration();
    }

    static void clearConfiguration()
    {
        juce::Array<juce::File> files;
        auto folder = ConfigFile::getFile().getParentDirectory();
        folder.findChildFiles (files, juce::File::findFiles, false, "vorn_config*");
        for (auto& file : files)
            file.deleteFile();
    }

    std::unique_ptr<ApplicationModel> model;
};
} // namespace cornavox::test
