/*
 * Builds the sensor calibration page and paints its live graph. The constructor adds every child
 * through ScreenChildren at fixed bounds and keeps pointers to the buttons and knobs that paint
 * and buttonClicked read. A CALIBRATE click starts a timer, and each tick repaints the graph area.
 * paint then draws the threshold lines from the two knobs and the level and second histories as
 * one-pixel curves, with the spacing between values set by the SLOW DISPLAY switch. The save and
 * load buttons go through a file chooser that opens at the sensor control's library folder.
 */
#include "screens/KorvelControlPanel.h"

#include "engine/VornSource.h"
#include "midi/KorvelControl.h"
#include "params/VornParameterManager.h"
#include "screens/FingeringControlPanel.h"
#include "screens/ScreenWidgets.h"
#include "ui/FileChoice.h"
#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

namespace
{
// Graph colours used by paint: the background fill, the three threshold lines and the two curves.
const juce::Colour graphBackground (0xfff0ffff), onLine (0xff008000), offLine (0xffff0000), marginLine (0xffffa500),
    levelCurve (0xff0000ff), secondCurve (0xff000000);
} // namespace

KorvelControlPanel::KorvelControlPanel (VornParameterManager& manager, VornSource& engine)
    : korvel (engine.getKorvelControl())
{
    using Panel = FingeringControlPanel;
    // Each helper adds one widget with its bounds through children; button, label and knob return
    // the new widget so that its pointer can be kept or adjusted.
    auto group
        = [this] (const char* title, juce::Rectangle<int> bounds) { children.add (Panel::makeGroup (title), bounds); };
    // Buttons are handed the panel, as the knobs are, and buttonClicked tells them apart by the
    // pointers kept below.
    auto button = [&] (const char* name, const char* text, const char* key, juce::Colour onColour,
                       juce::Rectangle<int> bounds) -> VornTextButton&
    { return children.add (Panel::makeButton (manager, name, text, key, onColour, this), bounds); };
    auto label = [&] (const char* text, const char* key, juce::Rectangle<int> bounds) -> VornLabel&
    { return children.add (Panel::makeLabel (manager, text, key, false), bounds); };
    // The glissando captions are longer than their labels are wide: two
    // lines, squeezed a little, rather than cut short.
    auto twoLines = [] (VornLabel& l)
    {
        l.setBorderSize ({ 0, 2, 0, 2 });
        l.setMinimumHorizontalScale (0.6f);
    };
    // The knobs take the range of their parameters when they bind; the
    // threshold knobs show their line's colour in the thumb too.
    auto knob = [&] (const char* name, const char* key, juce::Colour fill, bool colourThumb,
                     juce::Rectangle<int> bounds) -> VornSlider&
    {
        auto& k = children.add (
            ScreenWidgets::knob (manager, name, key, juce::Slider::RotaryHorizontalDrag, fill, this), bounds);
        if (colourThumb)
            k.setColour (juce::Slider::thumbColourId, fill);
        return k;
    };

    // Top group: sensor choice, calibration switch, thresholds and file buttons; the graph is
    // painted to the right of the knobs, from x 456.
    group ("_calibrate", { 8, 8, 960, 240 });
    // Kept because paint reads its toggle to decide whether to draw the graph, and buttonClicked
    // starts or stops the timer on its clicks.
    calibrateButton
        = &button ("calibrateButton", "CALIBRATE", "SENSOR_CALIBRATION_ON", ScreenColours::red, { 272, 32, 112, 40 });
    label ("_sensor_on_threshold", "SENSOR_ON_THRESHOLD", { 200, 104, 160, 32 });
    label ("_sensor_off_threshold", "SENSOR_OFF_THRESHOLD", { 200, 152, 160, 32 });
    label ("_sensor_selection", "SENSOR_SELECTION", { 24, 32, 150, 40 });
    children.add (ScreenWidgets::comboBox (manager, "new vorn combo box", "SENSOR_SELECTION"), { 112, 32, 136, 40 });
    // The file buttons have no key, so they act only through buttonClicked.
    saveButton = &button ("saveButton", "_save", "", ScreenColours::red, { 24, 96, 112, 40 });
    loadButton = &button ("loadButton", "_load", "", ScreenColours::red, { 24, 144, 112, 40 });
    uploadButton = &button ("dumpButton", "_upload", "", ScreenColours::red, { 24, 192, 110, 40 });
    // paint reads both knob values as the rows of the threshold lines.
    onThresholdSlider
        = &knob ("onThresholdSlider", "SENSOR_ON_THRESHOLD", ScreenColours::green, true, { 384, 96, 48, 48 });
    offThresholdSlider
        = &knob ("offThresholdSlider", "SENSOR_OFF_THRESHOLD", ScreenColours::red, true, { 384, 144, 48, 48 });
    // Its toggle sets the curves' horizontal step in paint.
    slowButton
        = &button ("slowButton", "SLOW DISPLAY", "SENSOR_CALIBRATION_SLOW", ScreenColours::red, { 200, 192, 112, 40 });
    group ("_chanter_visualisation", { 8, 256, 960, 136 });
    // Creation order sets the sensors' stacking order; each sits at the place
    // FingeringControlPanel gives its hole.
    for (int hole : { 1, 6, 2, 7, 3, 4, 5, 8 })
        children.add (Panel::makeSensorButton (hole, manager, this),
                      Panel::holePlaces[(size_t)hole - 1].sensorBounds());
    // Three buttons share this name, and findChild returns this one because it was created first.
    button ("followMappingButton", "Active", "SENSOR_FOLLOW", ScreenColours::red, { 880, 304, 80, 40 });
    for (int hole = 1; hole <= Panel::numHoles; ++hole)
        children.add (Panel::makeSensorPitchSlider (hole, manager, this),
                      Panel::holePlaces[(size_t)hole - 1].pitchSliderBounds());
    button ("followMappingButton", "ON / OFF", "MIDI_GLISSANDO", ScreenColours::green, { 320, 264, 112, 40 });
    knob ("glissandoThresholdSlider", "SENSOR_GLISSANDO_THRESHOLD", ScreenColours::red, false, { 248, 288, 40, 40 });
    twoLines (label ("_sensor_glissando_threshold", "SENSOR_GLISSANDO_THRESHOLD", { 152, 288, 96, 40 }));
    knob ("glissandoThresholdSlider", "GLISSANDO_RATE", ScreenColours::red, false, { 248, 328, 40, 40 });
    twoLines (label ("_glissando_rate", "GLISSANDO_RATE", { 176, 328, 64, 40 }));
    button ("followMappingButton", "Follow chanter", "SENSOR_RAW_MODE", ScreenColours::red, { 24, 312, 136, 40 });

    // The chanter, drawn once per scale, behind the sensors.
    background.setDrawing (
        { 17, 272, 951, 113 },
        [] (juce::Graphics& g) {
            // Drawn in the local coordinates of the rectangle given above, so its origin is that
            // rectangle's top-left corner.
            Panel::drawChanter (g, VornLookAndFeel::getEmbeddedImage ("CHANTER_814X94_png"), { 0, 0, 951, 113 });
        });
    setSize (panelWidth, panelHeight);
}

KorvelControlPanel::~KorvelControlPanel()
{
    // Stops the repaint timer if calibration left it running.
    stopTimer();
}

juce::Component* KorvelControlPanel::findChild (const juce::String& componentName) const
{
    return FingeringControlPanel::findNamedChild (children, componentName);
}

void KorvelControlPanel::resized()
{
    // Puts each child back at the bounds it was added with.
    children.layOut();
}

//==============================================================================
void KorvelControlPanel::paintCurve (juce::Graphics& g, const std::vector<int>& values, float step,
                                     juce::Colour colour) const
{
    // An empty history draws nothing, and values.front() below needs at least one value.
    if (values.empty())
        return;

    // The 1-pixel line through the points, one pixel column at a time: the
    // steps are at most a pixel, so a column holds the rows from where the
    // line enters it to every point it holds. Up to 5000 points fall into a
    // few hundred columns; what lies past the panel's edge is never seen.
    g.setColour (colour);
    // The first column starts at the first point's row.
    int x = graphX, y = rowOf (values.front());
    int top = y, bottom = y;
    for (size_t i = 1; i < values.size(); ++i)
    {
        // Column of value i: with step 0.5, i = 3 lands at 456 + 1.5 = 457.5, cut to 457, so two
        // values share each column; with step 0.1, ten values share one.
        const int px = static_cast<int> (graphX + static_cast<float> (i) * step);
        const int py = rowOf (values[i]);
        // On entering a new column, the finished one is filled from its highest row to its lowest.
        // The new column then starts at the previous point's row, so a jump between columns is
        // drawn as a joined vertical.
        if (px != x)
        {
            g.fillRect (x, top, 1, bottom - top + 1);
            // Columns from the panel's right edge on are never seen, so the rest of the history is
            // skipped.
            if (px >= getWidth())
                return;
            top = bottom = y;
            x = px;
        }
        // Smaller rows are higher on screen: top tracks the highest point in the column and bottom
        // the lowest.
        top = juce::jmin (top, py);
        bottom = juce::jmax (bottom, py);
        y = py;
    }
    // Fills the last column once every value has been used.
    g.fillRect (x, top, 1, bottom - top + 1);
}

void KorvelControlPanel::paint (juce::Graphics& g)
{
    g.setColour (graphBackground);
    // Filled on every paint, so the graph area is cleared between timer repaints and stays empty
    // when calibration is off.
    g.fillRect (graphArea());
    background.draw (g);
    // With calibration off, only the empty graph and the chanter picture show.
    if (!calibrateButton->getToggleState())
        return;

    const bool slow = slowButton->getToggleState();
    // Pixels per history value: 0.5 fits 1000 values in the 500-pixel graph, and 0.1 fits 5000.
    const float step = slow ? 0.1f : 0.5f;
    const int on = static_cast<int> (onThresholdSlider->getValue());
    const int off = static_cast<int> (offThresholdSlider->getValue());
    const float left = static_cast<float> (graphX), right = static_cast<float> (graphX + graphWidth);
    // The margin line is 60 below the switch-off value: with off at 300 it is drawn at value 240,
    // row 234 - 48.75 = 185.25, cut to 185.
    const std::pair<int, juce::Colour> lines[] = { { on, onLine }, { off, offLine }, { off - 60, marginLine } };
    for (const auto& [value, colour] : lines)
    {
        g.setColour (colour);
        g.drawHorizontalLine (rowOf (value), left, right);
    }

    // Copies: the audio thread goes on adding values while the curves are drawn.
    const auto levels = korvel.getLevelHistory();
    // At normal speed, fewer than five values draw nothing (4 / 5 = 0); in slow mode only an empty
    // history stops here.
    if (static_cast<int> (levels.size()) / (slow ? 1 : 5) == 0)
        return;
    paintCurve (g, levels, step, levelCurve);
    // The second curve is drawn over the level curve.
    paintCurve (g, korvel.getSecondHistory(), step, secondCurve);
}

void KorvelControlPanel::timerCallback()
{
    // Only the graph rectangle is repainted, so the timer does not redraw the knobs and sensors
    // outside it.
    repaint (graphArea());
}

//==============================================================================
juce::File KorvelControlPanel::chooseFile (bool save)
{
    FileChoice::Request request;
    request.titleLabel = save ? "_Korvel_configuration_save" : "_Korvel_configuration_load";
    request.instructionsLabel
        = save ? "_please_enter_the_file_name_you_want_to_save_to" : "_please_enter_the_file_name_you_want_to_load";
    request.filePatterns = "*.KRP";
    request.description = "KORVEL Configuration file";
    request.start = korvel.getLibraryFolder();
    request.save = save;
    // Only saving asks for the extension to be added; loading relies on the "*.KRP" pattern.
    request.extension = save ? ".KRP" : juce::String();
    const auto chosen = FileChoice::choose (*this, request);
    // A cancelled chooser gives a default File, which the callers test for.
    return chosen.has_value() ? *chosen : juce::File();
}

void KorvelControlPanel::buttonClicked (juce::Button* button)
{
    if (button == calibrateButton)
    {
        // The click has asked for the other state; the toggle still shows the one before.
        if (calibrateButton->getToggleState())
            stopTimer();
        else
            startTimer (timerMilliseconds);
    }
    else if (button == saveButton)
    {
        // A cancelled chooser returns the default File, so nothing is saved.
        auto file = chooseFile (true);
        if (file != juce::File())
        {
            // A name without the KRP extension gets ".KRP" appended in the same folder: "pipes"
            // becomes "pipes.KRP".
            if (!file.hasFileExtension ("KRP"))
                file = file.getSiblingFile (file.getFileName() + ".KRP");
            korvel.saveCalibrationFile (file);
        }
    }
    else if (button == loadButton)
    {
        // Only a calibration file: anything else chosen is left alone.
        if (const auto file = chooseFile (false); file.hasFileExtension ("KRP"))
            korvel.loadCalibrationFile (file);
    }
    else if (button == uploadButton)
        korvel.sendCalibration();
}
