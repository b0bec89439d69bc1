/*
 * Keeps an internal value and its display form as atomics. Setters clamp the value, and file and
 * display input is also snapped to the interval; after that the display value is recomputed and
 * the change is reported. setRange recomputes the display bounds and step, then bumps a version
 * that widgets compare. The unit text follows the shared Translation through a change listener,
 * and that happens only when the instance exists at construction.
 */
#include "params/VornDoubleParameter.h"

#include "params/MidiControlRecord.h"
#include "params/Translation.h"

#include <charconv>
#include <cmath>

namespace
{
/** Once its range is set, a decibel parameter is snapped this finely in internal units. */
constexpr double decibelInternalInterval = 0.000001;
// The step the display reports for every decibel parameter.
constexpr double decibelDisplayInterval = 0.1;

/** The logarithms run in single precision, so displays match those the
    system has always shown to the last decimal. */
double singleLog (double x)
{
    return static_cast<double> (std::log (static_cast<float> (x)));
}

double logTen()
{
    return singleLog (10.0);
}

double floorFor (double interval)
{
    // The decibel value of a step: a step of 0.001 gives 20 × log10(0.001), about -60 dB.
    return singleLog (interval) * 20.0 / logTen();
}

juce::String fromChars (const char* begin, std::to_chars_result result)
{
    // A failed conversion gives an empty string; otherwise the text runs up to the written end.
    return result.ec == std::errc() ? juce::String (begin, static_cast<size_t> (result.ptr - begin)) : juce::String();
}
} // namespace

VornDoubleParameter::VornDoubleParameter (const juce::String& k, const juce::String& l, const juce::String& g,
                                          double min, double max, double step, double defaultVal, int numDecimals,
                                          double fineDrag, const juce::String& unit, bool isDecibel,
                                          double displayScale, double displayOffset)
    : VornNumericalParameter (k, l, g)
    , value (defaultVal)
    , defaultValue (defaultVal)
    , scale (displayScale)
    , offset (displayOffset)
    , decibels (isDecibel)
    , decibelFloor (isDecibel ? floorFor (step) : 0.0)
    , decimals (numDecimals)
    , unitLabel (unit)
    , fineDragFactor (fineDrag)
{
    type = doubleType;
    // A parameter built before Translation::acquire never follows the language.
    if (auto* translation = Translation::getInstance())
        translation->addChangeListener (this);

    // Fills the display fields and moves the range version from 0 to 1; the default value is left
    // unclamped.
    setRange (min, max, step);
    rebuildUnitText();
}

VornDoubleParameter::~VornDoubleParameter()
{
    if (auto* translation = Translation::getInstance())
        translation->removeChangeListener (this);
}

juce::String VornDoubleParameter::getUnitText() const
{
    // The lock guards unitText, which rebuildUnitText replaces on a language change while other
    // threads read it.
    const juce::SpinLock::ScopedLockType lock (textLock);
    return unitText;
}

double VornDoubleParameter::clamp (double candidate) const
{
    // Maximum first, then minimum: an inverted range yields its minimum.
    auto max = maximum.load();
    auto min = minimum.load();
    // With min 0 and max -1, a candidate of 5 becomes -1 and then 0.
    if (max < candidate)
        candidate = max;
    if (min > candidate)
        candidate = min;
    return candidate;
}

double VornDoubleParameter::quantise (double candidate) const
{
    // Clamping first keeps the step count small and finite.
    candidate = clamp (candidate);
    auto min = minimum.load();
    auto step = interval.load();
    // A zero, negative or NaN step leaves the clamped value as it is.
    if (!(step > 0.0))
        return candidate;
    // Rounds half up in step counts: with min 0 and step 0.01, 0.7049 gives trunc(70.99) = 70.
    const double steps = std::trunc ((candidate - min) / step + 0.5);

    // Decimal steps (0.01, 0.001) divide by their whole reciprocal, which rounds
    // correctly: 70 x 0.01 is 0.7000000000000001, 70 / 100 is 0.7. Otherwise a
    // preset saved, loaded and saved again would not be the same file.
    const double perUnit = std::round (1.0 / step);
    // A step of 0.25 gives perUnit 4 and counts as decimal; a step of 3 gives perUnit 0 and
    // multiplies instead.
    const bool decimalStep = perUnit >= 1.0 && std::abs (1.0 / step - perUnit) <= perUnit * 1.0e-9;
    const double snapped = (decimalStep ? steps / perUnit : steps * step) + min;

    // A value already on the grid stays exactly as it is.
    return std::abs (candidate - snapped) <= step * 1.0e-9 ? candidate : snapped;
}

double VornDoubleParameter::displayOf (double internalValue) const
{
    return decibels ? toDecibels (internalValue) : internalValue * scale + offset;
}

void VornDoubleParameter::setValue (double newValue, bool quiet)
{
    if (!std::isfinite (newValue))
        return;

    newValue = clamp (newValue);
    // An unchanged value updates no display and reports nothing.
    if (value.exchange (newValue) == newValue)
        return;

    // Stored before reportChange so anyone told of the change reads the new display.
    displayValue.store (displayOf (newValue));
    reportChange (quiet);
}

void VornDoubleParameter::setValueQuantised (double newValue, bool quiet)
{
    if (std::isfinite (newValue))
        setValue (quantise (newValue), quiet);
}

void VornDoubleParameter::setRange (double newMinimum, double newMaximum, double newInterval)
{
    minimum.store (newMinimum);
    maximum.store (newMaximum);
    interval.store (newInterval);

    if (decibels)
    {
        // Converted with the step just stored as the threshold, before the finer step replaces it.
        displayValue.store (toDecibels (value.load()));
        displayMinimum.store (toDecibels (newMinimum));
        displayMaximum.store (toDecibels (newMaximum));
        displayInterval.store (decibelDisplayInterval);
        interval.store (decibelInternalInterval);
    }
    else
    {
        displayValue.store (scale * value.load() + offset);
        displayMinimum.store (scale * newMinimum + offset);
        displayMaximum.store (scale * newMaximum + offset);
        // Only the scale stretches a step; the offset shifts values, not distances.
        displayInterval.store (scale * newInterval);
    }

    // Cycles from 0 to 99, so each range change differs from the last version a widget saw.
    rangeVersion.store ((rangeVersion.load() + 1) % 100);
}

double VornDoubleParameter::toDecibels (double internalValue) const
{
    if (internalValue < interval.load())
        return decibelFloor;
    // With scale 1, a value of 0.5 shows as about -6.02 dB.
    return singleLog (internalValue * scale) * 20.0 / logTen();
}

double VornDoubleParameter::fromDecibels (double decibelValue) const
{
    if (decibelValue <= decibelFloor)
        return 0.0;
    // 0 dB gives 1 / scale.
    return std::exp (logTen() * (decibelValue / 20.0)) / scale;
}

void VornDoubleParameter::setDisplayValue (double newDisplayValue, bool quiet)
{
    if (std::isfinite (newDisplayValue))
        setValueQuantised (decibels ? fromDecibels (newDisplayValue) : (newDisplayValue - offset) / scale, quiet);
}

void VornDoubleParameter::setNormalisedValue (double position)
{
    if (!std::isfinite (position))
        return;

    if (decibels)
    {
        auto min = displayMinimum.load();
        // Decibel parameters are spread evenly in decibels: on -60..0 dB, position 0.5 is -30 dB,
        // about 0.0316 internally.
        setValueQuantised (fromDecibels (min + position * (displayMaximum.load() - min)), false);
    }
    else
    {
        auto min = minimum.load();
        setValueQuantised (min + position * (maximum.load() - min), false);
    }
}

juce::String VornDoubleParameter::getTextForNormalisedValue (double position) const
{
    auto min = displayMinimum.load();
    // Uses the display range in the same linear way, so the text matches what setNormalisedValue
    // would set for that position.
    return formatNumber (min + position * (displayMaximum.load() - min), decimals) + getUnitText();
}

juce::String VornDoubleParameter::getValueText() const
{
    return formatNumber (displayValue.load(), decimals) + getUnitText();
}

void VornDoubleParameter::setFromMidi (int midiValue)
{
    midiValue = juce::jlimit (0, 127, midiValue);
    if (auto* record = getMidiControl(); record != nullptr && record->isInverted())
        midiValue = 127 - midiValue;

    auto min = displayMinimum.load();
    // On a display range of 0..100, 64 gives about 50.39, which is then snapped to the interval.
    setDisplayValue (midiValue / 127.0 * (displayMaximum.load() - min) + min, false);
}

void VornDoubleParameter::rebuildUnitText()
{
    // Translated outside the lock to keep it short; an empty label gives " ", which becomes an
    // empty unit.
    auto text = " " + Translation::translate (unitLabel);
    const juce::SpinLock::ScopedLockType lock (textLock);
    unitText = text == " " ? juce::String() : text;
}

void VornDoubleParameter::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == nullptr || source != Translation::getInstance())
        return;

    rebuildUnitText();
    // A parameter without a unit has no text that depends on the language, so nothing is posted.
    if (getUnitText().isNotEmpty())
        postChange();
}

juce::String VornDoubleParameter::formatNumber (double number, int numDecimals)
{
    char buffer[64];
    auto* end = buffer + sizeof (buffer);

    if (numDecimals <= 0)
        return fromChars (buffer, std::to_chars (buffer, end, number, std::chars_format::general, 6));

    // Two decimals turn -0.005 into scaled 0.5, rounded to 1, padded to "001" and split into
    // "-0.01"; -0.004 gives "-0.00".
    numDecimals = std::min (numDecimals, 6);
    auto scaled = std::abs (number) * std::pow (10.0, numDecimals);
    // Values too large for exact int64 digits, and NaN, fall back to fixed notation from to_chars.
    if (!(scaled < 1.0e15))
        return fromChars (buffer, std::to_chars (buffer, end, number, std::chars_format::fixed, numDecimals));

    // std::round rounds halves away from zero; the digits are then written exactly.
    auto digits = juce::String (static_cast<juce::int64> (std::round (scaled))).paddedLeft ('0', numDecimals + 1);
    auto split = digits.length() - numDecimals;
    return (number < 0.0 ? "-" : "") + digits.substring (0, split) + "." + digits.substring (split);
}
