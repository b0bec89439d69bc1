/*
 * Ties three gain parameters to a shelf equaliser: the constructor, parameter changes and XML
 * loading each push a band's parameter value into it, process filters only while ON is set, and
 * saving writes the gains from the equaliser. Chanter and drone instances differ in corners,
 * parameter prefix and element tag.
 */
#include "effects/VornEQ.h"

namespace
{
const double chanterCorners[ShelfEqualiser::numBands] = { 500.0, 2067.0, 4944.0 };
const double droneCorners[ShelfEqualiser::numBands] = { 386.0, 1342.0, 6168.0 };
// Bandwidths are shared by the chanter and the drones.
const double bandwidths[ShelfEqualiser::numBands] = { 1000.0, 5000.0, 10000.0 };
const char* const gainAttributes[ShelfEqualiser::numBands] = { "Gain0", "Gain1", "Gain2" };

// The equalisers assume this rate until the device prepares them.
constexpr double initialRate = 48000.0;

juce::String equaliserKey (bool chanter, const char* name)
{
    // E.g. the chanter's BASS is "EQ_CHT_BASS", the drones' is "EQ_DRO_BASS".
    return juce::String (chanter ? "EQ_CHT_" : "EQ_DRO_") + name;
}
} // namespace

VornEQ::VornEQ (VornParameterManager& engineManager, bool forChanter)
    : VornGenericEffect (engineManager, initialRate)
    , chanter (forChanter)
    , bass (claim<VornDoubleParameter> (equaliserKey (forChanter, "BASS")))
    , treble (claim<VornDoubleParameter> (equaliserKey (forChanter, "TREB")))
    , middle (claim<VornDoubleParameter> (equaliserKey (forChanter, "MID")))
    , on (claim<VornBoolParameter> (equaliserKey (forChanter, "ON")))
    , equaliser (forChanter ? chanterCorners : droneCorners, bandwidths, initialRate)
{
    describeElement (forChanter ? "EQ_CHANTER" : "EQ_DRONE",
                     { { gainAttributes[0], &bass }, { gainAttributes[1], &middle }, { gainAttributes[2], &treble } },
                     {});
    // The equaliser follows the parameter values from construction, before any change arrives.
    for (int band = 0; band < ShelfEqualiser::numBands; ++band)
        equaliser.setGain (band, gainParameter (band).getValue());
}

VornDoubleParameter& VornEQ::gainParameter (int band) const noexcept
{
    // Band order is bass, middle, treble, matching Gain0 .. Gain2.
    return band == 0 ? bass : (band == 1 ? middle : treble);
}

void VornEQ::process (float* left, float* right, int count) noexcept
{
    if (on.getValue())
        equaliser.process (left, right, count);
}

void VornEQ::prepare (double sampleRate)
{
    VornGenericEffect::prepare (sampleRate);
    equaliser.prepare (sampleRate);
}

void VornEQ::parameterChanged (VornParameter* parameter)
{
    // Changes to ON touch no band; process reads ON each block.
    for (int band = 0; band < ShelfEqualiser::numBands; ++band)
        if (parameter == &gainParameter (band))
            equaliser.setGain (band, gainParameter (band).getValue());
    markPresetModified();
}

void VornEQ::loadFromXml (const juce::XmlElement& element, int)
{
    if (!isOwnElement (element))
        return;

    // A missing ACTIVE switches the equaliser off; unlike the line effects, loading calls no
    // requestClear.
    readFlag (element, "ACTIVE", on, false);
    for (int band = 0; band < ShelfEqualiser::numBands; ++band)
    {
        readQuantised (element, gainAttributes[band]);
        // Each read value goes into the equaliser right away; a band missing from the element
        // takes the parameter's default.
        equaliser.setGain (band, gainParameter (band).getValue());
    }
}

void VornEQ::saveToXml (juce::XmlElement& parent) const
{
    auto& element = createOwnElement (parent);
    writeFlag (element, "ACTIVE", on.getValue());
    for (int band = 0; band < ShelfEqualiser::numBands; ++band)
        writeNumber (element, gainAttributes[band], equaliser.getGain (band));
}
