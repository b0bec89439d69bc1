// bww FILE [--articulation N]: reads a ".bww" tune as the player would and
// dumps the tune model: a header of "name<tab>value" lines (title, tempo, beat
// factor, total length in quarter notes, duration, comment lines, marks as
// read, unknown words), then one line per note in playing order:
// "index<tab>kind<tab>pitch<tab>length<tab>position<tab>seconds", kind melody,
// rest or grace, length in quarter notes (grace notes: minus their grace
// lengths, then "=" their quarter notes at the articulation), position the
// start in quarter notes and seconds the start at the tempo and beat factor.
// A file that yields no tune prints the reason and exits with 1.

#include "offline/OfflineCommand.h"
#include "params/SoundParameterSet.h"
#include "params/VornDoubleParameter.h"
#include "params/VornParameterManager.h"
#include "tunes/BwwFileReader.h"

#include "OwnMessageBuilders.h"

#include <iostream>

namespace
{
juce::String number (double value)
{
    return juce::String (value, 6).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

int dumpTune (const offline::Arguments& args)
{
    const auto file = args.operandFile (0);

    auto parameters = VornParameterManager::createWith (buildSoundParameters);
    auto& articulation = parameters->requireParameter<VornDoubleParameter> ("PLAYER_ARTICULATION");
    articulation.setValueQuantised (args.number ("--articulation", articulation.getDefaultValue(),
                                                 articulation.getMinimum(), articulation.getMaximum()),
                                    true);
    auto& tempo = parameters->requireParameter<VornDoubleParameter> ("PLAYER_TEMPO");
    tempo.setValueQuantised (60.0, true);

    TuneModel tune;
    tune.graceLength = static_cast<float> (4.0 / articulation.getValue());
    juce::StringArray unknownWords;
    BwwFileReader reader (tune);
    reader.onUnknownWord ([&unknownWords] (const juce::String& word) { unknownWords.add (word.trimEnd()); });

    const auto result = reader.readFile (file);
    if (result.failed())
        return offline::fail ("BWW file corrupted: "
                              + Messages::fileProblem (file.getFullPathName(), result.getMessage()).inEnglish());

    if (tune.tempoRead.has_value())
        tempo.setValueQuantised (*tune.tempoRead, false);
    tune.updateDuration (*parameters);

    std::cout << "title\t" << (tune.titlePending ? juce::String ("-") : offline::shown (tune.title)) << "\n"
              << "tempo\t" << number (tempo.getValue()) << "\n"
              << "beat factor\t" << number (tune.beatFactor) << "\n"
              << "total length\t" << number (tune.totalLength) << "\n"
              << "duration\t"
              << number (parameters->requireParameter<VornDoubleParameter> ("PLAYER_DURATION").getValue()) << "\t"
              << parameters->getStringValue ("PLAYER_DURATION_MIN") << "\n";
    for (auto& line : tune.commentLines)
        std::cout << "comment\t" << offline::shown (line) << "\n";

    static const char* const markNames[]
        = { "repeat start", "repeat end", "first ending", "second ending", "ending end" };
    for (auto& mark : tune.getMarks())
        std::cout << "mark\t" << markNames[mark.kind] << "\t" << mark.noteIndex << "\n";
    std::cout << "unknown words\t"
              << (unknownWords.isEmpty() ? juce::String ("-") : offline::shown (unknownWords.joinIntoString (" ")))
              << "\n";

    std::cout << "notes\t" << tune.getNotes().size() << "\n";
    const double secondsPerQuarter = 60.0 / tempo.getValue() / tune.beatFactor;
    double position = 0.0;
    int index = 0;
    for (auto& note : tune.getNotes())
    {
        const auto kind = note.isGrace ? "grace" : note.pitch == TuneNote::rest ? "rest" : "melody";
        auto length = number (note.duration);
        if (note.isGrace)
            length << "=" << number (-note.duration * tune.graceLength);
        std::cout << index++ << "\t" << kind << "\t" << note.pitch << "\t" << length << "\t" << number (position)
                  << "\t" << number (position * secondsPerQuarter) << "\n";
        if (!note.isGrace && note.duration > 0.0f)
            position += note.duration;
    }
    return 0;
}

OfflineCommand::Registration bww ({ "bww",
                                    "FILE",
                                    { { "--articulation", "N" } },
                                    "reads a .bww tune and dumps its notes in playing order with lengths, positions "
                                    "and times (grace notes at the articulation PLAYER_ARTICULATION, 32 to 128, 64 "
                                    "by default), its marks and its header",
                                    dumpTune });
} // namespace
