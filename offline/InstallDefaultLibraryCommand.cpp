// install-default-library DIR: makes the library Cornavox starts with when the
// library folder holds no instrument: a chanter and three drones synthesised note
// by note (PipeSynth), looped on whole periods, tuned to the pipes' own scale,
// with one factory preset. Written as one archive, "Cornavox Default.VNL", with
// its licence beside it, the preset's picture as "bagpipe_img/ghb.png" (drawn
// by the art builder and embedded here in builds with the interface), the user
// manuals as "manuals/*.pdf" and the what's-new pages into "local/". Each file
// is written only where nothing of its name stands: whatever is there (the
// user's own picture, an archive holding the user's presets) is kept as it is.
// None of them is a file a Cornavox window writes, so the installation takes
// no hold of the library and runs beside a window.

#include "engine/Instrument.h"
#include "engine/LibraryWriter.h"
#include "offline/LoopFinder.h"
#include "offline/ManualInstaller.h"
#include "offline/OfflineCommand.h"
#include "offline/PipeSynth.h"
#include "offline/PresetWriter.h"
#include "offline/WhatsNewPages.h"
#include "platform/SafeFileWriter.h"

#if CORNAVOX_LIBRARY_PICTURES
#include <LibraryPictures.h>
#endif

#include <cmath>
#include <iostream>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double heldSeconds = 4.0;
constexpr float loopLevel = 0.12f; // RMS of every loop

const char* const chanterName = "Cornavox Chanter";
const char* const dronesName = "Cornavox Drones";
const char* const pictureFolder = "bagpipe_img";
const char* const pictureName = "ghb.png";
const char* const archiveName = "Cornavox Default.VNL";
const char* const licenceName = "Cornavox Default - licence.txt";

/** A note of the library: what to synthesise, and where it sits in the pipes' scale. */
struct PipeNote
{
    const char* name;
    int note; // MIDI note the sample plays, synthesised in equal temperament
    double ratioToLowA; // the pipes' just scale, counted from low A
    bool drone;
};

// The chanter's low A is a B-flat in concert pitch, as a Highland chanter's is.
const PipeNote pipeNotes[] = {
    { "Low G", 68, 8.0 / 9.0, false }, { "Low A", 70, 1.0, false },         { "B", 72, 9.0 / 8.0, false },
    { "C", 74, 5.0 / 4.0, false },     { "D", 75, 4.0 / 3.0, false },       { "E", 77, 3.0 / 2.0, false },
    { "F", 79, 5.0 / 3.0, false },     { "High G", 80, 16.0 / 9.0, false }, { "High A", 82, 2.0, false },
    { "Tenor", 58, 0.5, true },        { "Bass", 46, 0.25, true },
};
// The drones' places among the drone samples (pipeNotes' order).
constexpr size_t tenorDrone = 0, bassDrone = 1;

const char* const licenceText = "Cornavox default library\n"
                                "\n"
                                "The chanter and drone samples of \"Cornavox Default.VNL\" were synthesised by\n"
                                "Cornavox (cornavox-offline install-default-library), note by note, from a model\n"
                                "of a reed driving a pipe's bore, then looped, tuned and levelled. No recording\n"
                                "of any instrument or other sound collection was used.\n"
                                "\n"
                                "They are part of Cornavox and under its licence: the GNU General Public License\n"
                                "version 3 (see the file LICENSE that comes with Cornavox).\n";

/** Writes bytes as name in libraryFolder where nothing of that name stands:
    a file already there (the user's own, perhaps) is kept as it is. */
juce::Result installFile (const juce::File& libraryFolder, const juce::String& name, const void* data, size_t size)
{
    bool written = false;
    auto result = SafeFileWriter::writeNew (libraryFolder.getChildFile (name), data, size, written);
    if (result.wasOk() && !written)
        std::cout << "  " << name << " is already there: kept as it is" << std::endl;
    return offline::english (result);
}

/** Writes the preset's picture into the library's picture folder; a build
    without the interface has no picture to write and says so. */
juce::Result writePicture (const juce::File& libraryFolder)
{
#if CORNAVOX_LIBRARY_PICTURES
    int size = 0;
    const char* data = LibraryPictures::getNamedResource ("ghb_png", size);
    if (data == nullptr || size <= 0)
        return juce::Result::fail ("the preset picture is missing from this build");
    return installFile (libraryFolder, juce::String (pictureFolder) + "/" + pictureName, data,
                        static_cast<size_t> (size));
#else
    juce::ignoreUnused (libraryFolder);
    std::cout << "  (built without the interface: no preset picture written)" << std::endl;
    return juce::Result::ok();
#endif
}

double frequencyOf (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

juce::String fileNameOf (const PipeNote& n)
{
    return juce::String (n.name).replaceCharacter (' ', '_') + ".wav";
}

/** Loops, levels and trims one synthesised note; fills its sample settings. */
juce::Result prepareSample (const PipeNote& n, juce::AudioBuffer<float>& audio, InstrumentSample::Settings& settings)
{
    auto loop = LoopFinder::find (audio.getReadPointer (0), audio.getNumSamples(), sampleRate, frequencyOf (n.note),
                                  0.5, 1.2, 3.2, 0.08);
    if (loop.period <= 0.0)
        return juce::Result::fail (juce::String (n.name) + ": no clear pitch in the synthesised note");

    const int length = loop.end + 2;
    juce::AudioBuffer<float> kept (1, length);
    kept.copyFrom (0, 0, audio, 0, 0, length);
    auto rms = kept.getRMSLevel (0, loop.start, loop.end - loop.start);
    if (rms <= 0.0f)
        return juce::Result::fail (juce::String (n.name) + ": the synthesised note is silent");
    kept.applyGain (juce::jmin (loopLevel / rms, 0.95f / kept.getMagnitude (0, 0, length)));
    audio = std::move (kept);

    settings.name = n.name;
    settings.file = fileNameOf (n);
    settings.note = n.note;
    settings.frequency = static_cast<float> (sampleRate / loop.period);
    settings.start = loop.start;
    settings.end = loop.end;
    settings.cross = loop.cross;
    settings.firstMarker = loop.start;
    settings.secondMarker = loop.start + juce::roundToInt (loop.period);
    settings.searchMax = true;

    std::cout << "  " << n.name << ": " << juce::String (settings.frequency, 2) << " Hz, loop "
              << juce::String (loop.start / sampleRate, 3) << " s to " << juce::String (loop.end / sampleRate, 3)
              << " s, junction match " << juce::String (loop.match, 4) << std::endl;
    return juce::Result::ok();
}

/** Synthesises the pipes and writes the archive. */
juce::Result writeLibrary (const juce::File& folder)
{
    std::cout << "Synthesising the chanter and the drones" << std::endl;
    LibraryWriter library;
    std::vector<InstrumentSample::Settings> chanter, drones;
    for (auto& n : pipeNotes)
    {
        auto audio = PipeSynth::render (n.drone ? PipeSynth::Pipe::drone : PipeSynth::Pipe::chanter,
                                        frequencyOf (n.note), heldSeconds, sampleRate, n.note);
        InstrumentSample::Settings settings;
        auto result = prepareSample (n, audio, settings);
        if (result.failed())
            return result;
        library.addAudio (settings.file, audio, sampleRate, { 24 });
        (n.drone ? drones : chanter).push_back (settings);
    }

    library.addXml ("Cornavox Chanter.CHT", *Instrument::createDocument (chanterName, 70, chanter));
    library.addXml ("Cornavox Drones.DRO", *Instrument::createDocument (dronesName, 70, drones));

    // Each note sounds at its place in the scale above the synthesised low A; the
    // drones sound one and two octaves below it.
    const double lowA = chanter[1].frequency;
    std::vector<PresetWriter::Note> chanterNotes, droneNotes;
    for (size_t i = 0; i < chanter.size(); ++i)
        chanterNotes.push_back (
            { chanterName, chanter[i].name, lowA * pipeNotes[i].ratioToLowA / chanter[i].frequency });
    auto droneNote = [&] (size_t i, double gain, double pan)
    {
        const auto& d = drones[i];
        return PresetWriter::Note { dronesName, d.name, lowA * pipeNotes[chanter.size() + i].ratioToLowA / d.frequency,
                                    gain,       pan,    true };
    };
    // Drone 1 is the bass, drones 2 and 3 the tenors, as the screens name them.
    droneNotes
        = { droneNote (bassDrone, 0.6, 0.0), droneNote (tenorDrone, 0.5, -0.35), droneNote (tenorDrone, 0.5, 0.35) };

    auto list = PresetWriter::createList ("Cornavox");
    auto& preset = PresetWriter::addPreset (*list, "Highland Pipes");
    preset.setAttribute ("BOURDONPRESENCE", 0.7);
    preset.setAttribute ("IMAGE", pictureName);
    PresetWriter::addVoice (preset, true, 1, chanterNotes);
    PresetWriter::addVoice (preset, false, 0, droneNotes);
    library.addXml ("Cornavox Default.PST", *list, 0);
    library.addFile ("_LICENCE.txt", juce::MemoryBlock (licenceText, std::strlen (licenceText)));

    const auto bytes = library.createArchive();
    return installFile (folder, archiveName, bytes.getData(), bytes.getSize());
}

int installDefaultLibrary (const offline::Arguments& args)
{
    const auto folder = args.operandFile (0);

    // An archive already there is the user's library, presets and all: it
    // stays, and the pipes are not synthesised for nothing. So does every
    // other file already there, the user's own in its place included.
    auto result = juce::Result::ok();
    if (const auto archive = folder.getChildFile (archiveName); archive.exists() || archive.isSymbolicLink())
    {
        std::cout << "  " << archiveName << " is already there: kept as it is" << std::endl;
        // What an install killed long ago left of its archive: nothing else
        // looks at those names once the archive stands.
        SafeFileWriter::removeStaleTemporaries (archive);
    }
    else
    {
        result = writeLibrary (folder);
    }
    if (result.wasOk())
        result = installFile (folder, licenceName, licenceText, std::strlen (licenceText));
    if (result.wasOk())
        result = writePicture (folder);
    juce::StringArray manuals;
    if (result.wasOk())
        result = ManualInstaller::install (folder, manuals);
    if (result.wasOk())
        result = installWhatsNewPages (folder);
    if (result.failed())
        return offline::fail (result.getErrorMessage());

    if (manuals.size() > 0)
        std::cout << "  user manuals: " << manuals.joinIntoString (", ") << std::endl;
    std::cout << "Default library installed in " << offline::shown (folder) << std::endl;
    return 0;
}

OfflineCommand::Registration
    installDefaultLibraryRegistration ({ "install-default-library",
                                         "DIR",
                                         {},
                                         "synthesises and installs the default chanter and drones into DIR",
                                         installDefaultLibrary });
} // namespace
