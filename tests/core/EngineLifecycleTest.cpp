/*
 * Tests how the engine starts and ends. They check what it holds once built on the test library,
 * which owner calls its parameters make into it, and that application-wide parameters go back to
 * the shared manager when it is destroyed. Each test builds its own rig.
 */
#include "EngineFixtures.h"
#include "effects/EffectChain.h"
#include "engine/VornDroneSource.h"
#include "support/ParameterProbes.h"

#include <gtest/gtest.h>

namespace cornavox::test
{

TEST (EngineLifecycle, BuiltOnTheTestLibraryWithPreset1001)
{
    EngineRig rig;
    EXPECT_EQ (rig.text ("PRESET_NAME"), "Test Pipes");
    EXPECT_EQ (rig.text ("PRESET_FOLDER"), "Test");
    EXPECT_EQ (rig.list ("PRESET_LIST").getSelectedId(), 1001);
    EXPECT_FALSE (rig.flag ("RECORDER_ISRECORDING").isEnabled());
    EXPECT_TRUE (rig.parameters().requireParameter<VornStringParameter> ("RECORDER_LAST_FILE").isHidden());
    EXPECT_EQ (rig.engine->getEffects().numEffects, 9);
    EXPECT_EQ (rig.engine->getChanter().getReferenceNote(), 70);
    EXPECT_EQ (rig.engine->getChanterReferenceNote(), 70);
    EXPECT_FALSE (rig.engine->isBuilding());
    // While the engine exists it owns this application-wide flag. The last test checks that
    // ownership returns to the shared manager.
    EXPECT_EQ (rig.flag ("MIDI_STACCATO").getOwner(), rig.engine.get());
}

TEST (EngineLifecycle, OwnerCallsOfTheEngineParameters)
{
    EngineRig rig;
    auto& modified = rig.flag ("PRESET_MODIFIED");
    for (auto* key : { "GAIN", "BALANCE" })
    {
        // Each key starts from an unmodified preset, so a true afterwards comes from that key's
        // change alone.
        modified.setValue (false, true);
        rig.number (key).setValue (0.61, false);
        EXPECT_TRUE (modified.getValue()) << key;
    }

    // OVERRIDE marks the preset modified only when switched off.
    modified.setValue (false, true);
    rig.flag ("OVERRIDE").setValue (true, false);
    EXPECT_FALSE (modified.getValue());
    rig.flag ("OVERRIDE").setValue (false, false);
    EXPECT_TRUE (modified.getValue());

    auto& lastFile = rig.parameters().requireParameter<VornStringParameter> ("RECORDER_LAST_FILE");
    // Setting a last file enables the recording flag and shows the file parameter, the reverse of
    // the state the first test checks.
    lastFile.setValue ("/tmp/take.wav", false);
    EXPECT_TRUE (rig.flag ("RECORDER_ISRECORDING").isEnabled());
    EXPECT_FALSE (lastFile.isHidden());

    // DRONE_ON_SHORT starts the drones without restarting them and shows in DRONE_ON without its owner call.
    auto& drones = rig.engine->getDrones();
    OwnerProbe probe;
    rig.flag ("DRONE_ON_SHORT").setValue (true, false);
    EXPECT_TRUE (drones.isSounding());
    // With the probe as owner, probe.calls stays 0 only if DRONE_ON_SHORT sets DRONE_ON without
    // calling its owner.
    rig.flag ("DRONE_ON").setOwner (&probe);
    // Switching off first makes the next true a real change.
    rig.flag ("DRONE_ON_SHORT").setValue (false, false);
    rig.flag ("DRONE_ON_SHORT").setValue (true, false);
    EXPECT_TRUE (rig.flag ("DRONE_ON").getValue());
    EXPECT_EQ (probe.calls, 0);
    // The engine is made owner again before switching off, so the drones actually stop.
    rig.flag ("DRONE_ON").setOwner (rig.engine.get());
    rig.flag ("DRONE_ON").setValue (false, false);
    EXPECT_FALSE (drones.isSounding());
}

TEST (EngineLifecycle, ApplicationWideParametersGoBackToTheirOwnerWithTheEngine)
{
    EngineRig rig;
    auto* shared = VornParameterManager::getShared();
    auto& staccato = rig.flag ("MIDI_STACCATO");
    auto& velocity = rig.flag ("MIDI_VELOCITY");
    // Same order as the rig's destructor: release, then destroy.
    rig.engine->releaseResources();
    rig.engine.reset();
    EXPECT_EQ (staccato.getOwner(), shared);
    EXPECT_EQ (velocity.getOwner(), shared);
    // A new engine is needed because the rig's destructor calls releaseResources on it.
    rig.engine = std::make_unique<VornSource> (rig.library.scratch.folder()); // for the rig's own teardown
}
} // namespace cornavox::test
