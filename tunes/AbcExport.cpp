#include "tunes/AbcExport.h"

#include "OwnMessageBuilders.h"

#include "platform/Alerts.h"
#include "platform/DocumentViewer.h"
#include "platform/FilePlace.h"
#include "platform/PrivateFile.h"
#include "platform/ProgramRunner.h"
#include "platform/SafeFileWriter.h"
#include "platform/Utf8Text.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace
{
/** How a piece of a note is written: the first row whose bound lies above
    its length in 64ths gives the room it takes in the bar and the length
    suffix after the note name (the unit note being a sixteenth). */
struct LengthRow
{
    float below;
    int length;
    const char* suffix;
};

constexpr LengthRow lengthRows[] = { { 2.5f, 2, "/2" },  { 3.5f, 3, "3/4" },  { 5.0f, 4, "" },    { 7.0f, 6, "3/2" },
                                     { 10.0f, 8, "2" },  { 14.0f, 12, "3" },  { 20.0f, 16, "4" }, { 28.0f, 24, "6" },
                                     { 40.0f, 32, "8" }, { 56.0f, 48, "12" }, { 80.0f, 64, "16" } };

/** A note of the chanter's scale in E flat, where the key signature makes
    A, B and E flat: its text, its letter and how far it is altered from the
    letter's natural pitch (-1 flat, 0 natural). */
struct Pitch
{
    int key;
    const char* text;
    char letter;
    int alteration;
};

constexpr Pitch scale[] = { { 68, "A,", 'A', -1 }, { 70, "B,", 'B', -1 }, { 72, "C", 'C', 0 },  { 73, "_D", 'D', -1 },
                            { 74, "D", 'D', 0 },   { 75, "E", 'E', -1 },  { 76, "=E", 'E', 0 }, { 77, "F", 'F', 0 },
                            { 78, "_G", 'G', -1 }, { 79, "G", 'G', 0 },   { 80, "A", 'A', -1 }, { 82, "B", 'B', -1 } };

/** The scale's note for key, or nullptr when the key has no name there. */
const Pitch* pitchOf (int key)
{
    for (auto& pitch : scale)
        if (pitch.key == key)
            return &pitch;
    return nullptr;
}

juce::String oneLine (const juce::String& text)
{
    return text.replace ("\r\n", " ").replaceCharacter ('\r', ' ').replaceCharacter ('\n', ' ');
}

int beatsPerBar (int measureId)
{
    return measureId == 1 ? 2 : measureId == 2 ? 3 : 4;
}

/** Writes the notes of the body, cutting them at bar lines and tying the
    pieces with a slur. */
class BodyWriter
{
public:
    explicit BodyWriter (int barLengthIn)
        : barLength (barLengthIn)
    {
        clearAccidentals();
    }

    void startAt (juce::int64 position64ths) { barPosition = static_cast<int> (position64ths % barLength); }

    void writeNote (const Pitch& pitch, float length, bool isGrace)
    {
        for (float remaining = length; remaining > 0.0f;)
        {
            juce::String suffix;
            bool tied = false;
            if (!isGrace)
            {
                const auto row = findRow (remaining);
                const int taken = row != nullptr ? row->length : static_cast<int> (remaining);
                suffix = row != nullptr ? row->suffix : "";
                if (barPosition + taken > barLength)
                {
                    tied = true;
                    const int room = barLength - barPosition;
                    if (auto* fitting = rowOfLength (room))
                        suffix = fitting->suffix;
                    barPosition = barLength;
                    remaining -= static_cast<float> (room);
                }
                else
                {
                    barPosition += taken;
                    remaining = 0.0f;
                }
            }
            else
                remaining = 0.0f;

            juce::String text;
            if (isGrace)
            {
                text << (graceGroupOpen ? "" : "{") << spell (pitch);
                graceGroupOpen = true;
            }
            else
            {
                if (graceGroupOpen)
                    text << "}";
                graceGroupOpen = false;
                if (tied && !slurOpen)
                {
                    text << "(";
                    slurOpen = true;
                }
                text << spell (pitch) << suffix;
            }
            if (slurOpen && !tied)
            {
                text << ")";
                slurOpen = false;
            }
            body << text;

            if (barPosition == barLength)
            {
                body << " | ";
                barPosition = 0;
                clearAccidentals();
            }
            else if (barPosition == 16 && !isGrace)
                body << " ";
        }
    }

    juce::String finish()
    {
        if (graceGroupOpen)
            body << "}";
        graceGroupOpen = false;
        return body;
    }

private:
    static constexpr int noAccidental = 99;

    /** The note's text. An accidental holds for its letter (in every octave)
        to the end of the bar, so a note whose pitch differs from the one in
        force gets its own sign: a natural D after a flat D in the bar is
        written =D, a flat E after a natural one _E. */
    juce::String spell (const Pitch& pitch)
    {
        auto& inForce = accidentals[(size_t)(pitch.letter - 'A')];
        const bool hasSign = pitch.text[0] == '_' || pitch.text[0] == '=';
        if (hasSign || (inForce != noAccidental && inForce != pitch.alteration))
        {
            inForce = pitch.alteration;
            return hasSign ? juce::String (pitch.text) : (pitch.alteration < 0 ? "_" : "=") + juce::String (pitch.text);
        }
        return pitch.text;
    }

    void clearAccidentals() { accidentals.fill (noAccidental); }

    static const LengthRow* findRow (float length)
    {
        for (auto& row : lengthRows)
            if (length < row.below)
                return &row;
        return nullptr;
    }

    static const LengthRow* rowOfLength (int length)
    {
        for (auto& row : lengthRows)
            if (row.length == length)
                return &row;
        return nullptr;
    }

    const int barLength;
    int barPosition = 0;
    std::array<int, 7> accidentals {}; // per letter A..G: the alteration a sign put in force in this bar
    bool graceGroupOpen = false;
    bool slurOpen = false;
    juce::String body;
};
} // namespace

AbcExport::AbcExport (const juce::MidiMessageSequence& eventsIn, double unitsPerTickIn, int transposition,
                      double tempoIn)
    : events (eventsIn)
    , unitsPerTick (unitsPerTickIn)
    , midiTransposition (transposition)
    , tempo (tempoIn)
{
}

Message AbcExport::unnamedNote (int key, double tick) const
{
    const double quarters = tick * unitsPerTick;
    const auto when = tempo > 0.0 ? Messages::abcWhenSeconds ({ quarters * 60.0 / tempo, 2 })
                                  : Messages::abcWhenTick (static_cast<juce::int64> (tick));
    return Messages::abcNoteOffScale (key, juce::MidiMessage::getMidiNoteName (key, false, true, 4), when,
                                      midiTransposition);
}

AbcExport::Text AbcExport::makeText (const Choices& choices) const
{
    Text text;
    if (!std::isfinite (unitsPerTick) || unitsPerTick <= 0.0)
        return { Status::fail (Messages::abcNoTimeBase()), {} };
    if (!std::isfinite (tempo))
        return { Status::fail (Messages::abcNoTempo()), {} };

    const int barLength = beatsPerBar (choices.measureId) * 16;
    const int numEvents = events.getNumEvents();
    auto message = [this] (int index) -> const juce::MidiMessage& { return events.getEventPointer (index)->message; };

    // The last note-off ends the last note.
    int lastNoteOff = -1;
    for (int i = numEvents; --i >= 0;)
        if (message (i).isNoteOff (true))
        {
            lastNoteOff = i;
            break;
        }
    auto isUsed = [&] (int index) { return message (index).isNoteOn() || index == lastNoteOff; };

    // The written length is the sum of the forward steps between used events.
    double ticksWritten = 0.0, previousUsed = -1.0;
    for (int i = 0; i < numEvents; ++i)
        if (isUsed (i))
        {
            const auto t = message (i).getTimeStamp();
            if (!std::isfinite (t) || t < 0.0)
                return { Status::fail (Messages::abcImpossibleTime()), {} };
            if (previousUsed >= 0.0)
                ticksWritten += std::max (0.0, t - previousUsed);
            previousUsed = t;
        }
    const double bars = ticksWritten * unitsPerTick * 16.0 / barLength;
    if (bars > maxBars)
        return { Status::fail (Messages::abcTooLong (static_cast<juce::int64> (std::llround (bars)), maxBars)), {} };

    BodyWriter writer (barLength);
    bool havePrevious = false;
    double previousTime = -1.0;
    int previousKey = -1;
    double graceTime = 0.0;
    for (int i = 0; i < numEvents; ++i)
    {
        if (!isUsed (i))
            continue;
        const auto& event = message (i);
        const double t = event.getTimeStamp();
        if (havePrevious && t - previousTime > 0.000001)
        {
            auto length = static_cast<float> ((t - previousTime) * unitsPerTick * 16.0);
            const bool isGrace = choices.graceThreshold > length;
            if (isGrace)
                graceTime += length;
            else
            {
                length += static_cast<float> (graceTime);
                graceTime = 0.0;
            }
            if (length > 0.0f)
            {
                // A note the scale cannot name would make a wrong score: none is written.
                const int key = previousKey + midiTransposition;
                const auto* pitch = pitchOf (key);
                if (pitch == nullptr)
                    return { Status::fail (unnamedNote (key, previousTime)), {} };
                writer.writeNote (*pitch, length, isGrace);
            }
        }
        else if (!havePrevious)
        {
            // A tune may start anywhere in a bar, but only the place in the bar counts.
            writer.startAt (static_cast<juce::int64> (std::floor (t) * unitsPerTick * 16.0));
        }
        previousTime = t;
        previousKey = event.getNoteNumber();
        havePrevious = true;
    }

    const auto tempoValue = static_cast<int> (juce::jlimit (-1.0e6, 1.0e6, tempo));
    text.abc << "X:1\r\n"
             << "T:" << oneLine (choices.title) << "\r\n"
             << "C:" << oneLine (choices.composer) << "\r\n"
             << "R:unknown rythm\r\n"
             << "M:" << beatsPerBar (choices.measureId) << "/4\r\n"
             << "L:1/16\r\n"
             << "Q:1/4=" << tempoValue << "\r\n"
             << "K:Eb\r\n"
             << "|: " << writer.finish() << " :| \r\n";
    return text;
}

AbcExport::Outcome AbcExport::exportFile (const juce::String& tuneFilePath, const Choices& choices,
                                          bool openViewer) const
{
    Outcome outcome;
    if (!juce::File::isAbsolutePath (tuneFilePath))
    {
        outcome.result = Status::fail (Messages::abcExportProblem (Messages::abcNoTuneFile()));
        return outcome;
    }

    auto text = makeText (choices);
    if (text.result.failed())
    {
        outcome.result = Status::fail (Messages::abcExportProblem (text.result.getMessage()));
        return outcome;
    }

    outcome.abcFile = juce::File (tuneFilePath + ".abc");
    outcome.postScriptFile
        = outcome.abcFile.getParentDirectory().getChildFile (outcome.abcFile.getFileNameWithoutExtension() + ".ps");

    // The typesetter's output replaces only a regular file; anything else there is left alone. Only what
    // stands there now is replaced: another file put at the name while the typesetter runs is left as well.
    const auto ps = SafeFileWriter::examine (outcome.postScriptFile);
    if (ps.kind != SafeFileWriter::Target::Kind::missing && ps.kind != SafeFileWriter::Target::Kind::regular)
    {
        outcome.result = Status::fail (Messages::abcExportProblem (
            Messages::abcCouldNotWrite (outcome.postScriptFile.getFullPathName(), Messages::leftAlone (ps.problem))));
        return outcome;
    }

    const auto abcBytes = Utf8Text::bytesOf (text.abc);
    const auto written = SafeFileWriter::write (outcome.abcFile, abcBytes.data(), abcBytes.size());
    if (written.failed())
    {
        outcome.result = Status::fail (Messages::abcExportProblem (written.getMessage()));
        return outcome;
    }
    outcome.abcWritten = true;

    // The typesetter writes into a folder of ours that no one else can
    // enter, never where another user could put a link at its name, and what
    // it wrote is then saved as every other file is.
    const PrivateFile page ("score.ps");
    if (page.getStatus().failed())
    {
        outcome.result = Status::fail (Messages::abcExportProblem (page.getStatus().getMessage()));
        return outcome;
    }
    const auto run = ProgramRunner::run (
        { typesetter, outcome.abcFile.getFullPathName(), "-O", page.getFile().getFullPathName() }, typesetterTimeout);
    outcome.typesetterOutput = run.output;
    const int score
        = ::open (page.getFile().getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (run.timedOut)
        // Whatever it wrote before it was stopped is not the score.
        outcome.result = Status::fail (Messages::abcExportProblem (
            Messages::abcTypesetterTimeout (typesetter, { typesetterTimeout / 1000.0, 1 })));
    else if (!run.started)
        outcome.result
            = Status::fail (Messages::abcExportProblem (Messages::abcTypesetterNotStarted (typesetter, run.problem)));
    else if (score < 0)
        outcome.result = Status::fail (
            Messages::abcExportProblem (Messages::abcNoPostscript (typesetter, run.exitCode, run.output.trim())));
    else if (run.exitCode != 0 || run.output.containsIgnoreCase ("error:"))
        // The typesetter may write a page while it refuses part of the text: that page is not the tune.
        outcome.result = Status::fail (
            Messages::abcExportProblem (Messages::abcTypesetterErrors (typesetter, run.exitCode, run.output.trim())));
    else if (const auto saved
             = SafeFileWriter::write (FilePlace (outcome.postScriptFile), SafeFileWriter::bytesFrom (score), ps);
             saved.failed())
        outcome.result = Status::fail (Messages::abcExportProblem (saved.getMessage()));
    if (score >= 0)
        ::close (score);

    if (openViewer && outcome.result.wasOk())
        outcome.viewer = DocumentViewer::open (outcome.postScriptFile);
    return outcome;
}

void AbcExport::showProblems (const Outcome& outcome)
{
    if (outcome.result.failed())
        Alerts::showWarning (Messages::abcExportTitle(), outcome.result.getMessage());
    else if (outcome.viewer.failed())
        Alerts::showWarning (
            Messages::abcExportTitle(),
            Messages::abcScoreNotShown (outcome.postScriptFile.getFullPathName(), outcome.viewer.getMessage()));
}
