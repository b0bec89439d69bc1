// Build-time host program: draws every picture of the interface from the
// sources in resources/ui/art and writes them as PNG files for embedding.
//
// usage: cornavox-art-builder [--art DIR] [--fonts DIR] [--catalogue NAME]... OUTPUT_FOLDER
//        cornavox-art-builder [--art DIR] [--fonts DIR] [--catalogue NAME]... --contact-sheet FILE.png
//
// The catalogues are files of the art folder; without --catalogue, every one
// (pictures.txt, library-pictures.txt).

#include "ArtCatalogue.h"
#include "ContactSheet.h"
#include "PictureRenderer.h"

#include "platform/SystemText.h"
#include "resources/ui/art/ArtKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

#include "ArtFolders.h"

namespace
{
// Prints message after the tool's name on standard error and returns 1, the exit code every
// failure of main gives.
int fail (const juce::String& message)
{
    std::cerr << "cornavox-art-builder: " << message << std::endl;
    return 1;
}

// Encodes the image into memory first, so nothing is written when encoding fails; then makes the
// file's folder and replaces the file whole, and returns false at the first step that fails.
bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream bytes;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, bytes) && file.getParentDirectory().createDirectory()
        && file.replaceWithData (bytes.getData(), bytes.getDataSize());
}
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce; // SVG drawables are components; no display is opened

    // The art and font folders start at paths set by the build; output and sheet stay the default
    // File, which the checks below take to mean "not given".
    juce::File artFolder (CORNAVOX_ART_FOLDER), fontFolder (CORNAVOX_FONT_FOLDER), output, sheet;
    juce::StringArray catalogues, args;
    if (auto read = SystemText::arguments (argc, argv, args); read.failed())
        return fail (read.getMessage().inEnglish());
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // A flag counts only when a value follows it, so "--art" as the last argument falls
        // through to the usage failure.
        const bool hasValue = i + 1 < args.size();
        juce::String refusal;
        // Resolves text against the working directory; a failure leaves its message in refusal,
        // which is checked after the branch, so the loop stops at the first path it cannot take.
        const auto path = [&] (const juce::String& text)
        {
            juce::File file;
            if (auto taken = SystemText::fromWorkingDirectory (text, file); taken.failed())
                refusal = taken.getMessage().inEnglish();
            return file;
        };
        if (arg == "--art" && hasValue)
            artFolder = path (args[++i]);
        else if (arg == "--fonts" && hasValue)
            fontFolder = path (args[++i]);
        else if (arg == "--catalogue" && hasValue)
            catalogues.add (args[++i]);
        else if (arg == "--contact-sheet" && hasValue)
            sheet = path (args[++i]);
        else if (!arg.startsWith ("--") && output == juce::File())
            output = path (arg);
        else
            return fail ("usage: cornavox-art-builder [--art DIR] [--fonts DIR] [--catalogue NAME]... "
                         "(OUTPUT_FOLDER | --contact-sheet FILE.png)");
        if (refusal.isNotEmpty())
            return fail (refusal);
    }
    // Both may be given, in which case the PNG files are written and the contact sheet is made as
    // well.
    if (output == juce::File() && sheet == juce::File())
        return fail ("say where to write: an output folder or --contact-sheet FILE.png");

    if (catalogues.isEmpty())
        catalogues = { "pictures.txt", "library-pictures.txt" };
    // The entries of all catalogues are gathered, in the order given, before anything is drawn, so
    // a catalogue that fails to load stops the run before any file is written.
    std::vector<ArtCatalogue::Entry> entries;
    for (const auto& name : catalogues)
    {
        ArtCatalogue catalogue;
        if (auto loaded = ArtCatalogue::load (artFolder.getChildFile (name), catalogue); loaded.failed())
            return fail (name + ": " + loaded.getErrorMessage());
        entries.insert (entries.end(), catalogue.entries.begin(), catalogue.entries.end());
    }
    art::setFontFolder (fontFolder);

    const PictureRenderer renderer (artFolder);
    std::vector<std::pair<ArtCatalogue::Entry, juce::Image>> pictures;
    // Each picture is written as soon as it is drawn, and the first failure ends the run with the
    // earlier files left in place; every picture is also kept for the contact sheet.
    for (const auto& entry : entries)
    {
        juce::String error;
        auto picture = renderer.render (entry, error);
        if (!picture.isValid())
            return fail (error);
        if (output != juce::File() && !writePng (picture, output.getChildFile (entry.file)))
            return fail ("cannot write " + output.getChildFile (entry.file).getFullPathName());
        pictures.emplace_back (entry, std::move (picture));
    }

    // The sheet is made only after every picture has rendered, from all of them together.
    if (sheet != juce::File() && !writePng (ContactSheet::make (pictures), sheet))
        return fail ("cannot write " + sheet.getFullPathName());
    return 0;
}
