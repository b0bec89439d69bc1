#include "engine/PresetLoader.h"

#include "effects/EffectChain.h"
#include "effects/EffectSource.h"
#include "engine/AudioThreadGate.h"
#include "engine/BlockProcessor.h"
#include "engine/EngineHandles.h"
#include "engine/EngineTuning.h"
#include "engine/NumberText.h"
#include "engine/PresetLibrary.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "engine/VornSource.h"
#include "midi/KorvelControl.h"
#include "midi/MidiMapper.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"
#include "platform/XmlFiles.h"

namespace
{
/** The value of the attribute called name, the last one when a preset repeats it. */
bool findAttribute (const juce::XmlElement& element, const char* name, juce::String& value)
{
    bool found = false;
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        if (element.getAttributeName (i) == name)
        {
            value = element.getAttributeValue (i);
            found = true;
        }
    }
    return found;
}

juce::String textOf (const juce::XmlElement& element, const char* name, const juce::String& fallback)
{
    juce::String value;
    return findAttribute (element, name, value) ? value : fallback;
}

double numberOf (const juce::XmlElement& element, const char* name, double fallback)
{
    juce::String value;
    return findAttribute (element, name, value) ? value.getDoubleValue() : fallback;
}

int integerOf (const juce::XmlElement& element, const char* name, int fallback)
{
    juce::String value;
    return findAttribute (element, name, value) ? XmlFiles::parseInt (value).value_or (fallback) : fallback;
}

/** As the framework reads a boolean attribute: "1", "true" or "yes" in any case. */
bool flagOf (const juce::XmlElement& element, const char* name, bool fallback)
{
    juce::String value;
    if (!findAttribute (element, name, value))
        return fallback;
    const auto first = value.trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

juce::String number (double value)
{
    return NumberText::general (value, 20);
}

/** The picture of a preset without one, after its chanter's instrument. */
juce::String pictureForChanter (const juce::String& instrument)
{
    juce::String picture = "ghb.png";
    const std::pair<const char*, const char*> matches[] = { { "uil", "uilleanpipe.png" },
                                                            { "gaita", "gaita.png" },
                                                            { "biniou", "biniou_koz.png" },
                                                            { "musette", "cornemuse_centre.png" } };
    for (auto& [part, file] : matches)
        if (instrument.containsIgnoreCase (part))
            picture = file;
    return picture;
}
} // namespace

PresetLoader::PresetLoader (VornSource& owningEngine)
    : engine (owningEngine)
{
}

//==============================================================================
std::unique_ptr<juce::XmlElement> PresetLoader::createPresetXml() const
{
    const auto& h = engine.getHandles();
    const auto& mapper = engine.getMidiMapper();

    auto preset = std::make_unique<juce::XmlElement> ("PRESET");
    preset->setAttribute ("VERSION", 3);
    preset->setAttribute ("NAME", h.presetName.getValue());
    preset->setAttribute ("GLOBALPITCH", number (engine.getTuning().getFactor()));
    preset->setAttribute ("GLOBALTRANSPOSITION", juce::roundToInt (h.tone.getValue()));
    preset->setAttribute ("BOURDONPRESENCE", number (h.balance.getValue()));
    preset->setAttribute ("IMAGE", h.presetImage.getValue());
    preset->setAttribute ("GAIN", number (h.gain.getValue()));
    preset->setAttribute ("VALVEON", h.valveOn.getValue() ? 1 : 0);
    preset->setAttribute ("VALVEVOLUME", number (h.valveVolume.getValue()));
    preset->setAttribute ("MODE", mapper.getChanterModes()[mapper.getCurrentModeIndex()].getId());

    engine.getChanter().saveToXml (*preset);
    engine.getDrones().saveVoice (*preset);
    engine.getKorvelControl().savePresetXml (*preset);
    engine.getEffects().saveToXml (*preset);
    mapper.savePresetXml (*preset);
    return preset;
}

bool PresetLoader::loadPreset (const juce::XmlElement& preset)
{
    bool loaded = false;
    whileLoading ([&] { loaded = applyPreset (preset); });
    return loaded;
}

void PresetLoader::whileLoading (const std::function<void()>& change)
{
    if (loading.load())
    {
        change();
        return;
    }

    auto& processor = engine.getBlockProcessor();

    loading.store (true);
    waitForAudioBlock();

    // A loaded voice starts again on its first note: the note being played goes on.
    const int note = engine.getChanter().isSounding() ? processor.getCurrentNote() : -1;
    change();
    if (note >= 0)
        processor.resumeNote (note);

    loading.store (false);
}

bool PresetLoader::applyPreset (const juce::XmlElement& preset)
{
    const auto& h = engine.getHandles();
    auto& effects = engine.getEffects();
    auto& chanter = engine.getChanter();
    auto& mapper = engine.getMidiMapper();
    const int version = EffectChain::presetVersionOf (preset);

    effects.resetToDefaults();

    // Presets of older versions keep the humanize settings as attributes.
    for (auto [parameter, name] :
         { std::pair { &h.humanizeTone, "HUMANIZEPITCH" }, std::pair { &h.humanizeVolume, "HUMANIZEVOLUME" },
           std::pair { &h.humanizeRate, "HUMANIZERATE" } })
        parameter->setValueQuantised (numberOf (preset, name, parameter->getDefaultValue()), true);
    h.humanizeOn.setValue (flagOf (preset, "HUMANIZEON", false), true);

    chanter.loadSecondVoice (nullptr);
    mapper.resetPresetSettings();
    engine.getKorvelControl().loadPresetXml (XmlFiles::findChildIgnoringCase (preset, "KORVEL"));

    for (auto* child : preset.getChildIterator())
    {
        const auto& tag = child->getTagName();
        if (tag.equalsIgnoreCase ("VOICE"))
        {
            if (child->getBoolAttribute ("ISCHANTER", true))
            {
                if (!chanter.loadVoice (*child))
                    return false;
                chanter.setTempered (h.tempered.getValue());
                chanter.updatePitch();
            }
            else if (!engine.getDrones().loadVoice (*child))
            {
                return false;
            }
        }
        else if (tag.equalsIgnoreCase ("SECOND_VOICE"))
        {
            chanter.loadSecondVoice (child);
        }
        else if (tag.equalsIgnoreCase ("MIDI"))
        {
            mapper.loadPresetXml (*child);
        }
        else
        {
            // Each effect takes only its own element.
            effects.loadFromXml (*child, version);
        }
    }

    mapper.selectChanterMode (integerOf (preset, "MODE", 0));
    h.presetName.setValue (textOf (preset, "NAME", "DEFAULT"), true);
    engine.getTuning().applyPreset (integerOf (preset, "GLOBALTRANSPOSITION", 0),
                                    numberOf (preset, "GLOBALPITCH", 1.0));

    h.gain.setValueQuantised (numberOf (preset, "GAIN", 1.0), true);
    juce::String presence;
    h.balance.setValueQuantised (findAttribute (preset, "BOURDONPRESENCE", presence)
                                     ? presence.getDoubleValue()
                                     : 1.0 - numberOf (preset, "CHANTERGAIN", 1.0) * 0.5,
                                 true);
    h.valveOn.setValue (flagOf (preset, "VALVEON", false), true);
    h.valveVolume.setValueQuantised (numberOf (preset, "VALVEVOLUME", 1.0), true);
    if (auto* plop = engine.getValve().getNote (0, 0))
        plop->setGain (static_cast<float> (h.valveVolume.getValue()));
    h.la440.setValue (std::abs (h.la3Frequency.getValue() - 440.0) <= 0.001, true);

    applyImage (preset);
    h.presetModified.setValue (false, false);
    return true;
}

void PresetLoader::applyImage (const juce::XmlElement& preset)
{
    const auto& h = engine.getHandles();
    auto image = PresetLibrary::bareImageName (textOf (preset, "IMAGE", {}));
    if (image.isEmpty())
        image = pictureForChanter (h.chanterList.getValueText());
    h.presetImage.setValue (image, false);
}

void PresetLoader::applyPresetEffects (int id)
{
    const auto* stored = engine.getPresetLibrary().getPreset (id);
    if (stored == nullptr)
        return;

    whileLoading ([&] { engine.getEffects().applyPresetEffects (*stored); });
    engine.getHandles().presetModified.setValue (true, false);
}

void PresetLoader::applyPresetVoices (int id)
{
    const auto* stored = engine.getPresetLibrary().getPreset (id);
    if (stored == nullptr)
        return;

    whileLoading (
        [&]
        {
            auto& chanter = engine.getChanter();
            auto& drones = engine.getDrones();
            const auto& tuning = engine.getTuning();

            for (auto* child : stored->getChildIterator())
            {
                if (!child->getTagName().equalsIgnoreCase ("VOICE"))
                    continue;
                if (child->getBoolAttribute ("ISCHANTER", true))
                    chanter.loadSpareVoice (*child);
                else
                    drones.loadSpareVoice (*child);
            }

            chanter.copyChordFromSpare();
            engine.getHandles().fondTuning.setValueQuantised (tuning.getFundamentalFrequency() * tuning.getFactor(),
                                                              true);
            drones.copyChordFromChanterSpare (chanter);
            engine.getMidiMapper().selectChanterMode (integerOf (*stored, "MODE", 0));
        });
    engine.getHandles().presetModified.setValue (true, false);
}

//==============================================================================
void PresetLoader::loadPresetById (int id)
{
    if (loading.load())
        return;

    whileLoading (
        [this, id]
        {
            auto& library = engine.getPresetLibrary();
            const int previous = library.getCurrentId();

            // An id naming no stored preset (an empty library, a stale id)
            // leaves the current preset in place.
            if (auto* stored = library.getPreset (id))
            {
                library.setCurrentId (id);
                if (!applyPreset (*stored))
                {
                    // The refused preset is not tried a second time as the "previous" one.
                    library.setCurrentId (previous);
                    if (auto* again = previous != id ? library.getPreset (previous) : nullptr)
                        applyPreset (*again);
                }
            }
            library.publishCurrentPreset();
        });
}

bool PresetLoader::loadPendingPreset()
{
    int id = pending.load();
    if (id < 0)
        return true;
    if (loading.load())
        return false;

    loadPresetById (id);

    // A request made while this one loaded waits for the next tick.
    return pending.compare_exchange_strong (id, -1);
}

void PresetLoader::waitForAudioBlock() const
{
    // No device: no block can be under way.
    if (engine.isDeviceRunning())
        AudioThreadGate::waitForBlockBoundary (maxWaitMilliseconds);
}
