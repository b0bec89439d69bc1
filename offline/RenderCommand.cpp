// render: builds the engine on a library folder and plays it offline, as an
// audio device would, into a WAV file. Notes come through NEXT_NOTE (--notes)
// or, as from a MIDI device, through the engine's MIDI input (--midi), each
// message at its own sample. Between blocks the message thread's work is done
// on the time rendered (EngineTimer::RenderedTime): what the blocks handed
// over at once, timers as their intervals run out in the sound, so what a
// render plays depends on its input only, never on how fast the machine runs
// it; a program change loads its preset right after the block that faded the
// sound out. A tune file (--tune, ".bww" or ".mid") is played by the tune
// player from the first block on.

#include "engine/EngineHandles.h"
#include "engine/EngineRecorder.h"
#include "engine/PreferencesFile.h"
#include "engine/PresetLibrary.h"
#include "engine/VornSource.h"
#include "engine/WavFileOutput.h"
#include "midi/MidiFileFeed.h"
#include "offline/OfflineCommand.h"
#include "offline/ParameterText.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringParameter.h"
#include "platform/EngineTimer.h"
#include "platform/StreamedFileWriter.h"
#include "tunes/BWWReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
constexpr double maximumSeconds = 4.0 * 3600.0;
constexpr double tailSeconds = 2.0;

/** Longest render taken from the notes, MIDI file or tune when --seconds does
    not say: a tiny file can claim any length. */
constexpr double maximumAutomaticSeconds = 3600.0;

struct TimedNote
{
    double time;
    int note; // -1 releases
};

struct Settings
{
    juce::File library, out, log, midi, tune, record;
    int preset = -1; // the start's preset when not given
    double rate = 48000.0;
    int block = 256;
    int bits = 24;
    double seconds = -1.0; // from the notes when not given
    std::vector<TimedNote> notes;
    juce::StringArray sets;
};

juce::Result parseNotes (const juce::String& text, std::vector<TimedNote>& notes)
{
    for (auto& item : juce::StringArray::fromTokens (text, ",", ""))
    {
        if (item.trim().isEmpty())
            continue;
        double time = 0.0, note = 0.0;
        if (!item.containsChar (':')
            || !ParameterText::parseNumber (item.upToFirstOccurrenceOf (":", false, false), time)
            || !ParameterText::parseNumber (item.fromFirstOccurrenceOf (":", false, false), note) || time < 0.0
            || time > maximumSeconds || note != std::floor (note) || note < -1.0 || note > 127.0)
            return juce::Result::fail ("--notes takes TIME:NOTE items (seconds, MIDI note 0..127 or -1), not \""
                                       + offline::shown (item) + "\"");
        notes.push_back ({ time, static_cast<int> (note) });
    }
    std::stable_sort (notes.begin(), notes.end(), [] (auto& a, auto& b) { return a.time < b.time; });
    return juce::Result::ok();
}

juce::Result parse (const offline::Arguments& args, Settings& s)
{
    s.preset = args.whole ("--preset", -1, 1000, 1000000000, "a preset id");
    s.rate = args.number ("--rate", 48000, 8000, 384000, "a sample rate");
    s.block = args.whole ("--block", 256, 1, 16384, "a block size");
    s.bits = args.choice ("--bits", "24", { "16", "24", "32" }).getIntValue();
    s.seconds = args.number ("--seconds", -1, 0.001, maximumSeconds, "a length in seconds");
    s.sets = args.texts ("--set");
    s.out = args.file ("--out");
    s.log = args.file ("--log");
    s.midi = args.file ("--midi");
    s.tune = args.file ("--tune");
    s.record = args.file ("--record");
    s.library = offline::libraryFolder ("render", args.file ("--library"));
    if (s.tune != juce::File() && !s.tune.existsAsFile())
        return juce::Result::fail ("--tune: no file " + offline::shown (s.tune));
    return parseNotes (args.text ("--notes"), s.notes);
}

int render (const offline::Arguments& args)
{
    Settings s;
    if (auto parsed = parse (args, s); parsed.failed())
        return offline::fail ("render: " + parsed.getErrorMessage());

    MidiFileFeed feed;
    if (s.midi != juce::File())
        if (auto loaded = feed.load (s.midi); loaded.failed())
            return offline::fail ("render: " + loaded.getMessage().inEnglish());

    // Before anything that has a timer is built.
    const EngineTimer::RenderedTime renderedTime;

    // A render plays the library as the program would, but leaves its
    // preferences and the configuration alone, whatever --set changes.
    ApplicationModel model (VornSource::applicationCompanions (s.library), ApplicationModel::Configuration::readOnly);
    // The start loads the preset asked for, or the one a start of the window
    // would begin on: one load, so a preset that does not load is said once.
    VornSource engine (s.library, s.preset);
    engine.getPreferences().setReadOnly (true);
    engine.prepareToPlay (s.block, s.rate);

    // Nothing is written for a preset that does not load: its warning says why.
    const auto& presets = engine.getPresetLibrary();
    if (s.preset >= 0 && presets.getPreset (s.preset) == nullptr)
        return offline::fail ("render: no preset " + juce::String (s.preset) + " in " + offline::shown (s.library)
                              + " (see the presets command)");
    if (s.preset >= 0 && engine.getStartPresetId() != s.preset)
        return offline::fail ("render: preset " + juce::String (s.preset) + " (\""
                              + offline::shown (presets.getPresetName (s.preset))
                              + "\") does not load; nothing is rendered");
    if (engine.getStartPresetId() < 0)
        return offline::fail ("render: no preset of " + offline::shown (s.library)
                              + " loads; nothing is rendered (see the presets command)");
    s.preset = engine.getStartPresetId();

    // Before the --set items, so they can change the tempo or transposition the file brought.
    auto& player = engine.getTunePlayer();
    if (s.tune != juce::File())
    {
        player.loadTuneFile (s.tune.getFullPathName());
        if (!player.lastLoadSucceeded())
            return offline::fail ("render: no tune could be read from " + offline::shown (s.tune));
    }

    for (auto& item : s.sets)
    {
        const auto key = item.upToFirstOccurrenceOf ("=", false, false).trim();
        auto* parameter = engine.getParameters().findParameter (key);
        if (!item.containsChar ('=') || parameter == nullptr)
            return offline::fail ("render: --set takes KEY=VALUE with a parameter key (see the params command), not \""
                                  + offline::shown (item) + "\"");
        if (auto applied = ParameterText::apply (*parameter, item.fromFirstOccurrenceOf ("=", false, false));
            applied.failed())
            return offline::fail ("render: " + applied.getErrorMessage());
    }

    if (s.tune != juce::File())
        engine.getParameters().requireParameter<VornBoolParameter> ("PLAYER_ISPLAYING").setValue (true, false);

    if (s.seconds < 0.0)
    {
        double last = feed.getLengthSeconds();
        for (auto& n : s.notes)
            last = juce::jmax (last, n.time);
        if (s.tune != juce::File())
            last = juce::jmax (
                last, engine.getParameters().requireParameter<VornDoubleParameter> ("PLAYER_DURATION").getValue());
        s.seconds = last + tailSeconds;
        if (!(s.seconds <= maximumAutomaticSeconds))
        {
            std::cerr << "render: what is played lasts " << juce::String (last, 1) << " s; only the first "
                      << maximumAutomaticSeconds << " s are rendered (--seconds gives another length, up to "
                      << maximumSeconds << " s)" << std::endl;
            s.seconds = maximumAutomaticSeconds;
        }
    }

    // What building the engine and the settings posted.
    EngineTimer::RenderedTime::step (0.0);

    // The WAV recorder, as the record button starts it: what is heard without
    // the metronome. The render says how a take failed itself, once, in its
    // own words: no alert says it too.
    auto& recorder = engine.getRecorder();
    auto& recordButton = engine.getParameters().requireParameter<VornBoolParameter> ("RECORDER_ISRECORDING");
    if (s.record != juce::File())
    {
        recorder.leaveFailuresToCaller();
        engine.getParameters()
            .requireParameter<VornStringParameter> ("RECORDER_LAST_FILE")
            .setValue (s.record.getFullPathName(), false);
        engine.getParameters().requireParameter<VornBoolParameter> ("RECORDER_AUTO_STOP").setValue (false, false);
        recordButton.setValue (true, false);
        if (!recorder.isWavFileOpen())
            return offline::fail ("render: the recording " + recorder.getLastTakeResult().getMessage().inEnglish());
    }

    // Ends the recording, if any, and says how it failed, if it did (what it
    // holds may be kept under another name); empty when it did not. It waits
    // for the take to be finished, also one that a failed write stopped and
    // the recorder thread is still finishing, so what it says is final.
    auto endRecording = [&]() -> juce::String
    {
        if (s.record == juce::File())
            return {};
        const auto take = recorder.finishTake();
        return take.failed() ? "the recording " + take.getMessage().inEnglish() : juce::String();
    };
    // The render stops on why: the recording ends first, and its own failure is said too.
    auto stopRendering = [&] (const juce::String& why)
    {
        if (const auto recording = endRecording(); recording.isNotEmpty())
            offline::fail ("render: " + recording);
        return offline::fail ("render: " + why);
    };
    // Whatever the rate and the block, the recorder's FIFO never holds more
    // than a quarter of its room and a block between two waits: a block that
    // found it full would be left out of the recording, as the recorder
    // thread happened to keep up or not.
    const auto recorderStepSamples = static_cast<juce::int64> (EngineRecorder::fifoSamples / 4);

    WavFileOutput wav (s.out, s.rate, 2, s.bits, WavFileOutput::Kind::render);
    if (wav.getOpenResult().failed())
        return stopRendering (wav.getOpenResult().getMessage().inEnglish());

    std::unique_ptr<StreamedFileWriter> logFile;
    std::unique_ptr<juce::OutputStream> log;
    if (s.log != juce::File())
    {
        logFile = std::make_unique<StreamedFileWriter> (s.log);
        Message openError;
        log = logFile->open (openError);
        if (log == nullptr)
            return stopRendering ("cannot write \"" + offline::shown (s.log) + "\": " + openError.inEnglish());
        *log << "time\tCURRENT_NOTE\tDRONE_ON\tPRESET_NAME\tLEVEL_LEFT\tLEVEL_RIGHT\n";
    }

    const auto& h = engine.getHandles();
    juce::AudioBuffer<float> buffer (2, s.block);
    juce::MidiBuffer incoming;
    const auto totalSamples = static_cast<juce::int64> (std::ceil (s.seconds * s.rate));
    size_t nextNote = 0;

    for (juce::int64 done = 0; done < totalSamples;)
    {
        const int count = static_cast<int> (juce::jmin<juce::int64> (s.block, totalSamples - done));
        const double time = static_cast<double> (done) / s.rate;

        // A note is asked for at the block in which its time falls, as a screen would.
        int requested = -3;
        while (nextNote < s.notes.size() && s.notes[nextNote].time < time + count / s.rate)
            requested = s.notes[nextNote++].note;
        if (requested != -3)
            h.nextNote.setValue (requested >= 0 ? requested : -2, false);

        // The file's events reach the engine as a device would send them, each at its sample.
        incoming.clear();
        feed.fillBlock (incoming, count, s.rate);

        juce::AudioSourceChannelInfo region (&buffer, 0, count);
        engine.renderNextBlock (region, incoming);
        if (!wav.write (buffer, 0, count))
            return stopRendering (wav.finish().getMessage().inEnglish());

        if (log != nullptr)
            *log << juce::String (time, 6) << "\t" << h.currentNote.getValue() << "\t" << (h.droneOn.getValue() ? 1 : 0)
                 << "\t" << offline::shown (h.presetName.getValue()) << "\t"
                 << juce::roundToInt (h.levelLeft.getValue()) << "\t" << juce::roundToInt (h.levelRight.getValue())
                 << "\n";

        // The render outruns real time: let the recorder thread keep up.
        if (s.record != juce::File() && (done / recorderStepSamples != (done + count) / recorderStepSamples))
        {
            if (!recorder.waitUntilWritten (10000))
                return stopRendering ("the recording of " + offline::shown (s.record) + " fell behind");
            // A recording that cannot be written stops at once, and so does the render.
            if (!recorder.isRecording())
                if (const auto recording = endRecording(); recording.isNotEmpty())
                    return offline::fail ("render: " + recording);
        }

        done += count;
        EngineTimer::RenderedTime::step (count * 1000.0 / s.rate);
    }

    if (const auto recording = endRecording(); recording.isNotEmpty())
        return offline::fail ("render: " + recording);
    engine.releaseResources();
    if (const auto written = wav.finish(); written.failed())
        return offline::fail ("render: " + written.getMessage().inEnglish());
    if (log != nullptr)
    {
        log.reset();
        if (auto committed = logFile->commit(); committed.failed())
            return offline::fail ("render: cannot write \"" + offline::shown (s.log)
                                  + "\": " + committed.getMessage().inEnglish());
    }

    std::cout << "rendered " << s.seconds << " s of preset " << s.preset << " at " << s.rate << " Hz to "
              << offline::shown (s.out) << std::endl;
    return 0;
}

const OfflineCommand::Registration renderRegistration {
    { "render",
      "",
      { { "--library", "DIR" },
        { "--preset", "ID" },
        { "--rate", "HZ" },
        { "--block", "N" },
        { "--seconds", "S" },
        { "--notes", "\"TIME:NOTE,...\"" },
        { "--midi", "FILE.mid" },
        { "--tune", "FILE.bww|FILE.mid" },
        { "--set", "KEY=VALUE", offline::Option::Kind::repeated },
        { "--bits", "16|24|32" },
        { "--log", "FILE.tsv" },
        { "--record", "FILE.wav" },
        { "--out", "FILE.wav", offline::Option::Kind::required } },
      "plays the engine "
      "offline into a WAV file (the preferences and the configuration are read, never written) on the preset of "
      "--preset, or without it on the one a start begins on; a preset that does not load renders nothing; notes go "
      "through "
      "NEXT_NOTE (-1 "
      "releases), a MIDI file through the MIDI input, a tune file through the tune player (playing from the start); "
      "the log has one line per block (time, CURRENT_NOTE, DRONE_ON, PRESET_NAME, LEVEL_LEFT, LEVEL_RIGHT); --record "
      "also "
      "records with the WAV recorder (the output without the metronome); --bits 32 writes floating point"
      "; without --seconds the render lasts until 2 s past the last note, event or the tune's end, at most 3600 s",
      render }
};
} // namespace
