/*
 * Checks through gtest how VornDoubleParameter and VornNoteParameter clamp, quantise, convert and
 * format values. Three factories build double parameters: a decibel volume, a percent bass whose
 * display applies a scale and offset, and a bare linear one with a chosen range and step.
 * OwnerProbe and ListenerProbe count owner calls and listener deliveries, so a test can prove that
 * a change was reported, or that a refused value reported nothing. Table tests run each row in one
 * loop, labelled with SCOPED_TRACE.
 */
#include <gtest/gtest.h>

#include "params/MidiControlRecord.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "support/ParameterProbes.h"

#include <cmath>
#include <limits>

namespace cornavox::test
{

namespace
{
// Range 0 to 1 with step 0.001; DecibelDisplay expects a floor of -60 dB, which is
// 20·log10(0.001).
std::unique_ptr<VornDoubleParameter> makeVolume()
{
    return std::make_unique<VornDoubleParameter> ("VOLUME", "_volume", "_general", 0.0, 1.0, 0.001, 1.0, 1, 10.0, "dB",
                                                  true);
}

std::unique_ptr<VornDoubleParameter> makeBass()
{
    // Shown value is the value times 100 minus 100, so the minimum 0.1 shows as -90 and the
    // maximum 2.0 as 100, as LinearDisplayWithScaleAndOffset checks.
    return std::make_unique<VornDoubleParameter> ("EQ_CHT_BASS", "_eq_cht_bass", "_eq_cht", 0.1, 2.0, 0.01, 1.0, 0, 1.0,
                                                  "%", false, 100.0, -100.0);
}

// Only the range and step vary, so the tables below can isolate clamping and quantising.
std::unique_ptr<VornDoubleParameter> makeLinear (double min, double max, double interval)
{
    return std::make_unique<VornDoubleParameter> ("D", "_d", "_g", min, max, interval, 0.0, 2, 1.0, "");
}

// Non-finite inputs fed to every setter in ValuesThatAreNotFiniteChangeNothing.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();
} // namespace

TEST (DoubleParameter, ClampAndQuantise)
{
    struct Case
    {
        double min, max, interval;
        bool quantised;
        double input, expected;
    };
    // A minimum above the maximum pins the value at the minimum (5.0 for both 3.0 and -40.0).
    // Steps count from the minimum (0.3 becomes 0.1 + 0.25 = 0.35). A step that does not divide
    // the range stays below the maximum (1.0 becomes 0.9 with step 0.3). Halves round up (-2.5
    // gives -2.0). Huge inputs clamp.
    const Case cases[] = {
        { 0.0, 1.0, 0.01, false, 1.7, 1.0 },     { 0.0, 1.0, 0.01, false, -3.0, 0.0 },
        { 5.0, 2.0, 0.01, false, 3.0, 5.0 },     { 5.0, 2.0, 0.01, true, -40.0, 5.0 },
        { 0.0, 1.0, 0.01, true, 0.1234, 0.12 },  { 0.1, 2.0, 0.25, true, 0.3, 0.35 },
        { 0.1, 2.0, 0.25, true, -7.0, 0.1 },     { 0.0, 1.0, 0.3, true, 1.0, 0.9 },
        { 0.0, 1000.0, 1.0, true, 7.6, 8.0 },    { 0.0, 1.0, 0.01, true, 1.0e300, 1.0 },
        { 0.0, 1.0, 0.01, true, -1.0e300, 0.0 }, { -36.0, 36.0, 1.0, true, -2.5, -2.0 },
    };
    for (auto& c : cases)
    {
        // Labels a failing row with its input and range, since all rows share one loop.
        SCOPED_TRACE (juce::String (c.input) + " in " + juce::String (c.min) + ".." + juce::String (c.max));
        auto p = makeLinear (c.min, c.max, c.interval);
        if (c.quantised)
            p->setValueQuantised (c.input, true);
        else
            p->setValue (c.input, true);
        EXPECT_NEAR (p->getValue(), c.expected, 1e-12);
    }
}

TEST (DoubleParameter, ValuesThatAreNotFiniteChangeNothing)
{
    auto p = makeLinear (0.0, 1.0, 0.01);
    // The value is set before the owner and listener attach, so the counts below see only the
    // non-finite calls.
    p->setValue (0.5, true);
    OwnerProbe owner;
    p->setOwner (&owner);
    ListenerProbe listener (*p);

    for (double bad : { notANumber, inf, -inf })
    {
        p->setValue (bad, false);
        p->setValueQuantised (bad, false);
        p->setDisplayValue (bad, false);
        p->setNormalisedValue (bad);
    }
    EXPECT_EQ (p->getValue(), 0.5);
    EXPECT_EQ (owner.calls, 0);
    EXPECT_EQ (listener.delivered(), 0);
}

TEST (DoubleParameter, DecibelDisplay)
{
    auto volume = makeVolume();
    EXPECT_NEAR (volume->getDecibelFloor(), -60.0, 1e-4);
    EXPECT_NEAR (volume->getDisplayMinimum(), -60.0, 1e-4);
    EXPECT_EQ (volume->getDisplayMaximum(), 0.0);
    EXPECT_EQ (volume->getDisplayInterval(), 0.1);
    EXPECT_EQ (volume->getInterval(), 0.000001);
    EXPECT_EQ (volume->getRangeVersion(), 1);
    EXPECT_EQ (volume->getValueText(), "0.0 dB");

    volume->setValue (0.0, true);
    EXPECT_EQ (volume->getValueText(), "-60.0 dB");

    volume->setValue (0.0005, true); // below the constructor's step: under the floor
    // 20·log10(0.0005) is about -66.02, shown below the -60 floor rather than clamped to it.
    EXPECT_EQ (volume->getValueText(), "-66.0 dB");

    volume->setDisplayValue (-6.0, true);
    // -6 dB maps back to 10^(-6/20) ≈ 0.501187.
    EXPECT_NEAR (volume->getValue(), 0.501187, 1e-6);
    EXPECT_EQ (volume->getValueText(), "-6.0 dB");

    // The floor, and anything below it even by 0.00005, sets the value to exactly 0, not to a
    // small positive gain.
    for (double floorOrBelow : { -60.0, -60.00005, -90.0 })
    {
        volume->setValue (0.5, true);
        volume->setDisplayValue (floorOrBelow, true);
        EXPECT_EQ (volume->getValue(), 0.0);
    }

    volume->setNormalisedValue (1.0);
    EXPECT_EQ (volume->getValue(), 1.0);
    EXPECT_FLOAT_EQ (volume->getNormalisedValue(), 1.0f);
    // Normalised 0.5 is the midpoint of the -60..0 display range, so it reads -30 dB.
    EXPECT_EQ (volume->getTextForNormalisedValue (0.5), "-30.0 dB");

    auto decibelsOfOneTenth = 20.0 * std::log10 (0.1);
    EXPECT_NEAR (volume->toDecibels (0.1), decibelsOfOneTenth, 1e-5);
    EXPECT_NEAR (volume->fromDecibels (decibelsOfOneTenth), 0.1, 1e-7);
}

TEST (DoubleParameter, LinearDisplayWithScaleAndOffset)
{
    auto bass = makeBass();
    EXPECT_NEAR (bass->getDisplayMinimum(), -90.0, 1e-9);
    EXPECT_NEAR (bass->getDisplayMaximum(), 100.0, 1e-9);
    EXPECT_NEAR (bass->getDisplayInterval(), 1.0, 1e-9);
    EXPECT_EQ (bass->getValueText(), "0 %");

    // Display -45 gives (-45 + 100) / 100 = 0.55, and normalised (-45 - -90) / 190.
    bass->setDisplayValue (-45.0, true);
    EXPECT_NEAR (bass->getValue(), 0.55, 1e-9);
    EXPECT_EQ (bass->getValueText(), "-45 %");
    EXPECT_NEAR (bass->getNormalisedValue(), 45.0 / 190.0, 1e-6);

    bass->setNormalisedValue (0.0);
    EXPECT_NEAR (bass->getValue(), 0.1, 1e-9);
}

TEST (DoubleParameter, TextFormatting)
{
    struct Case
    {
        double number;
        int decimals;
        const char* text;
    };
    // Rounding is half away from zero, even where the binary value lies just below (0.15 gives
    // 0.2), and a negative that rounds to zero keeps its sign. Zero decimals means up to six
    // significant digits, with exponent form for 1234567.
    const Case cases[] = {
        { 0.25, 1, "0.3" },
        { -0.25, 1, "-0.3" },
        { 0.15, 1, "0.2" },
        { -0.001, 1, "-0.0" },
        { 1.5, 6, "1.500000" },
        { 12.345, 2, "12.35" },
        { 440.0, 2, "440.00" },
        { 50.0, 0, "50" },
        { 33.333333, 0, "33.3333" },
        { 2.5, 0, "2.5" },
        { 1234567.0, 0, "1.23457e+06" },
        { 0.0, 0, "0" },
        { -29.7637, 1, "-29.8" },
    };
    for (auto& c : cases)
        EXPECT_EQ (VornDoubleParameter::formatNumber (c.number, c.decimals), c.text) << c.number << " / " << c.decimals;
}

TEST (DoubleParameter, MidiValuesSpreadOverTheDisplayRange)
{
    auto volume = makeVolume();
    MidiControlRecord record (0, "VOLUME", true, "_volume", "_general");
    volume->setMidiControl (&record);
    OwnerProbe owner;
    volume->setOwner (&owner);

    // 64 of 127 covers 64/127·60 ≈ 30.24 dB of the display range, so -60 + 30.24 ≈ -29.76, shown
    // as -29.8 dB. Each of the three calls reaches the owner.
    volume->setFromMidi (64);
    EXPECT_EQ (volume->getValueText(), "-29.8 dB");
    volume->setFromMidi (0);
    EXPECT_EQ (volume->getValue(), 0.0);
    volume->setFromMidi (127);
    EXPECT_EQ (volume->getValue(), 1.0);
    EXPECT_EQ (owner.calls, 3);

    // Inverting the record reverses the mapping: 127 gives the minimum and 0 the maximum.
    record.setInverted (true);
    volume->setFromMidi (127);
    EXPECT_EQ (volume->getValue(), 0.0);
    volume->setFromMidi (0);
    EXPECT_EQ (volume->getValue(), 1.0);
}

TEST (DoubleParameter, RangeChangesKeepTheValueAndCountTheVersion)
{
    auto p = makeLinear (0.0, 10.0, 1.0);
    p->setValue (8.0, true);
    ListenerProbe listener (*p);
    auto start = p->getRangeVersion();

    // A narrower range leaves 8.0 stored outside it and notifies no listener.
    p->setRange (0.0, 5.0, 1.0);
    EXPECT_EQ (p->getValue(), 8.0);
    EXPECT_EQ (p->getDisplayMaximum(), 5.0);
    EXPECT_EQ (listener.delivered(), 0);

    // These 99 changes plus the one above make a hundred, after which the version reads as it did
    // before any of them.
    for (int i = 1; i < 100; ++i)
        p->setRange (0.0, 5.0 + i, 1.0);
    EXPECT_EQ (p->getRangeVersion(), start);

    p->setRange (3.0, 3.0, 1.0);
    // The normalised value is 0 here, rather than the result of dividing by a zero-width range.
    EXPECT_EQ (p->getNormalisedValue(), 0.0f); // an empty display range
}

TEST (NoteParameter, ClampAndTexts)
{
    // 69 shows as A3 and, further down, 60 as C3.
    VornNoteParameter note ("MIDI_BB3_EQUIV", "_midi_bb3_equiv", "_midi", 69);
    EXPECT_EQ (note.getValueText(), "A3");

    // Values clamp to -2..127, while the display minimum checked at the end is -1. Display values
    // are truncated, so 61.9 gives 61.
    note.setValue (-5, true);
    EXPECT_EQ (note.getValue(), -2);
    note.setValue (200, true);
    EXPECT_EQ (note.getValue(), 127);
    note.setDisplayValue (61.9, true);
    EXPECT_EQ (note.getValue(), 61);
    note.setDisplayValue (1.0e12, true);
    EXPECT_EQ (note.getValue(), 127);

    ListenerProbe listener (note);
    // Setting the same flag twice delivers once, so only an actual change notifies.
    note.setShowAsNoteName (false);
    note.setShowAsNoteName (false);
    EXPECT_EQ (listener.delivered(), 1);
    // Without note names, -1 shows as "-" and other values as CC numbers.
    note.setValue (-1, true);
    EXPECT_EQ (note.getValueText(), "-");
    note.setValue (7, true);
    EXPECT_EQ (note.getValueText(), "CC 7");

    note.setShowAsNoteName (true);
    note.setValue (60, true);
    EXPECT_EQ (note.getValueText(), "C3");

    OwnerProbe owner;
    note.setOwner (&owner);
    // MIDI 200 clamps to 127 and still reaches the owner once.
    note.setFromMidi (200);
    EXPECT_EQ (note.getValue(), 127);
    EXPECT_EQ (owner.calls, 1);
    EXPECT_EQ (note.getDisplayMinimum(), -1.0);
    EXPECT_EQ (note.getFineDragFactor(), 10.0);
}
} // namespace cornavox::test
