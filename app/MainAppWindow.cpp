/*
 * Builds and lays out the program's main window. The constructor wraps the frame in a plain holder
 * component that the window owns as its content, while the window keeps its own unique_ptr to the
 * frame. Each resize passes the window's outer size to placeFrame, which scales the fixed-size
 * frame evenly and centres it. The close button hands the quit to the running application, and the
 * first paint prints start-up timings once.
 */
#include "app/MainAppWindow.h"

#include "app/ProcessClock.h"
#include "engine/VornSource.h"
#include "screens/VnMainFrame.h"

#include <cmath>
#include <cstdio>

MainAppWindow::MainAppWindow (VornSource& engine)
    : juce::DocumentWindow ("Cornavox - Tollstead", juce::Colour (0xff000000), juce::DocumentWindow::allButtons, true)
{
    setBackgroundColour (juce::Colour (0xff232323));

    frame = std::make_unique<VnMainFrame> (engine, engine.getParameters());
    auto holder = std::make_unique<juce::Component>();
    frame->setVisible (true);
    holder->addChildComponent (*frame);
    setContentOwned (holder.release(), false);

    centreWithSize (frameWidth, windowHeight);
    setVisible (true);
}

MainAppWindow::~MainAppWindow()
{
    // The holder goes first, so the frame is no longer its child when the unique_ptr deletes it
    // next.
    clearContentComponent();
    frame.reset();
}

void MainAppWindow::placeFrame (juce::Component& frame, int outerWidth, int outerHeight)
{
    const float a = static_cast<float> (static_cast<double> (static_cast<float> (outerWidth)) * (1.0 / frameWidth));
    const float b = static_cast<float> (static_cast<double> (static_cast<float> (outerHeight)) / windowHeight);
    const float s = std::min (a, b);

    // A window of no width or height would divide by a zero scale.
    if (!(s > 0.0f))
        return;

    if (std::abs (static_cast<double> (s) - 1.0) > 0.001)
    {
        frame.setTransform (juce::AffineTransform::scale (s));
        // Positions are in the frame's own units, since the transform scales them too. For
        // example, a 2048 x 1400 window gives s = min (2, 2.1875) = 2, so x = (1024 - 1024) / 2 =
        // 0 and y = (700 - 640) / 2 = 30.
        frame.setTopLeftPosition (static_cast<int> ((static_cast<float> (outerWidth) / s - frameWidth) * 0.5f),
                                  static_cast<int> ((static_cast<float> (outerHeight) / s - windowHeight) * 0.5f));
    }
    else
    {
        frame.setTransform ({});
        frame.setTopLeftPosition (0, 0);
    }
}

void MainAppWindow::resized()
{
    juce::DocumentWindow::resized();
    if (frame != nullptr)
        placeFrame (*frame, getWidth(), getHeight());
}

void MainAppWindow::closeButtonPressed()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void MainAppWindow::paintOverChildren (juce::Graphics& g)
{
    juce::DocumentWindow::paintOverChildren (g);
    // std::exchange returns false only on the first call, so the line prints once.
    if (!std::exchange (painted, true))
    {
        std::printf ("First frame painted %d ms after the start (%d ms of CPU)\n",
                     ProcessClock::millisecondsSinceStart(), ProcessClock::cpuMilliseconds());
        std::fflush (stdout);
    }
}
