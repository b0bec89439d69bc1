#include "engine/EngineRecorder.h"

EngineRecorder::EngineRecorder() = default;

EngineRecorder::~EngineRecorder()
{
    stopThread();
}

void EngineRecorder::startThread()
{
    thread.startThread();
}

void EngineRecorder::stopThread()
{
    thread.stopThread (2000);
}

void EngineRecorder::toggleRecording() { }

void EngineRecorder::toggleMidiRecording() { }

void EngineRecorder::startArmedRecording (bool) noexcept { }

void EngineRecorder::stopRecording (bool) noexcept { }

void EngineRecorder::recordChanterNote (int, bool) noexcept { }

void EngineRecorder::recordPitchWheel (int) noexcept { }

void EngineRecorder::writeBlock (const juce::AudioBuffer<float>&, int, int) noexcept { }
