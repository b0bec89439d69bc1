// The program-change list (".CSV") read as the import reads it: any bytes
// give lines or a reason, never a crash; lines read survive being written and
// read again unchanged.

#include "FuzzSupport.h"
#include "engine/ProgramChangeCsv.h"

using namespace cornavox::fuzz;

// Read fills error when it refuses the bytes and leaves it empty when it accepts them, so an empty
// message marks success.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    Message error;
    const auto lines = ProgramChangeCsv::read (juce::MemoryBlock (data, size), error);
    require (error.isEmpty() || lines.empty(), "a refused file assigns nothing");

    for (auto& line : lines)
        require (line.presetName.isNotEmpty() && line.number >= 1, "a line has a name and a number");

    Message again;
    // The lines are written by the program's own writer and read again, so anything the reader
    // accepts must survive that round trip.
    const auto reread = ProgramChangeCsv::read (ProgramChangeCsv::write (lines), again);
    // On a failed round trip, both line lists go to stderr before the check below, so the two can
    // be compared field by field.
    if (!again.isEmpty() || reread.size() != lines.size())
    {
        for (auto& line : lines)
            std::fprintf (stderr, "read: [%s] [%s] %d\n", line.presetName.toRawUTF8(), line.folderName.toRawUTF8(),
                          line.number);
        for (auto& line : reread)
            std::fprintf (stderr, "again: [%s] [%s] %d\n", line.presetName.toRawUTF8(), line.folderName.toRawUTF8(),
                          line.number);
    }
    if (!again.isEmpty())
        std::fprintf (stderr, "again: %s\n", again.inEnglish().toRawUTF8());
    require (again.isEmpty() && reread.size() == lines.size(), "written lines read back");
    // Lines are compared in order, so a line that moved counts as changed too.
    for (size_t i = 0; i < lines.size(); ++i)
        require (reread[i].presetName == lines[i].presetName && reread[i].folderName == lines[i].folderName
                     && reread[i].number == lines[i].number,
                 "a written line reads back unchanged");
    return 0;
}
