/*
 * Turns MIDI file ticks into seconds from a table built once. The table holds each tempo change's
 * tick, the seconds elapsed at it and the rate it starts, sorted by tick. secondsAt
 * binary-searches that table and goes on from the last change before the tick at its rate.
 */
#include "midi/MidiTickClock.h"

#include "midi/StandardMidiFile.h"

#include <algorithm>

MidiTickClock::MidiTickClock (const juce::MidiFile& file)
{
    const int format = file.getTimeFormat();
    // SMPTE timing, or a format of 0 or below, keeps one fixed rate.
    if (const auto smpte = StandardMidiFile::smpteSecondsPerTick (format); smpte > 0.0 || format <= 0)
    {
        defaultSecondsPerTick = smpte;
        return;
    }

    const double tickLength = 1.0 / format;
    // Half a second a quarter note until the first tempo event: with 480 ticks a quarter, about
    // 0.00104 s a tick.
    defaultSecondsPerTick = 0.5 * tickLength;

    // Every tempo event, by tick; among equal ticks the last in track order wins.
    std::vector<std::pair<double, double>> changes;
    for (int t = 0; t < file.getNumTracks(); ++t)
        for (auto* holder : *file.getTrack (t))
            if (holder->message.isTempoMetaEvent())
                changes.emplace_back (holder->message.getTimeStamp(),
                                      tickLength * holder->message.getTempoSecondsPerQuarterNote());
    std::stable_sort (changes.begin(), changes.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    double lastTick = 0.0, lastSeconds = 0.0, rate = defaultSecondsPerTick;
    for (auto& [tick, newRate] : changes)
    {
        lastSeconds += (tick - lastTick) * rate;
        lastTick = tick;
        rate = newRate;
        // Tempo events on one tick share a row, and the last rate wins. The seconds need no
        // change, since tick - lastTick was 0.
        if (!ticks.empty() && ticks.back() == tick)
        {
            secondsPerTick.back() = rate;
            continue;
        }
        ticks.push_back (tick);
        seconds.push_back (lastSeconds);
        secondsPerTick.push_back (rate);
    }
}

double MidiTickClock::secondsAt (double tick) const noexcept
{
    // The last change before tick (one at tick itself adds nothing yet).
    const auto after = std::lower_bound (ticks.begin(), ticks.end(), tick);
    if (after == ticks.begin())
        return tick * defaultSecondsPerTick;
    const auto k = static_cast<size_t> (after - ticks.begin()) - 1;
    return seconds[k] + (tick - ticks[k]) * secondsPerTick[k];
}
