#pragma once

#include "engine/VornSource.h"
#include "params/ApplicationModel.h"
#include "params/VornBoolParameter.h"
#include "params/VornDoubleParameter.h"
#include "params/VornNoteEnumParameter.h"
#include "params/VornNoteParameter.h"
#include "params/VornParameterManager.h"
#include "params/VornStringEnumParameter.h"
#include "params/VornStringParameter.h"
#include "support/ParameterProbes.h"
#include "support/TestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cornavox::test
{
/** A user's home folder (HOME) of the test's own, named with the given
    bytes (which need not be UTF-8), in a scratch folder of program files of
    its own (CORNAVOX_HOME) whose library folder stands, as a file chooser
    finds them, without XDG_CONFIG_HOME. */
struct UserHome
{
    explicit UserHome (const std::string& name = "home");

    /** A folder or file inside a home named in text. */
    juce::File file (const char* name) const;

    TemporaryHome programFiles;
    ScratchFolder scratch;
    std::string path; ///< the home folder's bytes
    EnvironmentValue home;
    /** Unset: the user's folders are named in ~/.config/user-dirs.dirs, if anywhere. */
    EnvironmentValue configHome { "XDG_CONFIG_HOME", std::nullopt };
};

/** The application-wide model as the application brings it up (Translation,
    the shared manager with the application-wide parameters, NotationManager,
    the companions, the configuration), over a clean configuration, then the
    shared VornLookAndFeel made the default look-and-feel. Torn down in
    reverse. */
struct GuiModel
{
    explicit GuiModel (std::vector<ApplicationModel::Companion> companions = {});
    ~GuiModel();

    /** Makes a language current ("english", "français", "español") and
        delivers the change messages, as a choice in LANGUAGE does. */
    static void setLanguage (const char* utf8Name);

    std::unique_ptr<ApplicationModel> model;
};

/** GuiModel with the engine on the library of cornavox-offline
    make-test-library, prepared as a device would prepare it. No device runs. */
struct GuiEngine
{
    /** prepareLibrary may change the test library before the engine reads it. */
    explicit GuiEngine (const std::function<void (const juce::File& library)>& prepareLibrary = {});
    ~GuiEngine();

    VornParameterManager& parameters() const { return engine->getParameters(); }
    template <typename ParameterType> ParameterType& get (const char* key) const
    {
        return parameters().requireParameter<ParameterType> (key);
    }

    ScratchFolder library;
    std::unique_ptr<GuiModel> model;
    std::unique_ptr<VornSource> engine;
};

/** A small manager of parameters for widget tests, each with a counting owner:
    TEST_FLAG (bool, caption "_save", off), TEST_LEVEL (0..100 in steps of 1,
    caption "_volume", 50, fine-drag factor 10), TEST_TEXT (string, caption
    "_midi", "abc"), TEST_LIST (a list that is not compact, caption "_midi":
    "B" 1, "C" 2, "_save" 3, 1 selected), TEST_CHOICE (a compact list:
    "X" 1, "Y" 2, 1 selected). Needs the application-wide model. */
struct TestParameters
{
    TestParameters();

    VornBoolParameter& flag() const { return manager->requireParameter<VornBoolParameter> ("TEST_FLAG"); }
    VornDoubleParameter& level() const { return manager->requireParameter<VornDoubleParameter> ("TEST_LEVEL"); }
    VornStringParameter& text() const { return manager->requireParameter<VornStringParameter> ("TEST_TEXT"); }
    VornStringEnumParameter& list() const { return manager->requireParameter<VornStringEnumParameter> ("TEST_LIST"); }
    VornStringEnumParameter& choice() const
    {
        return manager->requireParameter<VornStringEnumParameter> ("TEST_CHOICE");
    }

    std::unique_ptr<VornParameterManager> manager;
    OwnerProbe owner;
};

/** Replaces a list's items by items (id, label) and bumps its version once,
    as the engine refills a list. The selection is left at -1. */
void refill (VornStringEnumParameter& list, const std::vector<std::pair<int, const char*>>& items);

/** Replaces a note list's items by (note, mark) pairs with ids 1..n and bumps
    its version once, then delivers the change messages. */
void refillNotes (VornNoteEnumParameter& list, const std::vector<std::pair<int, int>>& notesAndMarks);

/** A manager of what note keys use: NEXT_NOTE and CURRENT_NOTE (-1),
    FONDAMENTAL (70), and empty note lists of the keys given. Needs the
    application-wide model. */
std::unique_ptr<VornParameterManager> noteKeyParameters (std::initializer_list<const char*> listKeys);

/** The component that shows row of a list box (also a row below the
    items); throws when the row is not on screen. */
juce::Component& listRow (juce::ListBox& listBox, int row);

/** A test name made of a case's description: letters and digits, the rest '_'. */
std::string testNameOf (const char* description);

/** Delivers the change messages posted so far (deliverPostedMessages). */
void deliverChanges();

/** Clicks button as the pointer would, then delivers what the click posted. */
void clickAndDeliver (juce::Button& button);

/** Puts the component on the desktop as a window that has the keyboard
    focus, as the application's window has, and waits until the display says
    so; false when it never does. A drop-down closes itself at its timer's
    first look when no window of the process has the focus. */
bool showAsFocusedWindow (juce::Component& component);

/** Waits until the box's drop-down is open and its window shows, which is a
    moment after the click's messages are handled; false when it never does. */
bool dropDownShows (const juce::ComboBox& box);

/** The component drawn offscreen at scale 1, as it would be on screen. */
juce::Image snapshotOf (juce::Component& component);

/** Pixels that differ between two pictures of the same place (over the
    area both cover); 0 when either is invalid. */
int changedPixels (const juce::Image& before, const juce::Image& after);

/** The text an alert window of ours shows (its AlertText), or empty. */
juce::String textOfAlert (const juce::Component& alert);

/** One finger on a component. Positions are in the parent's coordinates and
    are handed to the component in its own coordinates as they are at each
    event, as the framework does, so a component that moves under the finger
    (a knob growing on a press) sees the true distances. */
class Finger
{
public:
    Finger (juce::Component& target, juce::Point<int> pressInParent);

    void press();
    /** Moves to the press point + (dx, dy) with the button held. */
    void dragBy (int dx, int dy);
    void lift();
    /** The second press of a double-click, the double-click and the release. */
    void doubleClick();

private:
    juce::MouseEvent eventAt (juce::Point<int> inParent, int clicks, bool dragged) const;

    juce::Component& target;
    juce::Point<int> pressPoint, current;
    juce::Time pressTime;
};
} // namespace cornavox::test
