#include "EngineFixtures.h"
#include "engine/FadeGate.h"
#include "midi/ProgramChangeList.h"
#include "params/ConfigFile.h"
#include "support/ParameterProbes.h"
#include "support/UnloadablePresets.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace cornavox::test
{

namespace
{
juce::AudioBuffer<float> readWav (const juce::File& file, double& rate)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return {};
    rate = reader->sampleRate;
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

/** The log of a render: one row per block after the header. */
struct Log
{
    explicit Log (const juce::File& file)
    {
        auto lines = juce::StringArray::fromLines (file.loadFileAsString().trim());
        header = lines[0];
        for (int i = 1; i < lines.size(); ++i)
            rows.add (juce::StringArray::fromTokens (lines[i], "\t", ""));
    }

    /** The notes that became current, in order (releases left out). */
    std::vector<int> notes() const
    {
        std::vector<int> result;
        for (auto& row : rows)
            if (const int note = row[1].getIntValue(); note >= 0 && (result.empty() || result.back() != note))
                result.push_back (note);
        return result;
    }

    /** Times (s) at which DRONE_ON changed, with the new value; the first row counts as a change from 0. */
    std::vector<std::pair<double, bool>> droneSwitches() const
    {
        std::vector<std::pair<double, bool>> result;
        bool on = false;
        for (auto& row : rows)
            if ((row[2] == "1") != on)
                result.emplace_back (row[0].getDoubleValue(), on = (row[2] == "1"));
        return result;
    }

    juce::String header;
    juce::Array<juce::StringArray> rows;
};

juce::MidiFile tuneFile (int droneChannel, int droneNote, const std::vector<int>& melody)
{
    // 96 ticks per quarter at the default 120 bpm: a quarter is 0.5 s.
    juce::MidiMessageSequence track;
    const double quarter = 96;
    if (droneNote >= 0)
        track.addEvent (juce::MidiMessage::noteOn (droneChannel, droneNote, (juce::uint8)100), 0);
    for (size_t i = 0; i < melody.size(); ++i)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, melody[i], (juce::uint8)100), quarter * (double)(i + 1));
        track.addEvent (juce::MidiMessage::noteOff (1, melody[i]), quarter * (double)(i + 2) - 1);
    }
    if (droneNote >= 0)
        track.addEvent (juce::MidiMessage::noteOff (droneChannel, droneNote), quarter * 8);
    track.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote ((short)quarter);
    file.addTrack (track);
    return file;
}

void write (const juce::MidiFile& midi, const juce::File& file)
{
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (midi.writeTo (out));
}

// The test chanter's samples: MIDI note and period at 44.1 kHz.
double naturalFrequency (int note)
{
    switch (note)
    {
    case 68:
        return 44100.0 / 106;
    case 70:
        return 44100.0 / 95;
    case 72:
        return 44100.0 / 84;
    case 74:
        return 44100.0 / 75;
    case 75:
        return 44100.0 / 71;
    case 77:
        return 44100.0 / 63;
    case 79:
        return 44100.0 / 56;
    case 80:
        return 44100.0 / 53;
    case 82:
        return 48000.0 / 51;
    default:
        return 0.0;
    }
}

/** The runs of at least two samples in which every channel is exactly zero,
    from sample from on: where each starts and how long it lasts. */
std::vector<std::pair<int, int>> silences (const juce::AudioBuffer<float>& audio, int from)
{
    std::vector<std::pair<int, int>> runs;
    auto silent = [&audio] (int i)
    {
        for (int c = 0; c < audio.getNumChannels(); ++c)
            if (audio.getSample (c, i) != 0.0f)
                return false;
        return true;
    };
    for (int i = from; i < audio.getNumSamples();)
    {
        int end = i;
        while (end < audio.getNumSamples() && silent (end))
            ++end;
        if (end - i >= 2)
            runs.emplace_back (i, end - i);
        i = juce::jmax (end, i + 1);
    }
    return runs;
}

/** A busy loop on every core while it lives. */
class BusyCores
{
public:
    BusyCores()
    {
        for (unsigned i = 0; i < juce::jmax (1u, std::thread::hardware_concurrency()); ++i)
            threads.emplace_back (
                [this]
                {
                    while (!stop.load (std::memory_order_relaxed))
                    {
                    }
                });
    }

    ~BusyCores()
    {
        stop.store (true);
        for (auto& thread : threads)
            thread.join();
    }

private:
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
};

/** Gives presets program numbers in the configuration a render on library reads. */
void saveProgramNumbers (const juce::File& library, std::initializer_list<std::pair<int, const char*>> numbers)
{
    FreshModel::clearConfiguration();
    ApplicationModel model (VornSource::applicationCompanions (library));
    auto& list = ProgramChangeList::getShared();
    list.clear();
    for (auto [number, name] : numbers)
        list.setNumberForPreset (name, number);
    ConfigFile::save();
}

struct RenderRig
{
    int render (juce::StringArray args, int timeoutSeconds = 120)
    {
        args.insert (0, "render");
        args.addArray ({ "--library", library.scratch.folder().getFullPathName(), "--out", wav.getFullPathName(),
                         "--log", log.getFullPathName() });
        return runOffline (args, output, timeoutSeconds);
    }

    TestLibrary library;
    ScratchFolder scratch;
    juce::File wav = scratch.file ("out.wav"), log = scratch.file ("out.tsv"), midi = scratch.file ("tune.mid");
    juce::String output;
};
} // namespace

TEST (EngineRender, AMidiFileFromARedpipeChanterPlaysItsNotesAndSwitchesTheDronesOnNote46)
{
    RenderRig rig;
    // Redpipe - GHB Standard: chanter on channel 1 from note 58, the drone switch is note 46 on channel 2.
    write (tuneFile (2, 46, { 58, 56, 60, 61, 66, 69 }), rig.midi);
    const auto configuration = ConfigFile::getFile();
    const bool configured = configuration.existsAsFile();
    juce::MemoryBlock configuredBytes;
    if (configured)
        configuration.loadFileAsData (configuredBytes);
    ASSERT_EQ (rig.render ({ "--midi", rig.midi.getFullPathName(), "--set", "MIDI_CHANTER_TYPE_DEFAULT=7", "--set",
                             "AUDIO_OUTPUT_TYPE=2", "--seconds", "5" }),
               0)
        << rig.output;

    // The chanter's mode (mixolydian) raises offsets 3 and 8 and lowers 11;
    // the chanter's reference note is 70.
    Log log (rig.log);
    EXPECT_EQ (log.header, "time\tCURRENT_NOTE\tDRONE_ON\tPRESET_NAME\tLEVEL_LEFT\tLEVEL_RIGHT");

    // The chanter type and output routing chosen for the render are not the user's.
    juce::MemoryBlock afterBytes;
    EXPECT_EQ (configuration.existsAsFile(), configured);
    if (configured && configuration.loadFileAsData (afterBytes))
        EXPECT_EQ (afterBytes, configuredBytes);
    EXPECT_EQ (log.rows.size(), (int)std::ceil (5.0 * 48000 / 256));
    EXPECT_EQ (log.rows[0][3], "Test Pipes");
    const std::vector<int> expected { 70, 68, 72, 74, 79, 80 };
    EXPECT_EQ (log.notes(), expected);
    const auto switches = log.droneSwitches();
    ASSERT_EQ (switches.size(), 2u);
    EXPECT_EQ (switches[0], (std::pair<double, bool> { 0.0, true }));
    EXPECT_FALSE (switches[1].second);
    EXPECT_NEAR (switches[1].first, 4.0, 0.006);

    // Chanter on the left, drones on the right: each note at its pitch, the drones until beat 8.
    double rate = 0.0;
    auto audio = readWav (rig.wav, rate);
    ASSERT_EQ (rate, 48000.0);
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const int middle = juce::roundToInt ((0.5 * (double)(i + 1) + 0.25) * rate);
        const double f = expected[i];
        EXPECT_NEAR (frequencyOf (audio.getReadPointer (0, middle - 2048), 4096, rate, 300.0, 1200.0),
                     naturalFrequency ((int)f), 0.5)
            << "note " << expected[i];
    }
    EXPECT_GT (rmsOf (audio, 1, juce::roundToInt (3.5 * rate), 4800), 0.01);
    EXPECT_EQ (rmsOf (audio, 1, juce::roundToInt (4.5 * rate), 4800), 0.0);
    EXPECT_EQ (rmsOf (audio, 0, juce::roundToInt (4.5 * rate), 4800), 0.0); // after the hold time
}

TEST (EngineRender, NotesThroughNextNoteWithAutomaticDrones)
{
    RenderRig rig;
    ASSERT_EQ (rig.render ({ "--notes", "0.1:70,0.6:74,1.1:-1", "--set", "DRONE_AUTO_ON_OFF=1", "--set",
                             "MIDI_HOLDTIME=0.2", "--preset", "2001", "--rate", "44100", "--block", "100" }),
               0)
        << rig.output;

    Log log (rig.log);
    EXPECT_EQ (log.rows[0][3], "Archive Pipes");
    EXPECT_EQ (log.rows.size(), (int)std::ceil ((1.1 + 2.0) * 44100 / 100)); // two seconds after the last note
    EXPECT_EQ (log.notes(), (std::vector<int> { 70 })); // the archive chanter has no note 74
    const auto switches = log.droneSwitches();
    ASSERT_EQ (switches.size(), 2u);
    EXPECT_NEAR (switches[0].first, 0.1, 0.003);
    EXPECT_NEAR (switches[1].first, 0.6 + 0.2, 0.006); // the hold time after the unknown note stopped it
}

TEST (EngineRender, RefusesWhatItCannotPlay)
{
    RenderRig rig;
    const juce::StringArray refused[] = {
        { "--notes", "1:200" },
        { "--notes", "x" },
        { "--set", "NO_SUCH_KEY=1" },
        { "--set", "DRONE_ON=maybe" },
        { "--set", "AUDIO_OUTPUT_TYPE=9" },
        { "--preset", "9001" },
        { "--rate", "0" },
        { "--midi", rig.scratch.file ("none.mid").getFullPathName() },
    };
    for (auto& args : refused)
    {
        EXPECT_NE (rig.render (args), 0) << args.joinIntoString (" ");
        EXPECT_FALSE (rig.wav.exists()) << args.joinIntoString (" ");
        EXPECT_TRUE (rig.output.contains ("render:")) << rig.output;
    }
}

// A start whose preset does not load says why once and begins on the first
// preset of the library that loads ("Mine", then "Test"), which a render
// without --preset plays. Asked for with --preset, such a preset is said once
// too, and the render exits with 1, having written nothing. Whatever the
// preferences the start finds: none (a first start), an earlier start's
// configuration (the window's start always has one), or the last preset
// naming that one.
TEST (EngineRender, APresetThatDoesNotLoadIsSaidOnceAndNeverRendered)
{
    const struct
    {
        const char *file, *root;
    } starts[] = { { nullptr, nullptr },
                   { "vorn_config.xml", "<VORN_CONFIG version=\"3\" hint_number=\"5\"/>" },
                   { "local/vorn_prefs.xml", "<VORN_CONFIG LastPresetName=\"NAME\"/>" } };
    for (auto& preset : unloadablePresets)
        for (auto& start : starts)
        {
            SCOPED_TRACE (juce::String (preset.name) + ", preferences "
                          + (start.file != nullptr ? start.file : "none"));
            RenderRig rig;
            const auto library = rig.library.scratch.folder();
            ASSERT_TRUE (writeUnloadablePreset (library, preset));
            if (start.file != nullptr)
            {
                library.getChildFile (start.file).getParentDirectory().createDirectory();
                ASSERT_TRUE (library.getChildFile (start.file)
                                 .replaceWithText (juce::String (start.root).replace ("NAME", preset.name)));
            }
            const auto list = library.getChildFile ("vorn_preset.PST").loadFileAsString();
            const auto warning = juce::String (preset.title) + ": " + preset.text;

            EXPECT_EQ (rig.render ({ "--preset", "1001", "--seconds", "0.1" }), 1) << rig.output;
            EXPECT_EQ (occurrences (rig.output, preset.title), 1) << rig.output;
            EXPECT_TRUE (rig.output.contains (warning)) << rig.output;
            EXPECT_FALSE (rig.output.contains ("rendered 0.1 s")) << rig.output;
            EXPECT_EQ (rig.scratch.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0)
                << "nothing written, not even in part";

            ASSERT_EQ (rig.render ({ "--seconds", "0.1" }), 0) << rig.output;
            EXPECT_EQ (occurrences (rig.output, preset.title), 1) << rig.output;
            EXPECT_TRUE (rig.output.contains (warning)) << rig.output;
            EXPECT_TRUE (rig.output.contains ("rendered 0.1 s of preset 2001 ")) << rig.output;
            Log log (rig.log);
            ASSERT_FALSE (log.rows.isEmpty());
            EXPECT_EQ (log.rows[0][3], "Test Pipes");

            EXPECT_EQ (library.getChildFile ("vorn_preset.PST").loadFileAsString(), list);
        }
}

// A 44-byte MIDI file whose one note lasts 2^28 - 1 ticks of 16.8 s: without
// --seconds the render stops after an hour and says so; --seconds stops it
// where it says.
TEST (EngineRender, AbsurdTuneTimesStopAtAnHourOrAtSeconds)
{
    RenderRig rig;
    const unsigned char bytes[] = { 'M',  'T', 'h', 'd',  0,    0,    0,    6,    0,    0,    0, 1,    0,    1,    'M',
                                    'T',  'r', 'k', 0,    0,    0,    22,   0,    0xff, 0x51, 3, 0xff, 0xff, 0xff, 0,
                                    0x90, 70,  100, 0xff, 0xff, 0xff, 0x7f, 0x80, 70,   0,    0, 0xff, 0x2f, 0 };
    static_assert (sizeof (bytes) == 44);
    rig.midi.replaceWithData (bytes, sizeof (bytes));

    const auto lengthOfWav = [&rig]
    {
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (
            format.createReaderFor (new juce::FileInputStream (rig.wav), true));
        return reader != nullptr ? reader->lengthInSamples : -1;
    };

    ASSERT_EQ (rig.render ({ "--midi", rig.midi.getFullPathName(), "--seconds", "2", "--rate", "8000" }), 0)
        << rig.output;
    EXPECT_EQ (lengthOfWav(), 2 * 8000);
    EXPECT_FALSE (rig.output.contains ("only the first")) << rig.output;

    // An hour of sound takes minutes under ThreadSanitizer on a busy machine:
    // the render may take most of the test's own time limit.
    ASSERT_EQ (rig.render (
                   { "--midi", rig.midi.getFullPathName(), "--rate", "8000", "--block", "16384", "--bits", "16" }, 540),
               0)
        << rig.output;
    EXPECT_EQ (lengthOfWav(), 3600 * 8000);
    EXPECT_TRUE (rig.output.contains ("only the first 3600 s are rendered")) << rig.output;
    rig.wav.deleteFile();
}

// The default library (synthesised by the installer) through the engine: its
// preset tunes the chanter to the pipes' just scale on the low A.
TEST (EngineRender, TheDefaultLibraryPlaysThePipesScale)
{
    ScratchFolder library, scratch;
    juce::String output;
    ASSERT_EQ (runOffline ({ "install-default-library", library.folder().getFullPathName() }, output), 0) << output;

    const std::pair<int, double> scale[]
        = { { 68, 8.0 / 9.0 }, { 70, 1.0 },       { 72, 9.0 / 8.0 },  { 74, 5.0 / 4.0 }, { 75, 4.0 / 3.0 },
            { 77, 3.0 / 2.0 }, { 79, 5.0 / 3.0 }, { 80, 16.0 / 9.0 }, { 82, 2.0 } };
    juce::StringArray notes;
    for (size_t i = 0; i < std::size (scale); ++i)
        notes.add (juce::String (0.1 + 0.5 * (double)i) + ":" + juce::String (scale[i].first));

    auto wav = scratch.file ("scale.wav");
    ASSERT_EQ (
        runOffline ({ "render", "--library", library.folder().getFullPathName(), "--notes", notes.joinIntoString (","),
                      "--set", "DRONE_ON=1", "--set", "AUDIO_OUTPUT_TYPE=2", "--out", wav.getFullPathName() },
                    output),
        0)
        << output;

    double rate = 0.0;
    auto audio = readWav (wav, rate);
    const int count = 8192;
    const double lowA = frequencyOf (audio.getReadPointer (0, juce::roundToInt (0.95 * rate)), count, rate, 300, 1200);
    EXPECT_NEAR (1200.0 * std::log2 (lowA / 466.16), 0.0, 10.0); // the recorded low A, a B-flat in concert pitch
    for (size_t i = 0; i < std::size (scale); ++i)
    {
        const int from = juce::roundToInt ((0.1 + 0.5 * (double)i + 0.2) * rate);
        const double f = frequencyOf (audio.getReadPointer (0, from), count, rate, 300, 1200);
        EXPECT_NEAR (1200.0 * std::log2 (f / (lowA * scale[i].second)), 0.0, 4.0) << "note " << scale[i].first;
    }
    EXPECT_GT (rmsOf (audio, 1, audio.getNumSamples() / 2, count), 0.01); // the drones on the right
}

// Program changes from a file load their presets at their block, alike in
// every render however busy the machine: the blocks after the one holding a
// program change fade the sound out, the preset loads before the next block,
// and that block fades it in. Of two in one block the last loads; one naming
// the preset loaded changes nothing. Programs: 1 "Test Pipes", 2 "Loud" (the
// same instruments, louder), 3 "Archive Pipes" (other instruments).
TEST (EngineRender, ProgramChangesLoadAtTheirBlockAndEveryRenderIsTheSame)
{
    // 1920 ticks a second (960 a quarter at 120 bpm).
    constexpr double ticksPerSecond = 1920.0;
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8)100), 0.3 * ticksPerSecond);
    const std::pair<int, int> programs[] = { { 1920, 1 }, { 3840, 2 }, { 3841, 0 }, { 5760, 0 }, { 7680, 2 } };
    for (auto [tick, program] : programs)
        track.addEvent (juce::MidiMessage::programChange (1, program), tick);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    const std::pair<int, juce::String> loads[]
        = { { 1920, "Loud" }, { 3841, "Test Pipes" }, { 7680, "Archive Pipes" } };

    struct Case
    {
        double rate;
        int block;
    };
    for (auto [rate, block] : { Case { 48000.0, 256 }, Case { 96000.0, 64 } })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz, blocks of " + juce::String (block));
        RenderRig rig;
        addBrokenPreset (rig.library.scratch.folder());
        write (file, rig.midi);

        saveProgramNumbers (rig.library.scratch.folder(),
                            { { 1, "Test Pipes" }, { 2, "Loud" }, { 3, "Archive Pipes" } });

        const juce::StringArray args {
            "--midi",  rig.midi.getFullPathName(), "--seconds", "5", "--bits", "32", "--rate", juce::String (rate),
            "--block", juce::String (block)
        };
        ASSERT_EQ (rig.render (args), 0) << rig.output;
        juce::MemoryBlock wavBytes, logBytes;
        ASSERT_TRUE (rig.wav.loadFileAsData (wavBytes));
        ASSERT_TRUE (rig.log.loadFileAsData (logBytes));

        // The block of each load's program change, and the blocks the fade-out takes after it.
        const int fadeBlocks = (FadeGate::lengthAt (rate) + block - 1) / block;
        auto blockOf = [&] (int tick) { return (int)std::floor (tick / ticksPerSecond * rate) / block; };

        // Every change of PRESET_NAME, with the block it was first logged after.
        Log log (rig.log);
        ASSERT_GT (log.rows.size(), 0);
        EXPECT_EQ (log.rows[0][3], "Test Pipes");
        std::vector<std::pair<int, juce::String>> changes, expected;
        for (int i = 1; i < log.rows.size(); ++i)
            if (log.rows[i][3] != log.rows[i - 1][3])
                changes.emplace_back (i, log.rows[i][3]);
        for (auto& [tick, name] : loads)
            expected.emplace_back (blockOf (tick) + fadeBlocks + 1, name);
        EXPECT_EQ (changes, expected);

        // Each load silences the sound between its fade-out and its fade-in, for at most a block and the fade.
        double wavRate = 0.0;
        const auto audio = readWav (rig.wav, wavRate);
        const auto silent = silences (audio, juce::roundToInt (0.35 * rate));
        ASSERT_EQ (silent.size(), std::size (loads));
        for (size_t i = 0; i < silent.size(); ++i)
        {
            const int change = blockOf (loads[i].first);
            EXPECT_GE (silent[i].first, (change + 1) * block) << "load " << i;
            EXPECT_LT (silent[i].first, (change + fadeBlocks + 1) * block) << "load " << i;
            EXPECT_LE (silent[i].second, block + FadeGate::lengthAt (rate)) << "load " << i;
        }

        // The same render again with a busy loop on every core: the same bytes.
        {
            const BusyCores busy;
            ASSERT_EQ (rig.render (args), 0) << rig.output;
        }
        juce::MemoryBlock wavAgain, logAgain;
        ASSERT_TRUE (rig.wav.loadFileAsData (wavAgain));
        ASSERT_TRUE (rig.log.loadFileAsData (logAgain));
        EXPECT_TRUE (wavAgain == wavBytes) << "the second render's sound differs";
        EXPECT_TRUE (logAgain == logBytes) << "the second render's log differs";
        FreshModel::clearConfiguration();
    }
}

// Program 3, then 10 ticks later program 1, the preset in use: the last
// change counts, and program 3's preset never loads, whether the second
// change falls in the first one's block, in the next while the fade-out runs,
// or a few blocks into a fade longer than the block. One naming a preset the
// library does not hold cancels the load alike. The sound, faded out or
// not, comes back.
TEST (EngineRender, AProgramChangeNamingThePresetInUseCancelsTheLoadStillPending)
{
    constexpr double rate = 48000.0, ticksPerSecond = 1920.0;
    struct Case
    {
        int block, first, second, secondProgram, blocksApart;
    };
    const Case cases[]
        = { { 256, 2048, 2058, 0, 0 }, { 256, 2058, 2068, 0, 1 }, { 64, 2048, 2058, 0, 3 }, { 256, 2058, 2068, 3, 1 } };
    for (auto [block, first, second, secondProgram, blocksApart] : cases)
    {
        SCOPED_TRACE ("blocks of " + juce::String (block) + ", program " + juce::String (secondProgram + 1)
                      + " at tick " + juce::String (second));
        auto blockOf = [block = block] (int tick) { return (int)std::floor (tick / ticksPerSecond * rate) / block; };
        const int fadeBlocks = (FadeGate::lengthAt (rate) + block - 1) / block;
        ASSERT_EQ (blockOf (second) - blockOf (first), blocksApart);
        ASSERT_LE (blocksApart, fadeBlocks) << "the second change comes before the load";

        RenderRig rig;
        juce::MidiMessageSequence track;
        track.addEvent (juce::MidiMessage::noteOn (1, 70, (juce::uint8)100), 0.3 * ticksPerSecond);
        track.addEvent (juce::MidiMessage::programChange (1, 2), first);
        track.addEvent (juce::MidiMessage::programChange (1, secondProgram), second);
        juce::MidiFile file;
        file.setTicksPerQuarterNote (960);
        file.addTrack (track);
        write (file, rig.midi);
        saveProgramNumbers (rig.library.scratch.folder(),
                            { { 1, "Test Pipes" }, { 3, "Archive Pipes" }, { 4, "Not In The Library" } });

        ASSERT_EQ (rig.render ({ "--midi", rig.midi.getFullPathName(), "--seconds", "2", "--bits", "32", "--block",
                                 juce::String (block) }),
                   0)
            << rig.output;
        FreshModel::clearConfiguration();

        Log log (rig.log);
        ASSERT_GT (log.rows.size(), 0);
        juce::String firstLoad;
        for (auto& row : log.rows)
            if (row[3] != "Test Pipes" && firstLoad.isEmpty())
                firstLoad = row[3] + " at " + row[0];
        EXPECT_TRUE (firstLoad.isEmpty()) << "loaded: " << firstLoad;

        // As loud at the end as just before the first change.
        double wavRate = 0.0;
        const auto audio = readWav (rig.wav, wavRate);
        const int before = blockOf (first) * block, span = juce::roundToInt (0.2 * rate);
        ASSERT_GE (audio.getNumSamples(), before + 2 * span);
        const double levelBefore = rmsOf (audio, 0, before - span, span);
        EXPECT_GT (levelBefore, 0.0);
        EXPECT_GT (rmsOf (audio, 0, audio.getNumSamples() - span, span), 0.5 * levelBefore);
    }
}

// The chanter's learning window (MIDI_CHANTER_LEARN) lasts five seconds of the
// render, however fast the render runs: the notes inside it are learnt as the
// chanter's reference, not played; the one after it plays. Redpipe - GHB
// Standard's reference is 58, the chanter's 70.
TEST (EngineRender, TheChanterLearningWindowLastsFiveSecondsOfTheRender)
{
    RenderRig rig;
    juce::MidiMessageSequence track;
    const std::pair<double, int> notes[] = { { 1.0, 60 }, { 4.5, 58 }, { 5.5, 58 } };
    for (auto [seconds, note] : notes)
    {
        track.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8)100), seconds * 1920.0);
        track.addEvent (juce::MidiMessage::noteOff (1, note), (seconds + 0.3) * 1920.0);
    }
    juce::MidiFile file;
    file.setTicksPerQuarterNote (960);
    file.addTrack (track);
    write (file, rig.midi);

    ASSERT_EQ (rig.render ({ "--midi", rig.midi.getFullPathName(), "--set", "MIDI_CHANTER_TYPE_DEFAULT=7", "--set",
                             "MIDI_CHANTER_LEARN=1", "--seconds", "7" }),
               0)
        << rig.output;
    Log log (rig.log);
    EXPECT_EQ (log.notes(), (std::vector<int> { 70 }));
    for (auto& row : log.rows)
    {
        if (row[1].getIntValue() >= 0)
        {
            EXPECT_NEAR (row[0].getDoubleValue(), 5.5, 256.0 / 48000.0);
            break;
        }
    }
}
} // namespace cornavox::test
