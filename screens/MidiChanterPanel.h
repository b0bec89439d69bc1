#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VornParameterManager;
class VornSource;
class VornTabGroup;

/** Screen 6, MIDI configuration: a tab group of three pages, the mapping
    ("_midi_parameter"), the chanter and keyboard ("_midi_chanter") and the
    console ("_midi_console"), its tab bar at the bottom. The screen holds no
    setting and handles no event; the pages do everything. The tab open last
    stays open while the screen is hidden. The sensor chanter's two pages are
    made and deleted again while the screen is built. Message thread only.
*/
class MidiChanterPanel : public juce::Component
{
public:
    static constexpr int width = 1024, height = 488;
    static constexpr int tabBarDepth = 40;

    /** The pages, by tab index. */
    enum Page
    {
        mappingPage = 0,
        chanterPage,
        consolePage,
        numPages
    };

    MidiChanterPanel (VornParameterManager& manager, VornSource& engine);
    ~MidiChanterPanel() override;

    VornTabGroup& getTabs() const noexcept { return *tabs; }

    void resized() override;

private:
    std::unique_ptr<VornTabGroup> tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiChanterPanel)
};
