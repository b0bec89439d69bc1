#include "engine/PresetLoader.h"

#include "OwnMessageBuilders.h"

#include "effects/EffectChain.h"
#include "effects/EffectSource.h"
#include "engine/AudioThreadGate.h"
#include "engine/BlockProcessor.h"
#include "engine/EngineHandles.h"
#include "engine/EngineTuning.h"
#include "base/NumberText.h"
#include "engine/PreferencesFile.h"
#include "engine/PresetLibrary.h"
#include "engine/VornChanterSource.h"
#include "engine/VornDroneSource.h"
#include "engine/VornSource.h"
#include "midi/KorvelControl.h"
#include "midi/MidiMapper.h"
#include "midi/Transposer.h"
#include "params/AttributeChecks.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"
#include "platform/Alerts.h"
#include "platform/XmlFiles.h"

#include <cmath>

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
    return findAttribute (element, name, value) ? XmlFiles::parseNumber (value).value_or (fallback) : fallback;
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

juce::String presetNumber (double value)
{
    return NumberText::general (value, 20);
}

//==============================================================================
// The numbers of a preset and of every element it holds are checked before
// anything is applied (the tuning factor, whose range follows the chanter, once
// the voices are in): one that is not wholly a number, or lies outside the
// range of what it sets, refuses the preset instead of being clamped into the
// sound.

/** Unless GLOBALPITCH is a number above zero. Its range follows the chanter
    it tunes (PresetLoader::tuningRefusal). */
Message factorRefusal (const juce::XmlElement& preset)
{
    return AttributeChecks::first (preset, "GLOBALPITCH",
                                   [] (const juce::String& name, const juce::String& text)
                                   {
                                       const auto value = XmlFiles::parseNumber (text);
                                       return value.has_value() && *value > 0.0
                                           ? Message()
                                           : Messages::attributeNotAboveZero (name, AttributeChecks::quoted (text));
                                   });
}

/** Why the attributes of a preset itself cannot be applied as they stand, or no message. */
Message refusalOfAttributes (const juce::XmlElement& preset, const EngineHandles& h)
{
    using Check = AttributeChecks;
    juce::String presence;
    const bool hasPresence = findAttribute (preset, "BOURDONPRESENCE", presence);
    // Without BOURDONPRESENCE, BALANCE is 1 - CHANTERGAIN x 0.5.
    const double lowestChanterGain = (1.0 - h.balance.getMaximum()) * 2.0;
    const double highestChanterGain = (1.0 - h.balance.getMinimum()) * 2.0;

    return Check::firstOf ({
        Check::wholeNumber (preset, "VERSION"),
        Check::wholeNumber (preset, "MODE"),
        Check::wholeNumber (preset, "GLOBALTRANSPOSITION", juce::roundToInt (h.tone.getMinimum()),
                            juce::roundToInt (h.tone.getMaximum())),
        factorRefusal (preset),
        Check::number (preset, "GAIN", h.gain),
        Check::number (preset, "BOURDONPRESENCE", h.balance),
        hasPresence ? Message() : Check::number (preset, "CHANTERGAIN", lowestChanterGain, highestChanterGain),
        Check::number (preset, "VALVEVOLUME", h.valveVolume),
        Check::number (preset, "HUMANIZEPITCH", h.humanizeTone),
        Check::number (preset, "HUMANIZEVOLUME", h.humanizeVolume),
        Check::number (preset, "HUMANIZERATE", h.humanizeRate),
    });
}

void refusePreset (const juce::XmlElement& preset, const Message& reason)
{
    Alerts::showWarning (Messages::presetRefusedTitle(),
                         Messages::presetNamed (AttributeChecks::quoted (textOf (preset, "NAME", "DEFAULT")), reason));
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
    preset->setAttribute ("GLOBALPITCH", presetNumber (engine.getTuning().getFactor()));
    preset->setAttribute ("GLOBALTRANSPOSITION", juce::roundToInt (h.tone.getValue()));
    preset->setAttribute ("BOURDONPRESENCE", presetNumber (h.balance.getValue()));
    preset->setAttribute ("IMAGE", h.presetImage.getValue());
    preset->setAttribute ("GAIN", presetNumber (h.gain.getValue()));
    preset->setAttribute ("VALVEON", h.valveOn.getValue() ? 1 : 0);
    preset->setAttribute ("VALVEVOLUME", presetNumber (h.valveVolume.getValue()));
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
    whileLoading ([&] { loaded = applyPreset (preset) == Outcome::applied; });
    return loaded;
}

void PresetLoader::whileLoading (const std::function<void()>& change)
{
    if (loading.load())
    {
        change();
        return;
    }

    fadeOut();
    underLoadingMark (change);
}

void PresetLoader::underLoadingMark (const std::function<void()>& change)
{
    auto& processor = engine.getBlockProcessor();
    loading.store (true);
    waitForAudioBlock();

    // A loaded voice starts again on its first note: the note being played goes on.
    const int note = engine.getChanter().isSounding() ? processor.getCurrentNote() : -1;
    change();
    if (note >= 0)
        processor.resumeNote (note);

    loading.store (false);
    processor.requestSilence (false);
}

bool PresetLoader::acceptPreset (const juce::XmlElement& preset) const
{
    if (auto reason = refusalOfAttributes (preset, engine.getHandles()); !reason.isEmpty())
    {
        refusePreset (preset, reason);
        return false;
    }

    for (auto* child : preset.getChildIterator())
    {
        const auto& tag = child->getTagName();
        Message reason;
        if (tag.equalsIgnoreCase ("VOICE"))
        {
            // Refused with the warning loading it would give.
            if (reason = VornVoiceSource::refusalOfVoice (*child); !reason.isEmpty())
            {
                Alerts::showWarning (Messages::voiceRefusedTitle(), reason);
                return false;
            }
        }
        else if (tag.equalsIgnoreCase ("SECOND_VOICE"))
        {
            const auto& presence = engine.getHandles().secondPresence;
            reason = AttributeChecks::within (
                "SECOND_VOICE",
                AttributeChecks::firstOf ({ AttributeChecks::number (*child, "PRESENCE", presence),
                                            AttributeChecks::wholeNumber (*child, "HARMONY"),
                                            Transposer::refusalOfMaps (*child) }));
        }
        else if (tag.equalsIgnoreCase ("MIDI"))
        {
            reason = engine.getMidiMapper().refusalOfPresetXml (*child);
        }

        if (!reason.isEmpty())
        {
            refusePreset (preset, reason);
            return false;
        }
    }

    const auto reason = AttributeChecks::firstOf (
        { engine.getKorvelControl().refusalOfPresetXml (XmlFiles::findChildIgnoringCase (preset, "KORVEL")),
          engine.getEffects().refusalOf (preset) });
    if (!reason.isEmpty())
        refusePreset (preset, reason);
    return reason.isEmpty();
}

PresetLoader::Outcome PresetLoader::applyPreset (const juce::XmlElement& preset)
{
    const auto& h = engine.getHandles();
    auto& effects = engine.getEffects();
    auto& chanter = engine.getChanter();
    auto& mapper = engine.getMidiMapper();
    const int version = EffectChain::presetVersionOf (preset);

    if (!acceptPreset (preset))
        return Outcome::refused;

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
                    return Outcome::failed;
                chanter.setTempered (h.tempered.getValue());
                chanter.updatePitch();
            }
            else if (!engine.getDrones().loadVoice (*child))
            {
                return Outcome::failed;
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

    const int transposition = integerOf (preset, "GLOBALTRANSPOSITION", 0);
    const double factor = numberOf (preset, "GLOBALPITCH", 1.0);
    if (auto reason = tuningRefusal (preset, transposition, factor); !reason.isEmpty())
    {
        refusePreset (preset, reason);
        return Outcome::failed;
    }

    mapper.selectChanterMode (integerOf (preset, "MODE", 0));
    h.presetName.setValue (textOf (preset, "NAME", "DEFAULT"), true);
    engine.getTuning().applyPreset (transposition, factor);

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
    return Outcome::applied;
}

Message PresetLoader::tuningRefusal (const juce::XmlElement& preset, int transposition, double factor) const
{
    // FOND_TUNING shows the chanter's fundamental tuned by the factor, and the
    // factor is what setting it gives: a preset can only hold a factor that
    // puts the fundamental within FOND_TUNING's range. Without a chanter the
    // factor only has to be a number above zero.
    juce::String text;
    const double fundamental = engine.getTuning().getFundamentalFrequencyAt (transposition);
    if (!findAttribute (preset, "GLOBALPITCH", text) || !std::isfinite (fundamental) || fundamental <= 0.0)
        return {};

    // Saved factors come back through 20 significant digits: a hair of slack.
    const auto& range = engine.getHandles().fondTuning;
    const double tuned = fundamental * factor, slack = 1.0e-9;
    if (tuned >= range.getMinimum() * (1.0 - slack) && tuned <= range.getMaximum() * (1.0 + slack))
        return {};
    return Messages::globalpitchOutOfRange (AttributeChecks::quoted (text), Message::Decimal::shortest (fundamental, 6),
                                            Message::Decimal::shortest (range.getMinimum(), 15),
                                            Message::Decimal::shortest (range.getMaximum(), 15));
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

    // Checked as a whole preset would be: one refused number copies nothing.
    auto& effects = engine.getEffects();
    if (auto reason = effects.refusalOf (*stored); !reason.isEmpty())
    {
        refusePreset (*stored, reason);
        return;
    }

    whileLoading ([&] { effects.applyPresetEffects (*stored); });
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

    whileLoading ([this, id] { applyStoredPreset (id); });
}

void PresetLoader::applyStoredPreset (int id)
{
    auto& library = engine.getPresetLibrary();
    const int previous = library.getCurrentId();

    // An id naming no stored preset (an empty library, a stale id) leaves the
    // current preset in place.
    if (auto* stored = library.getPreset (id))
    {
        library.setCurrentId (id);
        if (const auto outcome = applyPreset (*stored); outcome == Outcome::applied)
        {
            engine.getPreferences().presetApplied();
        }
        else
        {
            // The refused preset is not tried a second time as the "previous" one.
            library.setCurrentId (previous);
            // Refused before anything was applied, it left the sound as it
            // was (changes not saved too); failed half way, it brings the
            // previous stored preset back.
            if (outcome == Outcome::failed)
                if (auto* again = previous != id ? library.getPreset (previous) : nullptr)
                    applyPreset (*again);
        }
    }
    publishCurrentPreset();
}

void PresetLoader::publishCurrentPreset()
{
    auto& library = engine.getPresetLibrary();
    library.publishCurrentPreset();

    // No preset current, no changes of one to save.
    auto& modified = engine.getHandles().presetModified;
    const bool current = library.hasCurrentPreset();
    modified.setEnabled (current);
    if (!current)
        modified.setValue (false, false);
}

int PresetLoader::loadStartPreset (int id, bool othersToo)
{
    if (loading.load())
        return -1;

    auto& library = engine.getPresetLibrary();
    const int previous = library.getCurrentId();
    int inForce = -1;
    whileLoading (
        [&]
        {
            // A preset that fails half way is not undone: the next one tried
            // is applied whole over it.
            const auto loads = [&] (int candidate)
            {
                auto* stored = library.getPreset (candidate);
                if (stored == nullptr)
                    return false;
                library.setCurrentId (candidate);
                return applyPreset (*stored) == Outcome::applied;
            };

            if (loads (id))
                inForce = id;
            for (int f = 0; othersToo && inForce < 0 && f < library.getNumFolders(); ++f)
                for (int p = 0; inForce < 0 && p < library.getPresetCount (f); ++p)
                    if (const int candidate = PresetLibrary::idOf (f, p); candidate != id && loads (candidate))
                        inForce = candidate;

            if (inForce < 0)
                library.setCurrentId (previous);
            publishCurrentPreset();
        });
    return inForce;
}

void PresetLoader::cancelPendingPreset()
{
    // The silence was asked for the load only: the sound fades back in, along
    // the same fade, however far the fade-out had gone.
    if (pending.exchange (-1) >= 0 && !loading.load())
        engine.getBlockProcessor().requestSilence (false);
}

bool PresetLoader::loadPendingPreset()
{
    // The last program change counts: one the blocks have received but not
    // handed over yet may name the preset in force, and cancel this load.
    auto& mapper = engine.getMidiMapper();
    const auto stillWanted = [&]
    {
        mapper.takeProgramChange();
        return pending.load() >= 0;
    };
    if (!stillWanted())
        return true;
    if (loading.load())
        return false;

    // The sound fades out first. Blocks of an audio device fade it on their
    // own thread: the load waits for that (fadeOut) and starts the moment it
    // is silent, so the silence lasts no longer than the load. Blocks this
    // thread runs itself (a render) fade it only once it runs them: it asks
    // for the silence, and the blocks ask for the load once they have faded
    // the sound out. When none has run for as long as a load waits for a
    // block, nothing sounds, and it loads now. Two tries with no block between
    // them do not show that: a message loop held up for a few hundred
    // milliseconds gets the framework's timer to fire twice in a row, before
    // the blocks had a chance to fade.
    auto& processor = engine.getBlockProcessor();
    const auto boundaries = AudioThreadGate::getBoundaryCount();
    const auto now = juce::Time::getMillisecondCounterHiRes();
    const bool blocksSinceLastTry = boundaries != boundariesAtLastTry;
    if (blocksSinceLastTry)
    {
        boundariesAtLastTry = boundaries;
        blocksLastSeenAt = now;
    }

    processor.requestSilence (true);
    if (engine.isDeviceRunning() && engine.blocksRunElsewhere())
    {
        // However late the device's blocks come (a busy machine, a sound
        // server held up), they come while it runs, and the sound they left
        // goes on with the next one: only the device's stop (releaseResources)
        // says that none will come, and the next try then loads. Until then
        // the request stays pending, the silence asked for; a try that finds
        // no block since the last one does not wait for one, since the blocks
        // ask for the load once they have faded the sound out. A program
        // change that reaches them during their fade counts too: one
        // cancelling the load ends the wait, and the sound fades back in
        // without a load. One in the block that ends the fade is handed over
        // by then.
        const bool faded = processor.isSilenced() || (blocksSinceLastTry && fadeOut (stillWanted));
        if (!stillWanted())
            return true;
        if (!faded)
        {
            boundariesAtLastTry = AudioThreadGate::getBoundaryCount();
            return false;
        }
    }
    else if (engine.isDeviceRunning() && now - blocksLastSeenAt < maxWaitMilliseconds && !processor.isSilenced())
    {
        return false;
    }

    int id = pending.load();
    underLoadingMark ([this, id] { applyStoredPreset (id); });

    // A request made while this one loaded waits for the next tick.
    return pending.compare_exchange_strong (id, -1);
}

bool PresetLoader::fadeOut (const std::function<bool()>& stillWanted) const
{
    auto& processor = engine.getBlockProcessor();
    processor.requestSilence (true);

    // Blocks rendered on another thread fade the sound out within a few of
    // them; without such blocks nothing can be heard meanwhile. The wait ends
    // too once the blocks have stopped coming for maxWaitMilliseconds.
    if (!engine.isDeviceRunning() || !engine.blocksRunElsewhere())
        return true;

    auto boundaries = AudioThreadGate::getBoundaryCount();
    auto lastBlock = juce::Time::getMillisecondCounterHiRes();
    while (!processor.isSilenced())
    {
        if (stillWanted && !stillWanted())
            return false;
        juce::Thread::yield();
        const auto now = juce::Time::getMillisecondCounterHiRes();
        if (const auto seen = AudioThreadGate::getBoundaryCount(); seen != boundaries)
        {
            boundaries = seen;
            lastBlock = now;
        }
        else if (now - lastBlock > maxWaitMilliseconds)
        {
            return false;
        }
    }
    return true;
}

void PresetLoader::waitForAudioBlock() const
{
    // Asked of the gate even when no device runs: a device starting at this
    // moment may have begun a block before the loading mark was published,
    // and only the gate knows. Between blocks it returns at once.
    AudioThreadGate::waitForBlockBoundary (maxWaitMilliseconds);
}
