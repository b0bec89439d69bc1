#pragma once

#include "midi/FingeringMapping.h"
#include "base/Message.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

/** The sensor chanter's files: fingering maps (".KRM": MAPPING_CHANTER with
    one MAPPING per entry, attributes fingering, note and pitch) and
    calibrations (".KRP": CONFIGURATION_CHANTER / CALIBRAGE with ten SENSEUR
    children, attributes id 0..9, on and off). CT.

    Readers never throw and never crash on malformed input: a file that cannot
    be read as a document gives nullopt and the reason; a map entry whose note
    or pitch lies outside what the device plays is refused (never brought
    into range, which would sound another note); calibration thresholds are
    brought into their range.
*/
struct KorvelFiles
{
    /** The ten calibration slots, index = slot - 1. */
    struct Calibration
    {
        std::array<int, 10> on {}, off {};
    };

    /** Entry notes lie within this many semitones of FONDAMENTAL. */
    static constexpr int noteLimit = 127;
    /** Entry pitches travel as a 14-bit bend from its centre: -8192..8191. */
    static constexpr int lowestPitch = -8192, highestPitch = 8191;
    /** Thresholds travel as two 7-bit parts, so they stay within 0..16383. */
    static constexpr int thresholdLimit = 16383;

    /** The entries of a map document in document order (ids and labels not
        set); the tag names play no part. nullopt and error when unreadable.
        An entry whose note or pitch is out of range (or beyond int) is left
        out and described in refused, when given. */
    static std::optional<std::vector<FingeringMapping>> readMapping (const juce::File& file, Message& error,
                                                                     std::vector<Message>* refused = nullptr);

    /** Writes entries in order through the safe writer. */
    static Status writeMapping (const juce::File& file, const std::vector<FingeringMapping>& entries);

    /** The calibration document applied over base: every SENSEUR with an id
        0..9 replaces that slot (absent on or off read as 0); other ids are
        ignored. nullopt and error when unreadable or without CALIBRAGE. */
    static std::optional<Calibration> readCalibration (const juce::File& file, const Calibration& base, Message& error);

    /** Writes the ten slots through the safe writer. */
    static Status writeCalibration (const juce::File& file, const Calibration& calibration);
};
