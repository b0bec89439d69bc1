#include "EngineFixtures.h"
#include "midi/KorvelControl.h"

#include <gtest/gtest.h>

namespace cornavox::test
{

// A sensor chanter in raw mode sends fingerings, not notes: the engine must
// play the notes its fingering map gives, and keep the map in the preset.
TEST (EngineSensorChanter, FingeringsPlayTheMappedNotesAndThePresetKeepsTheMap)
{
    EngineRig rig (48000.0, 256,
                   [] (const juce::File& library)
                   {
                       library.getChildFile ("ghb.KRM").replaceWithText (
                           "<MAPPING_CHANTER><MAPPING fingering=\"XXXXXXXO\" note=\"0\"/>"
                           "<MAPPING fingering=\"XXXXXXOO\" note=\"2\"/></MAPPING_CHANTER>");
                   });
    rig.list ("MIDI_CHANTER_TYPE_DEFAULT").selectId (131015, false); // Korvel - GHB standard, raw
    EngineRig::runMessages();
    auto& maps = rig.list ("SENSOR_MAPPING_LIST");
    ASSERT_EQ (maps.getNumItems(), 1);
    maps.selectId (maps.getItemId (0), false);
    rig.block(); // the preview of the first entry

    rig.block ({ juce::MidiMessage::controllerEvent (1, 95, 0x7F) });
    const int first = rig.note ("CURRENT_NOTE").getValue();
    rig.block ({ juce::MidiMessage::controllerEvent (1, 95, 0x3F) });
    EXPECT_EQ (rig.note ("CURRENT_NOTE").getValue(), first + 2);

    auto preset = rig.engine->createPresetXml();
    ASSERT_NE (preset, nullptr);
    auto* korvel = preset->getChildByName ("KORVEL");
    ASSERT_NE (korvel, nullptr);
    EXPECT_EQ (korvel->getStringAttribute ("fingering"), "ghb.KRM");
}
} // namespace cornavox::test
