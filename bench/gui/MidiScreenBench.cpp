// Screen 6 in the frame: a full paint with each of its pages open (the console
// full), and the share of the message thread's time that the console takes
// while the engine receives MIDI at a steady rate with the console page shown.

#include "FrameRig.h"
#include "midi/MidiConsole.h"
#include "midi/MidiMapper.h"
#include "params/VornBoolParameter.h"
#include "params/VornStringParameter.h"
#include "screens/MIDIConsole.h"
#include "screens/MidiChanterPanel.h"
#include "ui/VornTabGroup.h"
#include "ui/VornTextEditor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <time.h>

namespace
{
struct MidiScreen : bench::FrameRig
{
    explicit MidiScreen (int page)
    {
        frame->setScreen (VnMainFrame::midiScreen);
        panel().getTabs().setCurrentTabIndex (page);
        consolePage = panel().getTabs().getTabContentComponent (MidiChanterPanel::consolePage);
    }

    MidiChanterPanel& panel() const
    {
        return dynamic_cast<MidiChanterPanel&> (frame->getScreenComponent (VnMainFrame::midiScreen));
    }

    VornStringParameter& log() const
    {
        return engine->getParameters().requireParameter<VornStringParameter> ("MIDI_LAST_INPUT");
    }

    void switchConsoleOn() const
    {
        engine->getParameters().requireParameter<VornBoolParameter> ("MIDI_CONSOLE_ACTIVE").setValueNotifying (true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::Component* consolePage = nullptr;
};

juce::MidiMessage noteMessage (int i)
{
    const int note = 60 + i % 12;
    return i % 2 == 0 ? juce::MidiMessage::noteOn (1, note, (juce::uint8)100) : juce::MidiMessage::noteOff (1, note);
}

void midiScreenFullPaint (benchmark::State& state)
{
    MidiScreen rig (static_cast<int> (state.range (0)));
    rig.switchConsoleOn();
    juce::String lines;
    for (int i = 0; lines.length() < MidiConsole::maximumLength; ++i)
        lines += MidiConsole::lineFor (noteMessage (i), juce::Time::currentTimeMillis());
    rig.log().setValue (lines.substring (0, MidiConsole::maximumLength), true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    for (auto _ : state)
    {
        auto image = rig.frame->createComponentSnapshot (rig.frame->getLocalBounds(), true, 1.0f);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.SetLabel ("page " + std::to_string (state.range (0)));
}
BENCHMARK (midiScreenFullPaint)
    ->DenseRange (0, 2)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true)
    ->Unit (benchmark::kMillisecond);

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

/** Blocks of 256 samples at 48 kHz in real time on a thread of their own, the
    messages due before each block handed to the engine as a MIDI input would;
    the message thread meanwhile runs its loop and paints the console page. The
    counter is the message thread's processor time over the wall time. */
void consoleAtMessageRate (benchmark::State& state)
{
    MidiScreen rig (MidiChanterPanel::consolePage);
    rig.engine->prepareToPlay (256, 48000.0);
    rig.switchConsoleOn();
    // The console is painted as a window would: at most once a frame (60 a
    // second), and only when the editor shows another text (its first line,
    // time-stamped to the millisecond, tells).
    auto& editor = dynamic_cast<MIDIConsole&> (*rig.consolePage).getEditor();
    juce::String shown;

    const double rate = static_cast<double> (state.range (0));
    const double blockSeconds = 256.0 / 48000.0, runSeconds = 3.0;
    double share = 0.0;
    int paints = 0;

    for (auto _ : state)
    {
        std::atomic<bool> done { false };
        std::thread audio (
            [&]
            {
                juce::AudioBuffer<float> buffer (2, 256);
                double owed = 0.0;
                int sent = 0;
                const double start = juce::Time::getMillisecondCounterHiRes();
                for (int block = 0; block * blockSeconds < runSeconds; ++block)
                {
                    for (owed += rate * blockSeconds; owed >= 1.0; owed -= 1.0)
                    {
                        auto message = noteMessage (sent++);
                        message.setTimeStamp (juce::Time::getMillisecondCounterHiRes() * 0.001);
                        rig.engine->handleIncomingMidiMessage (nullptr, message);
                    }
                    juce::AudioSourceChannelInfo region (buffer);
                    rig.engine->getNextAudioBlock (region);
                    const double next = start + (block + 1) * blockSeconds * 1000.0;
                    const double wait = next - juce::Time::getMillisecondCounterHiRes();
                    if (wait > 0.0)
                        juce::Thread::sleep (static_cast<int> (wait));
                }
                done.store (true);
            });

        const double cpuStart = threadSeconds(), wallStart = juce::Time::getMillisecondCounterHiRes();
        double lastPaint = 0.0;
        while (!done.load())
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
            const double now = juce::Time::getMillisecondCounterHiRes();
            if (now - lastPaint >= 1000.0 / 60.0 && editor.getTextInRange ({ 0, 40 }) != shown)
            {
                shown = editor.getTextInRange ({ 0, 40 });
                lastPaint = now;
                auto image = rig.consolePage->createComponentSnapshot (rig.consolePage->getLocalBounds(), true, 1.0f);
                benchmark::DoNotOptimize (image.getPixelData());
                ++paints;
            }
        }
        const double cpu = threadSeconds() - cpuStart;
        const double wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 0.001;
        audio.join();
        share = cpu / wall;
    }

    rig.engine->releaseResources();
    state.counters["message_thread_percent"] = share * 100.0;
    state.counters["paints_per_second"] = paints / (runSeconds * static_cast<double> (state.iterations()));
    state.counters["log_characters"] = rig.log().getValue().length();
}
BENCHMARK (consoleAtMessageRate)->Arg (0)->Arg (1000)->Iterations (1)->Unit (benchmark::kSecond);
} // namespace
