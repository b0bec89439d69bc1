// Numbers read from instrument descriptions and presets reach additions,
// gains, pans and resampling ratios. Out of their range (and beyond int, or
// not finite) the element holding them is refused with one warning: never
// wrapped, never clamped into sound, and never written over.

#include "EngineFixtures.h"
#include "SoundFixtures.h"
#include "VoiceFixtures.h"
#include "effects/VornGenericEffect.h"
#include "engine/EngineTuning.h"
#include "engine/PresetLibrary.h"
#include "engine/VornVoiceSource.h"
#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace cornavox::test
{

namespace
{
/** A description whose root carries Bb3 and whose second sample "Odd" holds
    text in its child tag (or, for tag "Bb3", the root's Bb3 is text). */
juce::String oddDescription (const juce::String& tag, const juce::String& text)
{
    // Builds one SAMPLE element. Only the sample named "Odd" can carry the test's text, and only
    // in the child tag the case names.
    auto sample = [&] (const char* name)
    {
        juce::String xml = "<SAMPLE><NAME>" + juce::String (name) + "</NAME><FILE>tone.wav</FILE>";
        // The six children are written in this order with these default values. A child takes
        // `text` only in the "Odd" sample and only when `tag` matches. For example, tag "GAIN"
        // with text "1e30" gives <GAIN>1e30</GAIN> in "Odd" and <GAIN>1</GAIN> in "Good". With tag
        // "Bb3" no child matches, so both samples keep their defaults.
        for (auto [child, value] : { std::pair { "NOTE", "70" },
                                     { "FREQ", "441" },
                                     { "PITCH", "1" },
                                     { "GAIN", "1" },
                                     { "START", "100" },
                                     { "END", "900" } })
            xml << "<" << child << ">" << (juce::String (name) == "Odd" && tag == child ? text : value) << "</" << child
                << ">";
        return xml + "</SAMPLE>";
    };
    // The root's Bb3 gets the text only for tag "Bb3", and "70" otherwise. "Good" comes before
    // "Odd", so once "Odd" is refused the sample left at index 0 is "Good".
    return "<VORN_INSTRUMENT NAME=\"Odd Pipes\" Bb3=\"" + (tag == "Bb3" ? text : juce::String ("70")) + "\">"
        + sample ("Good") + sample ("Odd") + "</VORN_INSTRUMENT>";
}

// Each call returns a new block holding a 16-bit WAV at 44.1 kHz that every sample of the
// description points to.
juce::MemoryBlock toneFile()
{
    return LibraryWriter::audioFileBytes (periodicTone (100, 1000), 44100.0, { 16 }, false);
}
} // namespace

// Each case writes a description with one odd value, loads it as an instrument, and checks what
// loads, the single alert, and what a save writes back.
TEST (ExtremeNumbers, InstrumentValuesOutsideTheirRangeAreRefused)
{
    struct Case
    {
        const char* tag;
        const char* text;
        // A part the alert text must contain. Refusals name the field and print the value as it
        // was read, so "1e39" shows as "inf" and "1e-50" as "0".
        const char* reason; // empty: accepted
    };
    // Refused: integers at int's extremes or beyond, notes outside 0 to 127, and gains that are
    // not finite, not above zero or above 100. The accepted cases at the end sit exactly on those
    // bounds.
    const Case cases[] = {
        { "Bb3", "2147483647", "Bb3 \"2147483647\" is not a MIDI note" },
        { "Bb3", "-2147483648", "Bb3 \"-2147483648\"" },
        { "Bb3", "99999999999", "Bb3 \"99999999999\"" },
        { "Bb3", "128", "Bb3 \"128\"" },
        { "Bb3", "-1", "Bb3 \"-1\"" },
        { "NOTE", "2147483647", "NOTE 2147483647 is not a MIDI note" },
        { "NOTE", "-2147483648", "NOTE -2147483648 is not a MIDI note" },
        { "NOTE", "99999999999", "NOTE \"99999999999\" is too large a number" },
        { "NOTE", "128", "NOTE 128" },
        { "NOTE", "-1", "NOTE -1" },
        { "GAIN", "1e30", "GAIN 1e+30 is not above zero" },
        { "GAIN", "nan", "GAIN nan" },
        { "GAIN", "inf", "GAIN inf" },
        { "GAIN", "0", "GAIN 0" },
        { "GAIN", "-1", "GAIN -1" },
        { "GAIN", "1e-50", "GAIN 0" },
        { "GAIN", "100.5", "GAIN 100.5" },
        { "PITCH", "nan", "PITCH nan" },
        { "PITCH", "-inf", "PITCH -inf" },
        { "FREQ", "1e39", "FREQ inf" },
        { "START", "99999999999", "START \"99999999999\" is too large a number" },
        { "END", "-2147483648", "negative" },
        { "Bb3", "0", "" },
        { "Bb3", "127", "" },
        { "NOTE", "0", "" },
        { "NOTE", "127", "" },
        { "GAIN", "100", "" },
        { "GAIN", "0.001", "" },
    };

    for (auto& c : cases)
    {
        const juce::String label = juce::String (c.tag) + " " + c.text;
        // A fresh folder for each case, so no earlier case's files or saves reach this one.
        ScratchFolder scratch;
        scratch.file ("tone.wav").replaceWithData (toneFile().getData(), toneFile().getSize());
        const auto text = oddDescription (c.tag, c.text);
        scratch.file ("Odd.CHT").replaceWithText (text);
        // The instrument below is looked up by file name in this library over the scratch folder.
        LibraryEntry library (scratch.folder(), true);

        // Created before the instrument so that every alert raised while loading is recorded.
        RecordedAlerts alerts;
        Instrument instrument ("Odd.CHT", &library);
        const juce::String reason (c.reason);
        // An accepted value loads both samples and raises no alert at all.
        if (reason.isEmpty())
        {
            EXPECT_EQ (instrument.getNumSamples(), 2) << label;
            EXPECT_TRUE (alerts.titles.isEmpty()) << label << ": " << alerts.warnings.joinIntoString ("\n");
            continue;
        }

        // ASSERT rather than EXPECT, because the checks below read texts[0].
        ASSERT_EQ (alerts.titles.size(), 1) << label << ": " << alerts.warnings.joinIntoString ("\n");
        EXPECT_TRUE (alerts.texts[0].contains (reason)) << label << ": " << alerts.texts[0];
        // The alert also names the file by its full path, so the user can find the faulty
        // description.
        EXPECT_TRUE (alerts.texts[0].contains (scratch.file ("Odd.CHT").getFullPathName())) << label;

        // An odd Bb3 sits on the root, so it refuses the whole instrument rather than one sample.
        if (juce::String (c.tag) == "Bb3")
        {
            // The whole description is refused and never written over.
            EXPECT_EQ (alerts.titles[0], "Instrument refused") << label;
            EXPECT_EQ (instrument.getNumSamples(), 0) << label;
            // The save must fail, and the check below confirms the file still holds exactly the
            // text written above.
            EXPECT_TRUE (instrument.save().failed()) << label;
            EXPECT_EQ (scratch.file ("Odd.CHT").loadFileAsString(), text) << label;
            continue;
        }

        // The sample is refused, the other one loads, and a save writes the
        // refused element back as it was.
        EXPECT_EQ (alerts.titles[0], "Samples refused") << label;
        // ASSERT, because getSampleName (0) below needs the one remaining sample.
        ASSERT_EQ (instrument.getNumSamples(), 1) << label;
        EXPECT_EQ (instrument.getSampleName (0), "Good") << label;
        // The refused sample is written back with its text as it was, for example
        // <NOTE>128</NOTE>, not dropped and not replaced by a clamped value.
        ASSERT_TRUE (instrument.save().wasOk()) << label;
        EXPECT_TRUE (scratch.file ("Odd.CHT").loadFileAsString().contains (juce::String ("<") + c.tag + ">" + c.text
                                                                           + "</" + c.tag + ">"))
            << label;
    }
}

// Loads a voice of two notes, then reloads it with one attribute made odd. Each refusal must leave
// the voice as it was, and the same element must also be refused as a spare voice and as a single
// NOTE.
TEST (ExtremeNumbers, VoiceValuesOutsideTheirRangeAreRefused)
{
    MemoryLibrary library;
    library.writer.addFile ("tone.wav", toneFile());
    auto low = sampleSettings ("Low", "tone.wav", 100, 900);
    // The two samples get different notes, 58 and 70.
    low.note = 58;
    auto high = sampleSettings ("High", "tone.wav", 100, 900);
    high.note = 70;
    addInstrument (library.writer, { low, high }, "Flat.DRO", "Flat");
    VornVoiceSource voice (false, 2);
    voice.addInstrument ("Flat.DRO", &library.finish());

    const auto lowNote = noteElement ("Flat", "Low"), highNote = noteElement ("Flat", "High");
    const auto good = voiceElement (false, false, 0, { lowNote.get(), highNote.get() });
    // The good voice is loaded first, so after each refused load the kept values can be compared
    // with those it set.
    ASSERT_TRUE (voice.loadVoice (*good));

    struct Case
    {
        const char* attribute;
        const char* text;
        // True puts the attribute on the VOICE element itself, false on its second NOTE child.
        bool onVoice; // the VOICE's attribute, else the second NOTE's
        const char* reason; // empty: accepted
    };
    // Ranges this table expects: PAN -1 to 1, GAIN 0 to 100, PITCH and TMPPITCH above zero and
    // finite, TRANSPOSITION -127 to 127, BB3FORCE a MIDI note, and FONDAMENTALE an index below the
    // voice's two notes. An empty PAN is refused too.
    const Case cases[] = {
        { "PAN", "nan", false, "PAN \"nan\" is not a number from -1 to 1" },
        { "PAN", "1e20", false, "PAN \"1e20\"" },
        { "PAN", "-1.5", false, "PAN \"-1.5\"" },
        { "PAN", "", false, "PAN \"\"" },
        { "GAIN", "nan", false, "GAIN \"nan\" is not a number from 0 to 100" },
        { "GAIN", "inf", false, "GAIN \"inf\"" },
        { "GAIN", "-1", false, "GAIN \"-1\"" },
        { "GAIN", "1e30", false, "GAIN \"1e30\"" },
        { "GAIN", "1e300", false, "GAIN \"1e300\"" },
        { "PITCH", "0", false, "PITCH \"0\" is not a number above zero" },
        { "PITCH", "-1", false, "PITCH \"-1\"" },
        { "PITCH", "nan", false, "PITCH \"nan\"" },
        { "PITCH", "inf", false, "PITCH \"inf\"" },
        { "PITCH", "1e-50", false, "PITCH \"1e-50\"" },
        { "TMPPITCH", "0", false, "TMPPITCH \"0\"" },
        { "TRANSPOSITION", "-2147483648", false, "TRANSPOSITION \"-2147483648\" is not a whole number from -127" },
        { "TRANSPOSITION", "2147483647", false, "TRANSPOSITION \"2147483647\"" },
        { "TRANSPOSITION", "99999999999", false, "TRANSPOSITION \"99999999999\"" },
        { "TRANSPOSITION", "128", false, "TRANSPOSITION \"128\"" },
        { "TRANSPOSITION", "-128", false, "TRANSPOSITION \"-128\"" },
        { "BB3FORCE", "2147483647", true, "BB3FORCE \"2147483647\" is not a MIDI note" },
        { "BB3FORCE", "-2147483648", true, "BB3FORCE \"-2147483648\"" },
        { "BB3FORCE", "128", true, "BB3FORCE \"128\"" },
        { "FONDAMENTALE", "99999999999", true, "FONDAMENTALE \"99999999999\" is too large" },
        { "FONDAMENTALE", "2", true,
          "FONDAMENTALE 2 is not the index of a note of the voice, which has 2 notes (0 to 1)" },
        { "FONDAMENTALE", "-1", true, "FONDAMENTALE -1 is not the index" },
        { "FONDAMENTALE", "1", true, "" },
        { "PAN", "-1", false, "" },
        { "PAN", "1", false, "" },
        { "GAIN", "0", false, "" },
        { "GAIN", "100", false, "" },
        { "TRANSPOSITION", "127", false, "" },
        { "TRANSPOSITION", "-127", false, "" },
        { "BB3FORCE", "127", true, "" },
    };

    for (auto& c : cases)
    {
        const juce::String label = juce::String (c.attribute) + " " + c.text;
        // A fresh copy of the good element for each case, so exactly one attribute differs from
        // it.
        juce::XmlElement odd (*good);
        (c.onVoice ? odd : *odd.getChildElement (1)).setAttribute (c.attribute, c.text);

        RecordedAlerts alerts;
        const bool loaded = voice.loadVoice (odd);
        // An accepted value must load, and the good voice is reloaded so the next case starts from
        // the same state.
        if (juce::String (c.reason).isEmpty())
        {
            EXPECT_TRUE (loaded) << label << ": " << alerts.warnings.joinIntoString ("\n");
            EXPECT_TRUE (voice.loadVoice (*good)) << label;
            continue;
        }

        EXPECT_FALSE (loaded) << label;
        // Exactly one alert, with the title "Voice refused"; the texts[0] check below relies on
        // that.
        ASSERT_EQ (alerts.titles, juce::StringArray ("Voice refused")) << label;
        EXPECT_TRUE (alerts.texts[0].contains (c.reason)) << label << ": " << alerts.texts[0];

        // The voice keeps the notes it had, at the values it had.
        ASSERT_EQ (voice.getNumNotes(), 2) << label;
        // The second note of the voice, whose values must still be those the good element gave it,
        // since the odd attribute was on that note.
        auto* kept = voice.getNote (0, 1);
        EXPECT_EQ (kept->getPan(), 0.0f) << label;
        EXPECT_EQ (kept->getGain(), 1.0f) << label;
        EXPECT_EQ (kept->getPitch(), 1.0f) << label;
        EXPECT_EQ (kept->getTransposition(), 0) << label;
        EXPECT_EQ (voice.getReferenceNote(), 70) << label;

        // The same element as another preset's, for chord copying: no spare notes.
        voice.loadSpareVoice (odd);
        // A refused spare voice leaves no spare notes and raises its own alert, which makes two
        // titles in all.
        EXPECT_EQ (voice.getNumSpareNotes(), 0) << label;
        EXPECT_EQ (alerts.titles.size(), 2) << label;

        // And one NOTE on its own.
        if (!c.onVoice)
        {
            // Checked only for cases whose odd attribute is on the NOTE. Adding that NOTE on its
            // own is refused and leaves the count at 2.
            EXPECT_FALSE (voice.addNote (*odd.getChildElement (1))) << label;
            EXPECT_EQ (voice.getNumNotes(), 2) << label;
        }
    }
}

// Each case loads preset 1001 with one attribute made odd, possibly on a nested child. Refusals
// must leave the sound exactly as it was. A second part saves the effect, sensor and MIDI
// parameters at both ends of their ranges and reloads them unchanged.
TEST (ExtremeNumbers, PresetValuesOutsideTheirRangeAreRefused)
{
    EngineRig rig;
    // A copy of preset 1001, from which each case starts.
    const juce::XmlElement stored (*rig.engine->getPresetLibrary().getPreset (1001));
    // The state before any case, which every refusal must leave byte for byte the same.
    const auto before = rig.engine->createPresetXml()->toString();

    struct Case
    {
        // For example, "MIDI Transposer Note noteIn" walks or creates MIDI, then Transposer, then
        // Note, and sets noteIn on the Note element.
        const char* attribute; // "TAG ... NAME": on the child of that tag (made when missing), and so on
        const char* text;
        const char* reason; // empty: accepted
        // Compared against the French rendering of the same alert, with its decimal comma and its
        // "à".
        const char* french = nullptr; // what the reason holds in French, its numbers as French writes them
    };
    const Case cases[] = {
        { "GAIN", "-1e30", "GAIN \"-1e30\" is not a number from 0 to 10" },
        { "BOURDONPRESENCE", "0", "BOURDONPRESENCE \"0\" is not a number from 0.1 to 10" },
        { "CHANTERGAIN", "inf", "CHANTERGAIN \"inf\" is not a number from -18 to 1.8",
          "n'est pas un nombre de -18 \xc3\xa0 1,8" },
        { "VALVEVOLUME", "nan", "VALVEVOLUME \"nan\" is not a number from 0 to 1" },
        { "HUMANIZEPITCH", "101", "HUMANIZEPITCH \"101\" is not a number from 0 to 100" },
        { "HUMANIZEVOLUME", "-0.5", "HUMANIZEVOLUME \"-0.5\"" },
        { "HUMANIZERATE", "2 %", "HUMANIZERATE \"2 %\"" },
        { "GLOBALTRANSPOSITION", "13", "GLOBALTRANSPOSITION \"13\" is not a whole number from -12 to 12" },
        { "VERSION", "99999999999", "VERSION \"99999999999\" is too large a number" },
        { "MODE", "-99999999999", "MODE \"-99999999999\" is too large a number" },
        { "GLOBALPITCH", "0", "GLOBALPITCH \"0\" is not a number above zero" },
        { "GLOBALPITCH", "1e308", "GLOBALPITCH \"1e308\" tunes the chanter's fundamental (" },
        { "GLOBALPITCH", "0.001",
          "GLOBALPITCH \"0.001\" tunes the chanter's fundamental (464.211 Hz) outside 1 to 3000 Hz",
          "(464,211 Hz) hors de 1 \xc3\xa0 3000 Hz" },
        { "SECOND_VOICE PRESENCE", "5", "SECOND_VOICE PRESENCE \"5\" is not a number from 0.1 to 3" },
        { "SECOND_VOICE HARMONY", "99999999999", "SECOND_VOICE HARMONY \"99999999999\" is too large a number" },
        { "SECOND_VOICE Transposer id", "99999999999",
          "SECOND_VOICE Transposer id \"99999999999\" is too large a number" },
        { "REVERB_CHANTER DRY", "inf", "REVERB_CHANTER DRY \"inf\" is not a number from 0 to 1" },
        { "DELAY TIME", "-1e30", "DELAY TIME \"-1e30\" is not a number from 0 to 2" },
        { "EQ_DRONE Gain2", "7", "EQ_DRONE Gain2 \"7\" is not a number from 0.1 to 2" },
        { "VIBRATO VCOFREQ", "2 Hz", "VIBRATO VCOFREQ \"2 Hz\" is not a number from 0 to 12" },
        { "FLANGER TYPE", "99999999999", "FLANGER TYPE \"99999999999\" is too large a number" },
        { "KORVEL glissando_threshold", "1e400",
          "KORVEL glissando_threshold \"1e400\" is not a number from 0 to 1000" },
        { "MIDI PitchbendEmphasizer", "-101", "MIDI PitchbendEmphasizer \"-101\" is not a number from -100 to 400" },
        { "MIDI controlerType", "-99999999999", "MIDI controlerType \"-99999999999\" is too large a number" },
        { "MIDI Transposer Note noteIn", "128",
          "MIDI Transposer Note noteIn \"128\" is not a whole number from -127 to 127" },
        { "GAIN", "10", "" },
        { "BOURDONPRESENCE", "0.1", "" },
        { "CHANTERGAIN", "1.8", "" },
        { "HUMANIZERATE", " 100 ", "" },
        { "GLOBALTRANSPOSITION", "-12", "" },
        { "GLOBALPITCH", "1.01", "" },
        { "SECOND_VOICE PRESENCE", "3", "" },
        { "REVERB_DRONE WIDTH", "2.5", "" },
        { "EQ_CHANTER Gain0", "0.1", "" },
        { "DELAY TYPE", "7", "" }, // an id its list lacks selects nothing
        { "KORVEL glissando_rate", "-5", "" },
        { "MIDI PitchbendEmphasizer", " 400 ", "" },
        { "MIDI Transposer Note noteOut", "-127", "" },
    };

    for (auto& c : cases)
    {
        const juce::String label = juce::String (c.attribute) + " " + c.text;
        juce::XmlElement odd (stored);
        const auto path = juce::StringArray::fromTokens (c.attribute, " ", "");
        auto* holder = &odd;
        // Every token except the last names an element. A missing one is created, so the attribute
        // can be set even where the stored preset has no such child.
        for (int i = 0; i < path.size() - 1; ++i)
        {
            auto* child = holder->getChildByName (path[i]);
            holder = child != nullptr ? child : holder->createNewChildElement (path[i]);
        }
        holder->setAttribute (path[path.size() - 1], c.text);

        RecordedAlerts alerts;
        const bool loaded = rig.engine->loadPreset (odd);
        // An accepted value loads without any alert, and preset 1001 is reloaded so the next case
        // starts from it.
        if (juce::String (c.reason).isEmpty())
        {
            EXPECT_TRUE (loaded) << label << ": " << alerts.warnings.joinIntoString ("\n");
            EXPECT_TRUE (alerts.titles.isEmpty()) << label << ": " << alerts.warnings.joinIntoString ("\n");
            rig.engine->loadPresetById (1001);
            continue;
        }

        EXPECT_FALSE (loaded) << label;
        ASSERT_EQ (alerts.titles, juce::StringArray ("Preset refused"))
            << label << ": " << alerts.warnings.joinIntoString ("\n");
        // The alert text begins with the preset's name in quotes, followed by the reason.
        EXPECT_TRUE (alerts.texts[0].startsWith ("\"Test Pipes\": " + juce::String (c.reason)))
            << label << ": " << alerts.texts[0];
        if (c.french != nullptr)
        {
            const auto french = alerts.textMessages.at (0).in (MessageTable::Language::french);
            EXPECT_TRUE (french.contains (juce::String::fromUTF8 (c.french))) << label << ": " << french;
        }
        // Nothing was clamped into the sound.
        EXPECT_EQ (rig.engine->createPresetXml()->toString(), before) << label;
        // The tuning factor stays at 1.0 even for a refused GLOBALPITCH, so no part of a refused
        // preset reaches the tuning.
        EXPECT_EQ (rig.engine->getTuning().getFactor(), 1.0) << label;
    }

    // What Cornavox writes with the effects, the sensor chanter and MIDI at
    // either end of their ranges loads as it stands.
    const juce::StringArray prefixes { "REV_", "EQ_", "SPREAD_", "DELAY_", "FLANGER_", "VIBRATO_", "HUMANIZE_" };
    const juce::StringArray others { "SENSOR_GLISSANDO_THRESHOLD", "GLISSANDO_RATE", "PITCHBEND_EMPHASIZER" };
    // First every chosen parameter at its minimum, then every one at its maximum.
    for (const bool highest : { false, true })
    {
        auto& parameters = rig.parameters();
        for (int i = 0; i < parameters.getNumParameters(); ++i)
        {
            const auto key = parameters.getParameterAt (i)->getKey();
            // Only effect parameters (by prefix) and the three named sensor and MIDI parameters
            // are moved; every other parameter is skipped.
            if (!others.contains (key)
                && !std::any_of (prefixes.begin(), prefixes.end(), [&] (auto& p) { return key.startsWith (p); }))
                continue;
            // Numbers go to their bound. Lists whose key ends in "_LIST" select the custom item,
            // so their own values are saved as well.
            if (auto* number = dynamic_cast<VornDoubleParameter*> (parameters.getParameterAt (i)))
                number->setValue (highest ? number->getMaximum() : number->getMinimum(), false);
            else if (key.endsWith ("_LIST"))
                rig.list (key.toRawUTF8()).selectId (VornGenericEffect::customItem, false);
        }
        const auto saved = rig.engine->createPresetXml();
        RecordedAlerts alerts;
        // Preset 1001 is loaded first, so the saved preset has to replace a different state rather
        // than match the current one.
        rig.engine->loadPresetById (1001);
        EXPECT_TRUE (rig.engine->loadPreset (*saved)) << alerts.warnings.joinIntoString ("\n");
        EXPECT_TRUE (alerts.titles.isEmpty()) << alerts.warnings.joinIntoString ("\n");
        // The round trip must give back the same XML, so no bound value was refused or clamped on
        // loading.
        EXPECT_EQ (rig.engine->createPresetXml()->toString(), saved->toString()) << (highest ? "highest" : "lowest");
    }
}

// Two presets, each refused for one bad value, are loaded over an unsaved sound. The current
// preset, its selection, the unsaved edits and the modified flag must all stay.
TEST (ExtremeNumbers, ARefusedPresetLeavesThePreviousEffectsInForce)
{
    // "Test Pipes" with an echo of its own, then: a room whose amount is not a
    // finite number ("Odd Room", 2001), or a drone of negative gain ("Odd
    // Drone", 2002).
    EngineRig rig (48000.0, 256,
                   [] (const juce::File& library)
                   {
                       // Runs while the test library is being built. It writes a second preset
                       // list, "Zz Odd", whose presets get the ids checked below.
                       auto folder = library.getChildFile ("TestPipes");
                       auto list = juce::parseXML (folder.getChildFile ("TestPresets.PST"));
                       ASSERT_NE (list, nullptr);
                       juce::XmlElement root ("VORN_PRESET_LIST");
                       root.setAttribute ("NAME", "Zz Odd");
                       for (auto* name : { "Odd Room", "Odd Drone" })
                       {
                           // Each odd preset starts as a copy of the first stored preset. The root
                           // takes ownership of it once it is added.
                           auto* odd = new juce::XmlElement (*list->getChildByName ("PRESET"));
                           root.addChildElement (odd);
                           odd->setAttribute ("NAME", name);
                           // Both odd presets carry an active echo, so a refusal that still copied
                           // effects would change the sound.
                           odd->addChildElement (juce::parseXML ("<DELAY ACTIVE=\"1\" MIX=\"20\"/>").release());
                           if (juce::String (name) == "Odd Room")
                               odd->addChildElement (
                                   juce::parseXML ("<REVERB_CHANTER ACTIVE=\"1\" DRY=\"-1e30\"/>").release());
                           else
                               for (auto* voice : odd->getChildWithTagNameIterator ("VOICE"))
                                   if (!voice->getBoolAttribute ("ISCHANTER"))
                                       voice->getChildElement (0)->setAttribute ("GAIN", -1.0);
                       }
                       // ASSERT inside the lambda only returns from the lambda, so the rig is
                       // still made; the name checks below then fail.
                       ASSERT_TRUE (root.writeTo (folder.getChildFile ("Zz Odd.PST")));
                   });
    auto& library = rig.engine->getPresetLibrary();
    ASSERT_EQ (library.getPresetName (2001), "Odd Room");
    ASSERT_EQ (library.getPresetName (2002), "Odd Drone");

    // "Test Pipes" with an echo and a flanger not saved.
    rig.flag ("DELAY_ON").setValue (true, false);
    // These edits are not saved in preset 1001, so `before` differs from the stored preset. A
    // refusal that reloaded 1001 or applied part of the odd preset would show up here.
    rig.number ("DELAY_MIX").setValue (33.3, false);
    rig.number ("FLANGER_MIX").setValue (61.5, false);
    const auto before = rig.engine->createPresetXml()->toString();

    // The beginning expected of the single warning for each preset. The drone's refusal comes from
    // the voice and names the note.
    const std::pair<int, const char*> refusals[] = {
        { 2001, "Preset refused: \"Odd Room\": REVERB_CHANTER DRY \"-1e30\" is not a number from 0 to 1" },
        { 2002, "Voice refused: NOTE \"Tenor\": GAIN" },
    };
    for (auto [id, warning] : refusals)
    {
        RecordedAlerts alerts;
        rig.engine->loadPresetById (id);
        ASSERT_EQ (alerts.warnings.size(), 1) << id << ": " << alerts.warnings.joinIntoString ("\n");
        EXPECT_TRUE (alerts.warnings[0].startsWith (warning)) << alerts.warnings[0];
        // The library and the preset list both stay on 1001.
        EXPECT_EQ (library.getCurrentId(), 1001) << id;
        EXPECT_EQ (rig.list ("PRESET_LIST").getSelectedId(), 1001) << id;
        EXPECT_EQ (rig.engine->createPresetXml()->toString(), before) << id;
        // The modified flag is still set, because the unsaved edits remain in the sound.
        EXPECT_TRUE (rig.flag ("PRESET_MODIFIED").getValue()) << id;
    }

    // Nor are the refused effects copied into the sound.
    RecordedAlerts alerts;
    // Copying only the effects of a refused preset is refused in the same way and leaves the sound
    // as it was.
    rig.engine->applyPresetEffects (2001);
    EXPECT_EQ (alerts.titles, juce::StringArray ("Preset refused"));
    EXPECT_EQ (rig.engine->createPresetXml()->toString(), before);
}

// The faults as they were met, through the offline renderer on the test
// library: each file is refused with its warning, what is rendered stays
// finite and at its usual level, and the file is left as it was.
TEST (ExtremeNumbers, TheRendererRefusesThemAndPlaysWithinBounds)
{
    ScratchFolder library, scratch;
    juce::String output;
    // The offline tool writes the test library into the scratch folder; it must exit with code 0.
    ASSERT_EQ (runOffline ({ "make-test-library", library.folder().getFullPathName() }, output), 0) << output;
    const auto presets = library.folder().getChildFile ("TestPipes/TestPresets.PST");
    const auto chanter = library.folder().getChildFile ("TestPipes/TestChanter.CHT");
    // The original texts are kept, so each case edits a clean file and restores it afterwards.
    const auto originalPresets = presets.loadFileAsString(), originalChanter = chanter.loadFileAsString();

    struct Case
    {
        juce::File file;
        // The edit is placed by text: `from` is searched for starting at the first occurrence of
        // `anchor`.
        const char *anchor, *from, *to; // the first `from` after `anchor` becomes `to`
        const char* warning;
    };
    const Case cases[] = {
        { presets, "Test Drones", "PAN=\"-0.5\"", "PAN=\"nan\"", "Voice refused" },
        { presets, "Test Drones", "PAN=\"-0.5\"", "PAN=\"1e20\"", "Voice refused" },
        { presets, "Test Drones", "GAIN=\"1.0\"", "GAIN=\"-1\"", "Voice refused" },
        { presets, "Test Drones", "TRANSPOSITION=\"0\"", "TRANSPOSITION=\"-2147483648\"", "Voice refused" },
        { presets, "", "<VOICE ISCHANTER=\"1\"", "<VOICE ISCHANTER=\"1\" BB3FORCE=\"2147483647\"", "Voice refused" },
        { presets, "", "NAME=\"Test Pipes\"", "NAME=\"Test Pipes\" GAIN=\"-1e30\"", "Preset refused" },
        { presets, "", "NAME=\"Test Pipes\"", "NAME=\"Test Pipes\" GLOBALPITCH=\"1e308\"", "Preset refused" },
        { chanter, "", "<GAIN>1</GAIN>", "<GAIN>1e30</GAIN>", "Samples refused" },
        { chanter, "", "<NOTE>68</NOTE>", "<NOTE>2147483647</NOTE>", "Samples refused" },
        { chanter, "", "Bb3=\"70\"", "Bb3=\"2147483647\"", "Instrument refused" },
    };

    const auto wav = scratch.file ("out.wav");
    for (auto& c : cases)
    {
        const juce::String label = juce::String (c.to);
        // Each case starts from the original file, so the files carry exactly one fault at a time.
        auto text = c.file == presets ? originalPresets : originalChanter;
        const int at = text.indexOf (text.indexOf (c.anchor), c.from);
        // A pattern that is not found stops the case, so it never renders a file that was left
        // unedited.
        ASSERT_GE (at, 0) << label;
        text = text.replaceSection (at, static_cast<int> (strlen (c.from)), c.to);
        c.file.replaceWithText (text);

        // Renders one second of notes with the drones on into `wav`, through the same tool. The
        // render must succeed despite the refusal.
        ASSERT_EQ (
            runOffline ({ "render", "--library", library.folder().getFullPathName(), "--notes", "0.1:70,0.4:74,0.7:-1",
                          "--seconds", "1", "--set", "DRONE_ON=1", "--out", wav.getFullPathName() },
                        output),
            0)
            << label << ": " << output;
        EXPECT_TRUE (output.contains (c.warning)) << label << ": " << output;

        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (new juce::FileInputStream (wav), true));
        ASSERT_NE (reader, nullptr) << label;
        // Two channels at the rendered length; the read fills both.
        juce::AudioBuffer<float> audio (2, static_cast<int> (reader->lengthInSamples));
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                // Every sample must be finite. ASSERT stops at the first one that is not, instead
                // of reporting every later sample.
                ASSERT_TRUE (std::isfinite (audio.getSample (ch, i))) << label << " at " << i;
                peak = std::max (peak, std::abs (audio.getSample (ch, i)));
            }
        // Below 2.0 in absolute value, which a refused gain of 1e30 would exceed if it had reached
        // the sound.
        EXPECT_LT (peak, 2.0f) << label;

        // The render reads the edited file but never rewrites it. The original is then put back
        // for the next case.
        EXPECT_EQ (c.file.loadFileAsString(), text) << label << ": the file is left as it was";
        c.file.replaceWithText (c.file == presets ? originalPresets : originalChanter);
    }
}
} // namespace cornavox::test
