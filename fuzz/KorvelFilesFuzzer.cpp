// Sensor chanter files (".KRM" fingering maps, ".KRP" calibrations) read from
// a file: any bytes give a map or a calibration within the device's ranges,
// or a refusal, never a crash; what is read writes back and reads the same.

#include "FuzzSupport.h"
#include "midi/KorvelFiles.h"

using namespace cornavox::fuzz;

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Static, so the folder is emptied only on the first input and then reused; every input
    // overwrites input.KRM.
    static const auto folder = scratchFolder ("korvel");
    const auto file = folder.getChildFile ("input.KRM");
    const auto copy = folder.getChildFile ("copy.KRM");
    writeFile (file, data, size);

    Message error;
    // The same bytes are tried as a fingering map here and as a calibration below, and either,
    // both or neither may be accepted.
    if (auto entries = KorvelFiles::readMapping (file, error))
    {
        for (const auto& entry : *entries)
        {
            require (entry.value >= 0 && entry.value <= 255 && entry.mask >= 0 && entry.mask <= 255,
                     "fingerings are eight holes");
            // A closed hole must be one the mask marks as significant: with mask 0x0F, value 0x05
            // passes and 0x15 fails.
            require ((entry.value & ~entry.mask) == 0, "only significant holes are closed");
            require (std::abs (entry.note) <= KorvelFiles::noteLimit, "notes stay near the fundamental");
            require (entry.pitch >= -8192 && entry.pitch <= 8191, "pitches fit the pitch wheel");
        }
        require (KorvelFiles::writeMapping (copy, *entries).wasOk(), "a map read can be written");
        // The round trip reuses error and writes to copy.KRM, so the input file is never changed
        // by writing.
        auto again = KorvelFiles::readMapping (copy, error);
        require (again.has_value() && again->size() == entries->size(), "a written map reads back whole");
        // Entries are compared in order, field by field, so a write that reorders them fails this
        // check.
        for (size_t i = 0; i < entries->size(); ++i)
            require ((*again)[i].value == (*entries)[i].value && (*again)[i].mask == (*entries)[i].mask
                         && (*again)[i].note == (*entries)[i].note && (*again)[i].pitch == (*entries)[i].pitch,
                     "a written map reads back the same");
    }

    // Read with an empty second argument, on the same input file that was tried as a map above.
    if (auto calibration = KorvelFiles::readCalibration (file, {}, error))
    {
        for (size_t i = 0; i < calibration->on.size(); ++i)
            require (calibration->on[i] >= 0 && calibration->on[i] <= KorvelFiles::thresholdLimit
                         && calibration->off[i] >= 0 && calibration->off[i] <= KorvelFiles::thresholdLimit,
                     "thresholds fit two 7-bit parts");
        require (KorvelFiles::writeCalibration (copy, *calibration).wasOk(), "a calibration read can be written");
        // The calibration read from the copy must equal the one read from the input in both its on
        // and off thresholds.
        auto again = KorvelFiles::readCalibration (copy, {}, error);
        require (again.has_value() && again->on == calibration->on && again->off == calibration->off,
                 "a written calibration reads back the same");
    }
    return 0;
}
