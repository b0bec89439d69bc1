/*
 * Holds the notes and marks built up while a tune is read, the accidentals in force, beatFactor
 * and the summed length. Interpreters call addNote, addMark and setAccidental. The duration calls
 * edit only the latest notes. updateDuration then totals the melody and pushes position range,
 * duration and their text forms to the player parameters. Accidentals are applied as each note is
 * added, so changing one later leaves stored notes as they are.
 */
#include "tunes/TuneModel.h"

#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringParameter.h"

#include <cmath>
#include <limits>

void TuneModel::clearNotes()
{
    // Cleared together because each mark holds an index into notes.
    notes.clear();
    marks.clear();
}

void TuneModel::beginLoad()
{
    // Notes, marks and accidentals are left alone here; they have their own clearing calls.
    beatFactor = 1.0f;
    totalLength = 0.0f;
    titlePending = true;
    title.clear();
    commentLines.clear();
    tempoRead.reset();
}

void TuneModel::addNote (int pitch, float duration, bool isGrace, bool insertBeforeLast)
{
    // Both Gs share letterG and both As share letterA. A pitch outside these cases is stored
    // unchanged.
    auto shifted = pitch;
    switch (pitch)
    {
    case lowG:
    case highG:
        shifted += getAccidental (letterG);
        break;
    case lowA:
    case highA:
        shifted += getAccidental (letterA);
        break;
    case b:
        shifted += getAccidental (letterB);
        break;
    case c:
        shifted += getAccidental (letterC);
        break;
    case d:
        shifted += getAccidental (letterD);
        break;
    case e:
        shifted += getAccidental (letterE);
        break;
    case f:
        shifted += getAccidental (letterF);
        break;
    default:
        break;
    }

    const TuneNote note { shifted, duration, isGrace };
    // The note goes ahead of the current last note; on an empty list it is simply appended.
    if (insertBeforeLast && !notes.empty())
        notes.insert (notes.end() - 1, note);
    else
        notes.push_back (note);
}

void TuneModel::setLastDuration (float duration)
{
    if (!notes.empty())
        notes.back().duration = duration;
}

void TuneModel::scaleLastDuration (float factor)
{
    if (notes.empty())
        return;

    const auto scaled = notes.back().duration * factor;
    // If scaling overflows, the old duration is kept.
    if (std::isfinite (scaled))
        notes.back().duration = scaled;
}

void TuneModel::makeTriplet()
{
    // The length comes from the last melody note or rest: a grace note written
    // last would otherwise hand its negative grace count to the melody notes.
    auto last = std::find_if (notes.rbegin(), notes.rend(), [] (const TuneNote& n) { return !n.isGrace; });
    if (last == notes.rend())
        return;

    // Three notes take the time of two: for example, 0.5 becomes 0.3333. Grace notes in between
    // are skipped, not counted. With fewer than three melody notes, all of them change.
    const auto length = (last->duration + last->duration) / 3.0f;
    int changed = 0;
    for (auto it = last; it != notes.rend() && changed < 3; ++it)
    {
        if (!it->isGrace)
        {
            it->duration = length;
            ++changed;
        }
    }
}

void TuneModel::addMark (int kind)
{
    // The index the next added note will take.
    marks.push_back ({ kind, static_cast<int> (notes.size()) });
}

void TuneModel::setAccidental (Letter letter, int offset)
{
    // The new offset replaces the letter's earlier one; it is not added to it.
    accidentalOffsets[(size_t)letter] = offset;
}

void TuneModel::resetAccidentals()
{
    accidentalOffsets.fill (0);
}

void TuneModel::updateDuration (VornParameterManager& manager)
{
    // Only melody notes and rests with a positive length count.
    totalLength = 0.0f;
    for (auto& note : notes)
        if (!note.isGrace && note.duration > 0.0f)
            totalLength += note.duration;

    // Lengths are finite one by one, but a malformed file can still add up past the float range.
    if (!std::isfinite (totalLength))
        totalLength = std::numeric_limits<float>::max();

    auto& position = manager.requireParameter<VornDoubleParameter> ("PLAYER_POSITION");
    // Set to 0 first, a value that every new range contains.
    position.setValueQuantised (0.0, true);
    position.setRange (0.0, totalLength, 0.001);

    auto& seconds = manager.requireParameter<VornDoubleParameter> ("PLAYER_POSITION_SEC");
    manager.requireParameter<VornStringParameter> ("PLAYER_POSITION_MIN")
        .setValue (formatPlayerTime (seconds.getValue()), false);

    auto& tempo = manager.requireParameter<VornDoubleParameter> ("PLAYER_TEMPO");
    auto& duration = manager.requireParameter<VornDoubleParameter> ("PLAYER_DURATION");
    // 96 units at tempo 60 with beatFactor 2 gives 96 / 60 x 60 / 2 = 48 seconds.
    duration.setValueQuantised (totalLength / tempo.getValue() * 60.0 / beatFactor, false);
    manager.requireParameter<VornStringParameter> ("PLAYER_DURATION_MIN")
        .setValue (formatPlayerTime (duration.getValue()), false);
}

juce::String TuneModel::formatPlayerTime (double seconds)
{
    // Keeps the integer conversions defined for whatever a parameter holds.
    if (!std::isfinite (seconds))
        seconds = 0.0;
    seconds = juce::jlimit (-1.0e12, 1.0e12, seconds);

    // 125.37 seconds gives 2 minutes, 5 whole seconds and 3 tenths (fmod of 1253.7 by 10), so
    // "2:05.3". The clamp keeps the int64 cast in range.
    const auto minutes = static_cast<juce::int64> (seconds / 60.0);
    const auto wholeSeconds = static_cast<int> (std::fmod (seconds, 60.0));
    const auto tenths = static_cast<int> (std::fmod (seconds * 10.0, 10.0));
    return juce::String (minutes) + ":" + juce::String (wholeSeconds).paddedLeft ('0', 2) + "." + juce::String (tenths);
}
