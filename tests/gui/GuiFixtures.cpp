/*
 * Builds and tears down what the GUI tests share: a home folder of the test's own, the
 * application-wide model with the shared look-and-feel, an engine on a freshly made test library,
 * and a small parameter manager. It also has helpers that refill lists, pump posted messages,
 * drive clicks and mouse gestures, and compare snapshots. GuiEngine makes its library first, then
 * its GuiModel, then the engine, and tears them down in reverse. Several helpers end with
 * deliverChanges so that a test checks state only after the posted change messages have been
 * handled.
 */
#include "GuiFixtures.h"

#include "params/Translation.h"
#include "platform/AppFolders.h"
#include "ui/AlertText.h"
#include "ui/VornLookAndFeel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <stdexcept>
#include <sys/stat.h>

namespace cornavox::test
{
// scratch is declared before path, so its folder exists when path is built, and HOME points at
// path before the body makes the folder.
UserHome::UserHome (const std::string& name)
    : path (scratch.folder().getFullPathName().toStdString() + "/" + name)
    , home ("HOME", path)
{
    // mkdir takes the raw bytes, so a name that is not UTF-8 stays as given; a folder that already
    // exists also makes it fail, so each name must be new in the scratch folder.
    if (::mkdir (path.c_str(), 0755) != 0 || !AppFolders::getLibraryFolder().createDirectory())
        throw std::runtime_error ("cannot make the home folder " + path + " or the library folder");
}

juce::File UserHome::file (const char* name) const
{
    return juce::File (juce::String::fromUTF8 (path.c_str())).getChildFile (name);
}

GuiModel::GuiModel (std::vector<ApplicationModel::Companion> companions)
{
    // Cleared before the model is built so it starts from a clean configuration, and cleared again
    // in the destructor so the next test does too.
    FreshModel::clearConfiguration();
    model = std::make_unique<ApplicationModel> (std::move (companions));
    VornLookAndFeel::acquire();
    juce::LookAndFeel::setDefaultLookAndFeel (VornLookAndFeel::getInstance());
}

GuiModel::~GuiModel()
{
    // The default is reset before the shared look-and-feel is released, so no default points at a
    // released instance.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    VornLookAndFeel::release();
    model.reset();
    FreshModel::clearConfiguration();
}

void GuiModel::setLanguage (const char* utf8Name)
{
    const auto name = juce::String::fromUTF8 (utf8Name);
    // An unknown name throws before anything changes.
    if (!Translation::getInstance()->getLanguages().contains (name))
        throw std::runtime_error (std::string ("no such language: ") + utf8Name);
    Translation::getInstance()->setLanguage (name);
    deliverChanges();
}

GuiEngine::GuiEngine (const std::function<void (const juce::File&)>& prepareLibrary)
{
    juce::String output;
    const int result = runOffline ({ "make-test-library", library.folder().getFullPathName() }, output);
    // A non-zero exit code throws with the tool's output.
    if (result != 0)
        throw std::runtime_error (("make-test-library failed: " + output).toStdString());
    // Runs after the library is made and before the model or engine reads it.
    if (prepareLibrary)
        prepareLibrary (library.folder());

    model = std::make_unique<GuiModel> (VornSource::applicationCompanions (library.folder()));
    engine = std::make_unique<VornSource> (library.folder());
    // A 256-sample block at 48 kHz, as a device would prepare it.
    engine->prepareToPlay (256, 48000.0);
    deliverChanges();
}

GuiEngine::~GuiEngine()
{
    // Released before being destroyed, and the engine goes before the model it depends on.
    engine->releaseResources();
    engine.reset();
    model.reset();
}

TestParameters::TestParameters()
{
    manager = VornParameterManager::createWith (
        [] (VornParameterManager& m)
        {
            m.add<VornBoolParameter> ("TEST_FLAG", "_save", "_general", false);
            m.add<VornDoubleParameter> ("TEST_LEVEL", "_volume", "_general", 0.0, 100.0, 1.0, 50.0, 0, 10.0, "");
            m.add<VornStringParameter> ("TEST_TEXT", "_midi", "_general", "abc");
            refill (m.add<VornStringEnumParameter> ("TEST_LIST", "_midi", "_general"),
                    { { 1, "B" }, { 2, "C" }, { 3, "_save" } });
            refill (m.add<VornStringEnumParameter> ("TEST_CHOICE", "_midi", "_general", false, true),
                    { { 1, "X" }, { 2, "Y" } });
        });
    // refill leaves each selection at -1, so both lists select item 1 here.
    list().selectId (1, true);
    choice().selectId (1, true);
    // Each one checked, though none is null: on the null path the framework's
    // array returns for an index out of range, GCC 12 sees the owner's atomic
    // store write into nothing and warns (-Wstringop-overflow, a known false
    // positive of that compiler).
    for (int i = 0; i < manager->getNumParameters(); ++i)
        if (auto* parameter = manager->getParameterAt (i))
            parameter->setOwner (&owner);
}

void refill (VornStringEnumParameter& list, const std::vector<std::pair<int, const char*>>& items)
{
    {
        // The Refill object spans the clearing and the adding; the version is bumped once, after
        // its scope has closed, however many items there are.
        VornEnumParameter::Refill whole (list);
        list.clearItems();
        for (auto& [id, label] : items)
            list.addItem (id, label);
    }
    list.bumpListVersion();
}

void refillNotes (VornNoteEnumParameter& list, const std::vector<std::pair<int, int>>& notesAndMarks)
{
    {
        VornEnumParameter::Refill whole (list);
        list.clearItems();
        // Ids run 1..n in the pairs' order: with three pairs, ++id gives 1, 2, 3.
        int id = 0;
        for (auto [note, mark] : notesAndMarks)
            list.addItem (++id, note, mark);
    }
    list.bumpListVersion();
    // Unlike refill, this also delivers the change messages.
    deliverChanges();
}

std::unique_ptr<VornParameterManager> noteKeyParameters (std::initializer_list<const char*> listKeys)
{
    return VornParameterManager::createWith (
        [&] (VornParameterManager& m)
        {
            m.add<VornNoteParameter> ("NEXT_NOTE", "_next_note", "_chanter", -1);
            m.add<VornNoteParameter> ("CURRENT_NOTE", "_current_note", "_chanter", -1);
            m.add<VornNoteParameter> ("FONDAMENTAL", "_fondamental", "_tone_grp", 70);
            for (auto* key : listKeys)
                m.add<VornNoteEnumParameter> (key, "_chanter_note", "_chanter");
        });
}

juce::Component& listRow (juce::ListBox& listBox, int row)
{
    // Only the row components the viewport holds at the moment are searched, so a row scrolled out
    // of view throws.
    if (auto* rows = listBox.getViewport()->getViewedComponent())
        for (auto* child : rows->getChildren())
            if (listBox.getRowNumberOfComponent (child) == row)
                return *child;
    throw std::runtime_error ("row " + std::to_string (row) + " is not on screen");
}

std::string testNameOf (const char* description)
{
    std::string name (description);
    for (auto& c : name)
        if (!std::isalnum (static_cast<unsigned char> (c)))
            c = '_';
    return name;
}

void deliverChanges()
{
    deliverPostedMessages();
}

void clickAndDeliver (juce::Button& button)
{
    button.triggerClick();
    deliverChanges();
}

bool showAsFocusedWindow (juce::Component& component)
{
    component.addToDesktop (0);
    component.setVisible (true);
    return pumpMessagesUntil (
        [&component]
        {
            auto* peer = component.getPeer();
            // Focus is asked for again at each pump until the peer has it and the process is in
            // the foreground.
            if (!peer->isFocused())
                peer->grabFocus();
            return peer->isFocused() && juce::Process::isForegroundProcess();
        });
}

bool dropDownShows (const juce::ComboBox& box)
{
    return pumpMessagesUntil (
        [&box]
        {
            auto* dropDown = juce::Component::getCurrentlyModalComponent();
            return box.isPopupActive() && dropDown != nullptr && dropDown->isShowing();
        });
}

juce::Image snapshotOf (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

int changedPixels (const juce::Image& before, const juce::Image& after)
{
    int count = 0;
    // Only the area both pictures cover is compared: 10x10 against 8x12 compares 8 columns by 10
    // rows.
    if (before.isValid() && after.isValid())
    {
        const juce::Image::BitmapData was (before, juce::Image::BitmapData::readOnly),
            is (after, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < juce::jmin (was.height, is.height); ++y)
            for (int x = 0; x < juce::jmin (was.width, is.width); ++x)
                count += is.getPixelColour (x, y) != was.getPixelColour (x, y);
    }
    return count;
}

Finger::Finger (juce::Component& c, juce::Point<int> pressInParent)
    : target (c)
    , pressPoint (pressInParent)
    , current (pressInParent)
{
}

juce::MouseEvent Finger::eventAt (juce::Point<int> inParent, int clicks, bool dragged) const
{
    // Taken at each event, so a target that moved since the press gets positions relative to where
    // it is now.
    const auto origin = target.getPosition();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), (inParent - origin).toFloat(),
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &target, &target, juce::Time::getCurrentTime(), (pressPoint - origin).toFloat(), pressTime,
                             clicks, dragged);
}

void Finger::press()
{
    current = pressPoint;
    // Kept as the press time of every later event until the next press.
    pressTime = juce::Time::getCurrentTime();
    target.mouseDown (eventAt (pressPoint, 1, false));
}

void Finger::dragBy (int dx, int dy)
{
    // The offset is from the press point, not from the last drag: dragBy (5, 0) then dragBy (8, 0)
    // ends 8 pixels right of the press.
    current = pressPoint + juce::Point<int> (dx, dy);
    target.mouseDrag (eventAt (current, 1, true));
}

void Finger::lift()
{
    // Marked as dragged only when the finger ended away from the press point.
    target.mouseUp (eventAt (current, 1, current != pressPoint));
}

void Finger::doubleClick()
{
    current = pressPoint;
    // pressTime is not renewed here, so these events carry the time of the last press().
    target.mouseDown (eventAt (pressPoint, 2, false));
    target.mouseDoubleClick (eventAt (pressPoint, 2, false));
    target.mouseUp (eventAt (pressPoint, 2, false));
}

juce::String textOfAlert (const juce::Component& alert)
{
    // Only direct children are searched, and the first AlertText found gives the text.
    for (auto* child : alert.getChildren())
        if (auto* text = dynamic_cast<const AlertText*> (child))
            return text->getText();
    return {};
}
} // namespace cornavox::test
