#pragma once

#include "engine/PresetHost.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <utility>
#include <vector>

class PresetLibrary;

/** What every harness shares: a process-wide set-up like the test runner's, the
    generated test library, and the checks that turn a broken promise of a
    reader into a crash libFuzzer records. */
namespace cornavox::fuzz
{
/** Once per process: a temporary CORNAVOX_HOME (removed at exit), the message
    manager, and an alert presenter that keeps warnings instead of printing them. */
void initialise();

/** The warnings shown since the last call, then forgets them. */
juce::StringArray takeWarnings();

/** A folder holding the library of cornavox-offline make-test-library, made once per process. */
const juce::File& testLibraryFolder();

/** A fresh, empty scratch folder under the temporary home, the same one for the
    whole process (emptied on each call). */
juce::File scratchFolder (const juce::String& name);

/** Replaces file with the bytes, an empty file for none (the framework's
    replaceWithData deletes it then). Aborts when it cannot. */
void writeFile (const juce::File& file, const void* data, size_t size);

/** True when block holds exactly these bytes (empty ones included, which the
    framework's comparison passes to memcmp as null pointers). */
bool holdsBytes (const juce::MemoryBlock& block, const void* data, size_t size);

/** The input split at the first occurrence of separator (the second part empty
    when it does not occur). */
std::pair<juce::MemoryBlock, juce::MemoryBlock> split (const uint8_t* data, size_t size, const char* separator);

/** The engine's side of a preset library: loading a preset only moves the
    library's position and publishes it; no program numbers. */
struct PresetHostStub final : PresetHost
{
    std::unique_ptr<juce::XmlElement> createPresetXml() override;
    void loadPresetById (int id) override;
    void requestPreset (int) override { }
    int getProgramNumberForPreset (const juce::String&) override { return -1; }
    void setProgramNumberForPreset (const juce::String&, int) override { }
    void assignProgramToCurrentPreset (int) override { }
    void saveProgramChanges() override { }

    PresetLibrary* library = nullptr;
};

/** An archive of the files, stored without compression, as a library in memory holds them. */
juce::MemoryBlock archiveOf (const std::vector<std::pair<juce::String, const juce::MemoryBlock*>>& files);

/** Aborts with the message when a promise of a reader does not hold. */
void require (bool condition, const char* what);

/** A written document must read back: parses bytes as the strict reader does
    and aborts with what when it refuses them. */
void requireReadable (const juce::MemoryBlock& bytes, const char* what);
} // namespace cornavox::fuzz
