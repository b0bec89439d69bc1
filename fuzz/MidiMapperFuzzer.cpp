// Raw MIDI bytes from a device through the MIDI mapper, as the engine hands
// them over block by block, with a chanter definition in force that may come
// from the input too: [".CTM" text "--MIDI--"] control bytes, MIDI stream.
// The first control byte picks the chanter type (the input's definition when
// it is valid), the second the chanter mode, switches and the notes the fake
// chanter has; the stream is cut into messages as a device driver cuts it.

#include "FuzzSupport.h"
#include "midi/MidiMapper.h"
#include "params/ApplicationModel.h"
#include "params/VornBoolParameter.h"
#include "params/VornParameterManager.h"

using namespace cornavox::fuzz;

namespace
{
struct Host final : MidiMapperHost
{
    int getChanterReferenceNote() const override { return 60; }
    bool chanterHasNote (int note) const override { return !sparse || note % 3 != 0; }
    void stopChanterForPanic() override { }
    void stopRecorderForPanic() override { }
    void selectPresetNamed (const juce::String&) override { }

    bool sparse = false;
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static auto& model = *new ApplicationModel(); // never destroyed, see FuzzSupport
    static auto& parameters = *new VornParameterManager (false); // never destroyed, see FuzzSupport

    auto [first, second] = split (data, size, "--MIDI--");
    const bool withDefinition = second.getSize() > 0 || first.getSize() == 0;
    const auto& definitionText = withDefinition ? first : second;
    const auto& stream = withDefinition ? second : first;

    const auto folder = scratchFolder ("mapper");
    if (withDefinition)
        writeFile (folder.getChildFile ("user.ctm"), definitionText.getData(), definitionText.getSize());

    MidiMapper::acquireGlobals (folder);
    {
        Host host;
        MidiMapper mapper (host, parameters);

        auto* bytes = static_cast<const uint8_t*> (stream.getData());
        auto remaining = static_cast<int> (stream.getSize());
        const uint8_t choice = remaining > 0 ? bytes[0] : 0;
        const uint8_t switches = remaining > 1 ? bytes[1] : 0;
        bytes += juce::jmin (2, remaining);
        remaining = juce::jmax (0, remaining - 2);

        const auto& definitions = MidiMapper::getDefinitions();
        auto userDefinition = MidiChanterDefinition::fromFile (folder.getChildFile ("user.ctm"));
        if (withDefinition && userDefinition->valid && (choice & 1) != 0)
            mapper.selectChanterType (userDefinition->id, true);
        else if (definitions.size() > 0)
            mapper.selectChanterType (definitions.getDefinition (choice % definitions.size())->id, (choice & 2) != 0);

        host.sparse = (switches & 0x80) != 0;
        mapper.selectChanterMode (switches % 20 - 3);
        for (auto [bit, key] : { std::pair { 0x20, "MIDI_CHANTER_ALTERATION" }, { 0x40, "MIDI_CHANTER_PITCHBEND" } })
            parameters.requireParameter<VornBoolParameter> (key).setValue ((switches & bit) != 0, false);
        mapper.refreshChanterNoteMap();

        juce::uint8 lastStatus = 0;
        int inBlock = 0;
        mapper.beginBlock();
        while (remaining > 0)
        {
            int used = 0;
            juce::MidiMessage message (bytes, remaining, used, lastStatus, 0.0, false);
            if (used <= 0)
                break;
            bytes += used;
            remaining -= used;
            lastStatus = message.getRawDataSize() > 0 ? message.getRawData()[0] : lastStatus;
            if (lastStatus >= 0xf0)
                lastStatus = 0;

            mapper.handleIncomingMessage (message);
            if (++inBlock == 8)
            {
                mapper.updateLastEventDisplay (false);
                mapper.beginBlock();
                inBlock = 0;
            }
        }
        mapper.updateLastEventDisplay (inBlock == 0);
        mapper.timerCallback();
        mapper.panic();
        mapper.beginBlock();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }
    MidiMapper::releaseGlobals();
    takeWarnings();
    return 0;
}
