/*
 * Tests the effect chain against the parameter manager its effects register in. The tests cover
 * saving and reloading presets, loading single effect elements by type and version, and named list
 * items that set values and hide details. They also cover ownership and PRESET_MODIFIED marking,
 * the mapping of parameters onto the reverb, equaliser, delay and humanize cores, tap tempo, and a
 * long render with every effect on. The fixture reaches each parameter by key through valueOf and
 * set, which dispatch on the parameter's class, and applyPreset mirrors the engine's order: reset,
 * per-child load, then clear the modified flag.
 */
#include <gtest/gtest.h>

#include "effects/EffectChain.h"
#include "params/ApplicationModel.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
/** The application-wide model, the engine's manager with every sound
    parameter, and the nine effects built on it. */
class EffectChainTest : public ::testing::Test
{
protected:
    // chain is built from manager and factors, so both are declared above it; members are
    // initialised in declaration order.
    ApplicationModel model;
    VornParameterManager manager { false };
    // Pitch and volume multipliers that the humanize effect writes and the tests read; they sit at
    // 1 whenever humanize is off.
    VornHumanize::Factors factors;
    EffectChain chain { manager, factors };

    VornParameter& parameter (const juce::String& key) { return manager.requireParameter<VornParameter> (key); }

    /** The value of any effect parameter as a number: a double, 0/1, a list id. */
    double valueOf (const juce::String& key)
    {
        // Tries double, then bool, and falls back to a reference cast to the enum class; a key
        // whose parameter is none of the three makes that cast throw std::bad_cast.
        auto& p = parameter (key);
        if (auto* d = dynamic_cast<VornDoubleParameter*> (&p))
            return d->getValue();
        if (auto* b = dynamic_cast<VornBoolParameter*> (&p))
            return b->getValue() ? 1.0 : 0.0;
        return dynamic_cast<VornEnumParameter&> (p).getSelectedId();
    }

    // The quiet flag goes straight to the parameter's setter. Tests pass true for writes that only
    // prepare a state and must not count as the edit under test.
    void set (const juce::String& key, double value, bool quiet = false)
    {
        auto& p = parameter (key);
        if (auto* d = dynamic_cast<VornDoubleParameter*> (&p))
            d->setValue (value, quiet);
        else if (auto* b = dynamic_cast<VornBoolParameter*> (&p))
            b->setValue (value != 0.0, quiet);
        else
            dynamic_cast<VornEnumParameter&> (p).selectId ((int)value, quiet);
    }

    bool modified() { return valueOf ("PRESET_MODIFIED") != 0.0; }
    void clearModified() { set ("PRESET_MODIFIED", 0.0, true); }

    static std::unique_ptr<juce::XmlElement> xml (const char* text) { return juce::parseXML (juce::String (text)); }

    /** What the engine does with a preset: reset every effect, then offer each child. */
    void applyPreset (const juce::XmlElement& preset)
    {
        // Resetting first means any effect whose element is absent keeps its reset state, which
        // the test with no effect elements relies on.
        chain.resetToDefaults();
        for (auto* child : preset.getChildIterator())
            chain.loadFromXml (*child, EffectChain::presetVersionOf (preset));
        // Set last and not quietly, so loading always ends with the preset unmodified, whatever
        // the loads did to the flag.
        set ("PRESET_MODIFIED", 0.0);
    }
};

struct Setting
{
    const char* key;
    double value;
};

// A custom setting of every effect, each value on its parameter's interval and
// away from its default.
const Setting everyEffectOn[] = {
    { "REV_CHT_ON", 1 },         { "REV_CHT_QTY", 0.4 },    { "REV_CHT_SIZE", 0.55 },  { "REV_CHT_WIDTH", 1.2 },
    { "REV_DRO_ON", 1 },         { "REV_DRO_QTY", 0.3 },    { "REV_DRO_SIZE", 0.25 },  { "REV_DRO_WIDTH", 0.8 },
    { "EQ_CHT_ON", 1 },          { "EQ_CHT_BASS", 0.5 },    { "EQ_CHT_MID", 1.25 },    { "EQ_CHT_TREB", 1.8 },
    { "EQ_DRO_ON", 1 },          { "EQ_DRO_BASS", 1.4 },    { "EQ_DRO_MID", 0.7 },     { "EQ_DRO_TREB", 0.2 },
    { "SPREAD_ON", 1 },          { "SPREAD_VOLUME", 1.45 }, { "DELAY_ON", 1 },         { "DELAY_MIX", 33.3 },
    { "DELAY_TIME", 0.25 },      { "DELAY_FEEDBACK", 0 },   { "DELAY_SYNC_LIST", 3 },  { "DELAY_TEMPO", 96 },
    { "FLANGER_ON", 1 },         { "FLANGER_MIX", 61.5 },   { "FLANGER_DELAY", 2.05 }, { "FLANGER_FREQ", 0.33 },
    { "FLANGER_REGEN", 27.5 },   { "VIBRATO_ON", 1 },       { "VIBRATO_DELAY", 1.35 }, { "VIBRATO_FREQ", 5.5 },
    { "VIBRATO_REGEN", 12.5 },   { "VIBRATO_SHAPE", 1 },    { "HUMANIZE_ON", 1 },      { "HUMANIZE_TONE", 22.2 },
    { "HUMANIZE_VOLUME", 33.3 }, { "HUMANIZE_RATE", 44.4 },
};

// The six lists of named settings; the equalisers and the spreader have none.
const char* const presetLists[]
    = { "REV_CHT_LIST", "REV_DRO_LIST", "DELAY_LIST", "FLANGER_LIST", "VIBRATO_LIST", "HUMANIZE_LIST" };
} // namespace

TEST_F (EffectChainTest, EveryEffectRoundTripsThroughItsPresetElementInListOrder)
{
    for (const auto& s : everyEffectOn)
        set (s.key, s.value);

    juce::XmlElement preset ("PRESET");
    preset.setAttribute ("VERSION", 3);
    // saveToXml appends one child per effect, in the order the next check spells out.
    chain.saveToXml (preset);

    juce::StringArray tags;
    for (auto* child : preset.getChildIterator())
        tags.add (child->getTagName());
    EXPECT_EQ (tags.joinIntoString (" "),
               "REVERB_CHANTER REVERB_DRONE EQ_CHANTER EQ_DRONE SPREADER DELAY FLANGER VIBRATO HUMANIZE");

    // Every value elsewhere, then the stored preset back through text.
    for (const auto& s : everyEffectOn)
        set (s.key, juce::String (s.key).endsWith ("_ON") ? 0.0 : s.value * 0.5 + 0.01, true);
    // Before this, every value was moved quietly elsewhere: switches off, the rest halved plus
    // 0.01. A restore that misses a key therefore shows up. Going through text checks that values
    // survive their string form, not just the in-memory element.
    auto reread = juce::parseXML (preset.toString());
    ASSERT_NE (reread, nullptr);
    applyPreset (*reread);

    for (const auto& s : everyEffectOn)
        EXPECT_NEAR (valueOf (s.key), s.value, 1e-9) << s.key;
    // No list was stored on a named item, so each comes back on the custom item.
    for (auto* list : presetLists)
        EXPECT_EQ (valueOf (list), VornGenericEffect::customItem) << list;
    // applyPreset clears PRESET_MODIFIED last, so the many sets made while loading leave it false.
    EXPECT_FALSE (modified());
}

TEST_F (EffectChainTest, APresetWithoutEffectElementsLeavesTheResetStates)
{
    for (const auto& s : everyEffectOn)
        set (s.key, s.value);
    // Item 1 is also what the reset leaves, so the reset does not change DELAY_SYNC_LIST. The
    // delay length checked below therefore shows the restored time being applied without a
    // sync-item change.
    set ("DELAY_SYNC_LIST", 1);
    // Only non-effect children, so the chain gets no element and resetToDefaults alone decides the
    // effect states.
    applyPreset (*xml ("<PRESET VERSION=\"3\"><VOICE ISCHANTER=\"1\"/><KORVEL/><MIDI/></PRESET>"));

    for (auto* key : { "DELAY_ON", "FLANGER_ON", "VIBRATO_ON", "HUMANIZE_ON", "SPREAD_ON" })
        EXPECT_EQ (valueOf (key), 0.0) << key;
    for (auto* key : { "DELAY_MIX", "DELAY_TIME", "DELAY_TEMPO", "FLANGER_MIX", "FLANGER_DELAY", "FLANGER_FREQ",
                       "FLANGER_REGEN", "VIBRATO_DELAY", "VIBRATO_FREQ", "VIBRATO_REGEN", "HUMANIZE_TONE",
                       "HUMANIZE_VOLUME", "HUMANIZE_RATE", "SPREAD_VOLUME" })
        EXPECT_DOUBLE_EQ (valueOf (key), manager.requireParameter<VornDoubleParameter> (key).getDefaultValue()) << key;
    // Switches, the sync list and the vibrato shape are checked by value rather than against a
    // parameter default.
    EXPECT_EQ (valueOf ("DELAY_FEEDBACK"), 1.0);
    EXPECT_EQ (valueOf ("DELAY_SYNC_LIST"), 1.0);
    EXPECT_EQ (valueOf ("VIBRATO_SHAPE"), 2.0);
    // The delay follows its restored time even though the sync item did not change.
    chain.prepare (1000.0, 64);
    // At a 1000 Hz rate, 1000 samples means the reset left a delay time of 1 s.
    EXPECT_EQ (chain.delay().getDelaySamples(), 1000);

    // Reverbs and equalisers keep their settings.
    for (const auto& s : everyEffectOn)
        if (juce::String (s.key).startsWith ("REV_") || juce::String (s.key).startsWith ("EQ_"))
            EXPECT_NEAR (valueOf (s.key), s.value, 1e-9) << s.key;
    // Humanize is off after the reset, so both engine factors are back at 1.
    EXPECT_EQ (factors.pitch.load(), 1.0);
    EXPECT_EQ (factors.volume.load(), 1.0);
}

TEST_F (EffectChainTest, ElementsLoadByTheirTypeAndVersion)
{
    struct Case
    {
        const char* element;
        int version;
        std::vector<Setting> expected;
    };
    // Each case lists only the keys it checks. In the version-2 DRY cases the stored value is a
    // dry level, so DRY 0.3 gives an amount of 0.7, while version 3 reads it directly as 0.3. An
    // EQ gain of 7 ends at 2, and an unknown TYPE or SHAPE leaves the list at -1.
    const Case cases[] = {
        // No TYPE: custom, details read.
        { "<DELAY ACTIVE=\"1\" MIX=\"20\" TIME=\"0.3\" FEEDBACK=\"0\" SYNC=\"4\" TEMPO=\"100\"/>",
          3,
          { { "DELAY_LIST", 4 },
            { "DELAY_ON", 1 },
            { "DELAY_MIX", 20 },
            { "DELAY_TIME", 0.3 },
            { "DELAY_FEEDBACK", 0 },
            { "DELAY_SYNC_LIST", 4 },
            { "DELAY_TEMPO", 100 } } },
        // "Solo" ignores the stored details but reads the mix.
        { "<DELAY ACTIVE=\"1\" MIX=\"20\" TIME=\"0.3\" FEEDBACK=\"0\" SYNC=\"4\" TEMPO=\"100\" TYPE=\"1\"/>",
          3,
          { { "DELAY_LIST", 1 },
            { "DELAY_MIX", 20 },
            { "DELAY_TIME", 0.395 },
            { "DELAY_FEEDBACK", 1 },
            { "DELAY_SYNC_LIST", 1 },
            { "DELAY_TEMPO", 88 } } },
        // An id the list lacks selects nothing: no preset values, no details.
        { "<DELAY TYPE=\"2\" TIME=\"0.3\"/>", 3, { { "DELAY_LIST", -1 }, { "DELAY_TIME", 1 }, { "DELAY_ON", 0 } } },
        { "<REVERB_DRONE ACTIVE=\"1\" TYPE=\"5\" DRY=\"0.6\" ROOMSIZE=\"0.1\" WIDTH=\"0.2\"/>",
          3,
          { { "REV_DRO_LIST", -1 }, { "REV_DRO_QTY", 0.6 }, { "REV_DRO_SIZE", 0.7 }, { "REV_DRO_WIDTH", 1.9 } } },
        // "DRY" held the dry level before version 3.
        { "<REVERB_CHANTER DRY=\"0.3\"/>", 2, { { "REV_CHT_QTY", 0.7 }, { "REV_CHT_LIST", 4 } } },
        { "<REVERB_CHANTER DRY=\"0.3\"/>", 3, { { "REV_CHT_QTY", 0.3 } } },
        { "<REVERB_CHANTER ACTIVE=\"1\"/>", 2, { { "REV_CHT_QTY", 0.15 } } },
        { "<REVERB_CHANTER TYPE=\"5\" DRY=\"0.2\" WIDTH=\"0.1\"/>",
          3,
          { { "REV_CHT_QTY", 0.2 }, { "REV_CHT_WIDTH", 1.6 }, { "REV_CHT_SIZE", 0.87 } } },
        // The flanger reads its mix before the list, so a named preset's mix wins.
        { "<FLANGER ACTIVE=\"1\" TYPE=\"3\" MIX=\"80\" TIME=\"0.5\"/>",
          3,
          { { "FLANGER_MIX", 33.3 }, { "FLANGER_DELAY", 1.96 }, { "FLANGER_FREQ", 0.25 }, { "FLANGER_REGEN", 63.3 } } },
        { "<VIBRATO TYPE=\"2\" TIME=\"0.8\" VCOFREQ=\"9\" REGEN=\"1\" SHAPE=\"1\"/>",
          3,
          { { "VIBRATO_DELAY", 0.8 }, { "VIBRATO_FREQ", 0.75 }, { "VIBRATO_REGEN", 55.4 }, { "VIBRATO_SHAPE", 2 } } },
        { "<VIBRATO SHAPE=\"7\"/>", 3, { { "VIBRATO_SHAPE", -1 }, { "VIBRATO_LIST", 4 }, { "VIBRATO_ON", 0 } } },
        { "<HUMANIZE HUMANIZETYPE=\"2\" HUMANIZEPITCH=\"90\" HUMANIZEON=\"1\"/>",
          3,
          { { "HUMANIZE_TONE", 17.4 }, { "HUMANIZE_VOLUME", 36.8 }, { "HUMANIZE_RATE", 35.4 }, { "HUMANIZE_ON", 1 } } },
        { "<EQ_DRONE ACTIVE=\"1\" Gain0=\"0.5\" Gain2=\"7\"/>",
          3,
          { { "EQ_DRO_ON", 1 }, { "EQ_DRO_BASS", 0.5 }, { "EQ_DRO_MID", 1 }, { "EQ_DRO_TREB", 2 } } },
        { "<SPREADER ACTIVE=\"1\"/>", 3, { { "SPREAD_ON", 1 }, { "SPREAD_VOLUME", 1.3 } } },
        // Foreign tags change nothing; tags are matched exactly.
        { "<delay ACTIVE=\"1\" MIX=\"7\"/>", 3, { { "DELAY_ON", 0 }, { "DELAY_MIX", 50 } } },
    };
    for (const auto& c : cases)
    {
        // Every case starts from the same state: an empty preset's reset, then lists on item 4,
        // vibrato shape 2 and both reverb amounts at 0.85. An expected 4 therefore shows that the
        // element left that list alone.
        applyPreset (*xml ("<PRESET/>"));
        for (auto* list : presetLists)
            set (list, 4, true);
        set ("VIBRATO_SHAPE", 2, true);
        set ("REV_CHT_QTY", 0.85, true);
        set ("REV_DRO_QTY", 0.85, true);
        auto element = xml (c.element);
        ASSERT_NE (element, nullptr) << c.element;
        // The version is passed directly, so one element can be read as version 2 or 3 without a
        // surrounding preset.
        chain.loadFromXml (*element, c.version);
        for (const auto& e : c.expected)
            EXPECT_NEAR (valueOf (e.key), e.value, 1e-6) << c.element << " " << e.key;
    }
}

TEST_F (EffectChainTest, NamedPresetsSetValuesAndHideTheDetails)
{
    struct Case
    {
        const char* list;
        int id;
        std::vector<Setting> values;
        std::vector<const char*> hidden, shown;
    };
    // For each list item: the values it must set, the details it must hide, and the parameters
    // that must stay visible.
    const Case cases[] = {
        { "DELAY_LIST",
          1,
          { { "DELAY_TIME", 0.395 }, { "DELAY_TEMPO", 88 }, { "DELAY_MIX", 46.2 } },
          { "DELAY_FEEDBACK", "DELAY_SYNC_LIST", "DELAY_TIME", "DELAY_TEMPO" },
          { "DELAY_ON", "DELAY_LIST", "DELAY_MIX" } },
        { "DELAY_LIST", 4, {}, { "DELAY_TEMPO" }, { "DELAY_FEEDBACK", "DELAY_SYNC_LIST", "DELAY_TIME" } },
        { "DELAY_SYNC_LIST", 3, {}, { "DELAY_TIME" }, { "DELAY_TEMPO" } },
        { "FLANGER_LIST",
          2,
          { { "FLANGER_DELAY", 0.42 }, { "FLANGER_FREQ", 0.44 }, { "FLANGER_REGEN", 12 }, { "FLANGER_MIX", 50 } },
          { "FLANGER_DELAY", "FLANGER_FREQ", "FLANGER_REGEN" },
          { "FLANGER_MIX", "FLANGER_ON" } },
        { "FLANGER_LIST", 4, {}, {}, { "FLANGER_DELAY", "FLANGER_FREQ", "FLANGER_REGEN" } },
        { "VIBRATO_LIST",
          1,
          { { "VIBRATO_DELAY", 0.3 }, { "VIBRATO_FREQ", 4.71 }, { "VIBRATO_REGEN", 20.8 } },
          { "VIBRATO_FREQ", "VIBRATO_REGEN" },
          { "VIBRATO_DELAY", "VIBRATO_SHAPE" } },
        { "HUMANIZE_LIST",
          3,
          { { "HUMANIZE_TONE", 48.7 }, { "HUMANIZE_VOLUME", 45.5 }, { "HUMANIZE_RATE", 42.1 } },
          { "HUMANIZE_TONE", "HUMANIZE_VOLUME", "HUMANIZE_RATE" },
          { "HUMANIZE_ON" } },
        { "REV_CHT_LIST",
          5,
          { { "REV_CHT_QTY", 0.53 }, { "REV_CHT_WIDTH", 1.6 }, { "REV_CHT_SIZE", 0.87 } },
          { "REV_CHT_WIDTH", "REV_CHT_SIZE" },
          { "REV_CHT_QTY" } },
        { "REV_DRO_LIST",
          3,
          { { "REV_DRO_QTY", 0.37 }, { "REV_DRO_WIDTH", 2.04 }, { "REV_DRO_SIZE", 0.81 } },
          { "REV_DRO_WIDTH", "REV_DRO_SIZE" },
          {} },
        { "REV_DRO_LIST", 4, {}, {}, { "REV_DRO_WIDTH", "REV_DRO_SIZE" } },
    };
    // A fresh delay already shows what its custom setting shows (time, not tempo).
    ASSERT_EQ (valueOf ("DELAY_LIST"), 4.0);
    // Sync item 1 shows the time and hides the tempo; item 3, in the cases, swaps the two.
    ASSERT_EQ (valueOf ("DELAY_SYNC_LIST"), 1.0);
    EXPECT_TRUE (parameter ("DELAY_TEMPO").isHidden());
    for (auto* key : { "DELAY_TIME", "DELAY_FEEDBACK", "DELAY_SYNC_LIST" })
        EXPECT_FALSE (parameter (key).isHidden()) << key;

    // The cases share one chain and run in order, so DELAY_LIST 4 follows item 1 and REV_DRO_LIST
    // 4 follows item 3, and each starts from what the one before left.
    for (const auto& c : cases)
    {
        // Every selection, even one that only changes visibility, must mark the preset modified.
        clearModified();
        set (c.list, c.id);
        EXPECT_TRUE (modified()) << c.list;
        for (const auto& v : c.values)
            EXPECT_NEAR (valueOf (v.key), v.value, 1e-9) << c.list << " " << c.id << " " << v.key;
        for (auto* key : c.hidden)
            EXPECT_TRUE (parameter (key).isHidden()) << c.list << " " << c.id << " " << key;
        for (auto* key : c.shown)
            EXPECT_FALSE (parameter (key).isHidden()) << c.list << " " << c.id << " " << key;
    }
    // Leaving a named room for the custom setting keeps its values.
    EXPECT_NEAR (valueOf ("REV_DRO_WIDTH"), 2.04, 1e-9);
    // The chanter reverb still holds item 5's size: 0.87 × 0.28 + 0.7 = 0.9436.
    EXPECT_NEAR (chain.chanterReverb().getRoom(), 0.9436f, 1e-6f);
}

TEST_F (EffectChainTest, EveryEffectParameterIsOwnedAndMarksThePresetModified)
{
    for (const auto& s : everyEffectOn)
    {
        // Ownership is checked before the edit; each effect parameter reports a VornGenericEffect
        // as owner.
        EXPECT_NE (dynamic_cast<VornGenericEffect*> (parameter (s.key).getOwner()), nullptr) << s.key;
        clearModified();
        // Set after clearing and not quietly, so this one key alone must raise the flag.
        set (s.key, s.value);
        EXPECT_TRUE (modified()) << s.key;
    }
    for (auto* list : presetLists)
        EXPECT_NE (dynamic_cast<VornGenericEffect*> (parameter (list).getOwner()), nullptr) << list;
}

TEST_F (EffectChainTest, ReverbMapsItsParametersOntoTheCore)
{
    auto& reverb = chain.chanterReverb();
    // With wet 0.85 and width 1.9, the formulas in PlainReverb give wet1 = 0.85 × (1.9 / 2 + 0.5)
    // = 1.2325 and wet2 = 0.85 × (1 − 1.9) / 2 = −0.3825.
    EXPECT_NEAR (reverb.getRoom(), 0.896f, 1e-6f);
    EXPECT_NEAR (reverb.getDry(), 0.15f, 1e-6f);
    EXPECT_NEAR (reverb.getWet1(), 1.2325f, 1e-6f);
    EXPECT_NEAR (reverb.getWet2(), -0.3825f, 1e-6f);

    // With the drone reverb's amount at 0, the unit impulse passes at full level and nothing
    // follows it in the next 2999 samples.
    set ("REV_DRO_QTY", 0.0);
    set ("REV_DRO_ON", 1);
    std::vector<float> left (3000, 0.0f), right (3000, 0.0f);
    left[0] = 1.0f;
    chain.processDrones (left.data(), right.data(), 3000);
    EXPECT_EQ (left[0], 1.0f); // no wet part at all
    EXPECT_EQ (*std::max_element (left.begin() + 1, left.end()), 0.0f);
}

TEST_F (EffectChainTest, ParametersReachTheSignal)
{
    chain.prepare (48000.0, 256);
    // Feeds 0.2 s of a sine through process in 256-sample blocks. It returns the output RMS over
    // the RMS of the unprocessed sine, skipping the first 4800 samples (0.1 s) so filter settling
    // is not measured.
    auto gainAt = [&] (double frequency, auto process)
    {
        std::vector<float> left (9600), right (9600);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = right[i] = (float)std::sin (2.0 * M_PI * frequency * (double)i / 48000.0);
        for (size_t done = 0; done < left.size(); done += 256)
            process (left.data() + done, right.data() + done, (int)std::min<size_t> (256, left.size() - done));
        double in = 0.0, out = 0.0;
        for (size_t i = 4800; i < left.size(); ++i)
        {
            const double x = std::sin (2.0 * M_PI * frequency * (double)i / 48000.0);
            in += x * x;
            out += (double)left[i] * left[i];
        }
        return std::sqrt (out / in);
    };
    auto chanterEnd = [&] (float* l, float* r, int n) { chain.processChanterEffects (l, r, n); };
    auto drones = [&] (float* l, float* r, int n) { chain.processDrones (l, r, n); };

    set ("EQ_CHT_TREB", 2.0);
    // The chanter equaliser is off, so a raised treble must leave the signal untouched.
    EXPECT_NEAR (gainAt (20000.0, chanterEnd), 1.0, 1e-6); // off: untouched
    set ("EQ_CHT_ON", 1);
    // At 20 kHz the gain is the mean of the three shelf gains, (1 + 1 + 2) / 3 = 4/3; at 40 Hz it
    // stays 1.
    EXPECT_NEAR (gainAt (20000.0, chanterEnd), 4.0 / 3.0, 0.02);
    EXPECT_NEAR (gainAt (40.0, chanterEnd), 1.0, 0.01);
    set ("EQ_DRO_BASS", 0.4);
    set ("EQ_DRO_ON", 1);
    EXPECT_NEAR (gainAt (20000.0, drones), 0.8, 0.02); // (0.4 + 1 + 1) / 3

    set ("DELAY_TIME", 0.5);
    // 0.5 s at the prepared 48 kHz is 24000 samples.
    EXPECT_EQ (chain.delay().getDelaySamples(), 24000);
    set ("DELAY_SYNC_LIST", 4);
    set ("DELAY_TEMPO", 120);
    // Sync item 4 at 120 bpm: a beat is 0.5 s = 24000 samples, and a quarter of it is 6000.
    EXPECT_EQ (chain.delay().getDelaySamples(), 6000); // a quarter of a beat at 120 bpm
    set ("DELAY_SYNC_LIST", 2);
    set ("DELAY_TEMPO", 1);
    // Sync item 2 at 1 bpm asks for 60 s; the length must come out below 240000 samples.
    EXPECT_LT (chain.delay().getDelaySamples(), 5 * 48000); // 60 s asked: kept inside the line
}

TEST_F (EffectChainTest, HumanizeWritesTheDriftOfItsPresetIntoTheEngineFactors)
{
    chain.prepare (48000.0, 256);
    // Item 3 sets tone 48.7, volume 45.5 and rate 42.1 but leaves HUMANIZE_ON off.
    set ("HUMANIZE_LIST", 3);
    std::vector<float> block (256, 0.25f);
    chain.processChanterVoice (block.data(), block.data(), 256);
    // While humanize is off, neither the factors nor the drift clock move.
    EXPECT_EQ (factors.pitch.load(), 1.0); // off: the factors stay at 1
    EXPECT_EQ (chain.humanize().getClock(), 0.0);

    set ("HUMANIZE_ON", 1);
    // 1875 × 256 = 480000 samples, which is 10 s at 48 kHz, the same span the HumanizeDrift test
    // uses with rate 42.1.
    for (int i = 0; i < 1875; ++i) // 10 s
        chain.processChanterVoice (block.data(), block.data(), 256);
    // Humanize leaves the samples themselves alone and acts only through the factors.
    EXPECT_EQ (block[17], 0.25f);
    const double s = std::sin (8.42) + std::sin (5.473) + std::sin (1.4314);
    // The pitch factor is drift × tone / 30000 + 1 and the volume factor is drift × volume / 300 +
    // 1, with the drift s reached after 10 s.
    EXPECT_NEAR (factors.pitch.load(), s * 48.7 / 30000.0 + 1.0, 1e-8);
    EXPECT_NEAR (factors.volume.load(), s * 45.5 / 300.0 + 1.0, 1e-5);

    set ("HUMANIZE_ON", 0);
    // Switching humanize off at once puts both factors back to 1.
    EXPECT_EQ (factors.pitch.load(), 1.0);
    EXPECT_EQ (factors.volume.load(), 1.0);
}

TEST_F (EffectChainTest, TapsSetTheDelayTimeOrTempo)
{
    struct Case
    {
        int sync;
        const char* key;
        double afterSecond, afterThird;
    };
    // With sync item 1, taps set DELAY_TIME in seconds; with item 3 they set DELAY_TEMPO. Taps 0.5
    // s apart give 0.5 s or 60 / 0.5 = 120 bpm. A third tap 0.6 s later averages to 0.55 s, and
    // the tempo is expected as exactly 109, though 60 / 0.55 is about 109.09.
    for (const auto& c : { Case { 1, "DELAY_TIME", 0.5, 0.55 }, Case { 3, "DELAY_TEMPO", 120, 109 } })
    {
        set ("DELAY_SYNC_LIST", c.sync);
        const double before = valueOf (c.key);
        chain.delay().tapTempo();
        for (int i = 0; i < 10; ++i)
            chain.advanceTapClock (0.05);
        chain.delay().tapTempo();
        // With no clock advance since the last tap, this one falls in the same block and changes
        // nothing.
        chain.delay().tapTempo(); // within the same block: ignored
        EXPECT_NEAR (valueOf (c.key), c.afterSecond, 1e-9) << c.key;
        for (int i = 0; i < 12; ++i)
            chain.advanceTapClock (0.05);
        clearModified();
        chain.delay().tapTempo();
        EXPECT_NEAR (valueOf (c.key), c.afterThird, 1e-9) << c.key;
        EXPECT_TRUE (modified());
        // 41 × 0.05 = 2.05 s, past the 2 s that ends a series, so the next tap starts afresh and
        // yields no interval.
        for (int i = 0; i < 41; ++i) // more than 2 s: the series ends
            chain.advanceTapClock (0.05);
        // Restored before the lone tap, so the equality shows that the tap left the value alone.
        set (c.key, before);
        chain.delay().tapTempo();
        EXPECT_EQ (valueOf (c.key), before);
    }
}

TEST_F (EffectChainTest, AFullChainRenderStaysFiniteAndAllocatesNothing)
{
    for (const auto& s : everyEffectOn)
        set (s.key, s.value);
    // Named items for delay sync, flanger, vibrato, humanize and chanter reverb now override parts
    // of the custom setting, and feedback is on.
    set ("DELAY_FEEDBACK", 1);
    set ("DELAY_SYNC_LIST", 1);
    set ("FLANGER_LIST", 3);
    set ("VIBRATO_LIST", 2);
    set ("HUMANIZE_LIST", 3);
    set ("REV_CHT_LIST", 5);
    chain.prepare (48000.0, 256);

    const int longest = 4096; // longer than any piece an effect works on at once
    std::vector<float> chanterL (longest), chanterR (longest), dronesL (longest), dronesR (longest);
    std::vector<float> mixL (longest), mixR (longest);
    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-0.3f, 0.3f);
    double phase = 0.0, energy = 0.0;
    bool finite = true;
    long allocations = 0;

    for (int block = 0; block < 600; ++block)
    {
        // Lengths alternate 256 and 97, with a 4096 block every 50th, so the effects see short,
        // odd and long buffers.
        const int n = block % 50 == 49 ? longest : (block % 3 == 0 ? 256 : 97);
        for (int i = 0; i < n; ++i)
        {
            // A 466 Hz half-scale sine on the chanter and seeded noise within ±0.3 on the drones,
            // so every run is identical.
            phase += 2.0 * M_PI * 466.0 / 48000.0;
            chanterL[(size_t)i] = chanterR[(size_t)i] = (float)std::sin (phase) * 0.5f;
            dronesL[(size_t)i] = noise (random);
            dronesR[(size_t)i] = noise (random);
        }
        {
            // Only the processing calls and the mixing sit inside the counter's scope; filling
            // buffers and checking results happen outside it.
            cornavox::test::AllocationCounter counter;
            chain.advanceTapClock (n / 48000.0);
            chain.processChanterVoice (chanterL.data(), chanterR.data(), n);
            chain.processChanterEffects (chanterL.data(), chanterR.data(), n);
            chain.processDrones (dronesL.data(), dronesR.data(), n);
            for (int i = 0; i < n; ++i)
            {
                // Read per sample, so the chanter is scaled by the volume factor humanize left
                // after this block, then summed with the drones before the mix stage.
                const float volume = (float)factors.volume.load();
                mixL[(size_t)i] = chanterL[(size_t)i] * volume + dronesL[(size_t)i];
                mixR[(size_t)i] = chanterR[(size_t)i] * volume + dronesR[(size_t)i];
            }
            chain.processMix (mixL.data(), mixR.data(), n);
            allocations += counter.count();
        }
        for (int i = 0; i < n; ++i)
        {
            finite = finite && std::isfinite (mixL[(size_t)i]) && std::isfinite (mixR[(size_t)i]);
            energy += (double)mixL[(size_t)i] * mixL[(size_t)i];
        }
    }
    EXPECT_TRUE (finite);
    // Energy above 1 over the whole render shows sound came through rather than silence.
    EXPECT_GT (energy, 1.0);
    EXPECT_EQ (allocations, 0);
    // Humanize ran through all 600 blocks, so the pitch factor has moved off 1.
    EXPECT_NE (factors.pitch.load(), 1.0);
}
