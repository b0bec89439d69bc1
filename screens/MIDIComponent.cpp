/*
 * Builds the MIDI mapping tab's 21 children and carries out its four commands. Every widget except
 * the table is made by ScreenWidgets and bound to a parameter key where it has one. The two clear
 * buttons call the MIDI mapper directly. The export and import buttons run a file chooser built by
 * listRequest and hand the chosen file to the engine's preset library. The chosen path is written
 * back to a string parameter, so the next chooser opens there.
 */
#include "screens/MIDIComponent.h"

#include "engine/PresetLibrary.h"
#include "engine/VornSource.h"
#include "midi/MidiMapper.h"
#include "params/VornParameterManager.h"
#include "ui/FileChoice.h"
#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornMIDIParameterTab.h"
#include "ui/VornSlider.h"
#include "ui/VornTextButton.h"

namespace
{
// String parameter holding the path last exported to or imported from; both choosers start from
// it.
constexpr const char* rememberedKey = "MIDI_LAST_IMPORT_EXPORT";
constexpr int fadeInMilliseconds = 400;
} // namespace

MIDIComponent::MIDIComponent (VornParameterManager& m, VornSource& source)
    : manager (m)
    , engine (source)
    , mapper (source.getMidiMapper())
{
    using namespace ScreenWidgets;
    const auto left = juce::Justification::centredLeft;
    // A copy of the shared lamp pictures with its down overlay replaced, used by the inversion
    // lamp.
    auto lamp = ScreenWidgets::lamp();
    lamp.downOverlay = juce::Colour (0x00008000);
    // Returns the added widget so that the pointers buttonClicked and getTable need can be kept;
    // the order of these calls is the numbering getChild uses.
    auto add = [this](auto widget, juce::Rectangle<int> bounds) -> auto&
    {
        return children.add (std::move (widget), bounds);
    };

    // Child 1: the program-change box, which sits below the mapping box.
    add (group ("new group", "_PC", ScreenColours::box), { 8, 372, 608, 64 });
    add (group ("new group", {}, ScreenColours::box), { 8, 8, 1016, 359 });
    add (knob (m, "vornSlider2_B", "MIDI_CONTROL_VALUE", juce::Slider::RotaryHorizontalDrag, juce::Colour (0xffff0000),
               this),
         { 437, 315, 42, 42 });
    add (label (m, "vornLabel10_Title", "_channel", {}, title (20, left)), { 24, 24, 216, 32 });
    add (comboBox (m, "new vorn combo box", "MIDI_CONTROL_CHANNEL"), { 192, 24, 96, 32 });
    add (textButton (m, "learnButton", "_midi_control_learn", "MIDI_CONTROL_LEARN", ScreenColours::green, this),
         { 24, 318, 84, 36 });
    add (imageButton (m, "new button", "MIDI_CONTROL_INVERSED", lamp, this), { 752, 320, 32, 32 });
    clearButton = &add (textButton (m, "clearButton", "_clear", {}, ScreenColours::green, this), { 113, 318, 84, 36 });
    // Child 9, the parameter table, kept for getTable.
    table = &add (std::make_unique<VornMIDIParameterTab> (m), { 16, 72, 1000, 232 });
    table->setName ("parameterTab");
    add (comboBox (m, "new vorn combo box", "MIDI_CONTROL_CC_NOTE"), { 323, 320, 96, 32 });
    add (label (m, "vornLabel14_Title", "_midi_control_cc_note", "MIDI_CONTROL_CC_NOTE", title (20, left)),
         { 239, 324, 86, 24 });
    add (label (m, "vornLabel15_lcd", "_midi_control_value", "MIDI_CONTROL_VALUE", display (20)), { 489, 324, 86, 24 });
    add (textButton (m, "learnPCButton", "_preset_learn", "PRESET_PC_LEARN", juce::Colour (0xff0fb02b), this),
         { 24, 386, 84, 36 });
    // Has no key, so it acts only through buttonClicked.
    clearProgramButton
        = &add (textButton (m, "clearPCButton", "_clear_pc", {}, std::nullopt, this), { 113, 386, 84, 36 });
    add (label (m, "vornLabel_lcd", "_preset_pc_value", "PRESET_PC_VALUE", display (20)), { 247, 393, 57, 24 });
    add (label (m, "vornLabel11_Title", "PC", {}, title (20, left)), { 202, 393, 52, 24 });
    exportButton
        = &add (textButton (m, "exportPCListButton", "_export_pc_list", {}, std::nullopt, this), { 333, 386, 132, 36 });
    importButton
        = &add (textButton (m, "importPCListButton", "_import_pc_list", {}, std::nullopt, this), { 470, 386, 132, 36 });
    add (textButton (m, "learnButton", "_midi_control_inversed", "MIDI_CONTROL_INVERSED", ScreenColours::green, this),
         { 635, 318, 116, 36 });
    add (label (m, "vornLabel14_Title", "_volume", "MIDI_CONTROL_SWITCH_TYPE", title (20, left)), { 816, 324, 64, 24 });
    // Child 21, the last one, matching numChildren.
    add (comboBox (m, "new vorn combo box", "MIDI_CONTROL_SWITCH_TYPE"), { 872, 320, 136, 32 });

    setSize (1024, 450);
}

MIDIComponent::~MIDIComponent() = default;

FileChoice::Request MIDIComponent::listRequest (bool save) const
{
    FileChoice::Request request;
    request.titleLabel = save ? "_pc_list_export" : "_pc_list_import";
    request.instructionsLabel
        = save ? "_please_enter_the_file_name_you_want_to_export_to" : "_please_select_the_file_you_want_to_import";
    request.filePatterns = "*.CSV";
    request.description = save ? "Vn PC list files" : "PC list export";
    // Opens at the remembered path, as resolved by FileChoice::rememberedStart.
    request.start = FileChoice::rememberedStart (manager.getStringValue (rememberedKey));
    request.save = save;
    // Only export asks for ".CSV" to be added; import relies on the "*.CSV" pattern.
    request.extension = save ? ".CSV" : "";
    request.fadeInMilliseconds = fadeInMilliseconds;
    return request;
}

void MIDIComponent::exportProgramChangeList()
{
    const auto chosen = FileChoice::choose (*this, listRequest (true));
    // Cancelling returns before anything is remembered or written.
    if (!chosen.has_value())
        return;

    // The path is remembered as chosen, before any extension is added.
    manager.setStringValue (rememberedKey, chosen->getFullPathName());
    // The test ignores case: "list.csv" is kept as it is, while "list" is written as "list.CSV".
    const bool hasExtension = chosen->getFileExtension().equalsIgnoreCase (".CSV");
    engine.getPresetLibrary().exportProgramChangeList (hasExtension ? *chosen
                                                                    : juce::File (chosen->getFullPathName() + ".CSV"));
}

void MIDIComponent::importProgramChangeList()
{
    // Whatever file is chosen is imported; there is no extension check here.
    if (const auto chosen = FileChoice::choose (*this, listRequest (false)))
    {
        manager.setStringValue (rememberedKey, chosen->getFullPathName());
        engine.getPresetLibrary().importProgramChangeList (*chosen);
    }
}

// Each command is chosen by comparing the clicked button with the stored pointers; any other
// button falls through unchanged.
void MIDIComponent::buttonClicked (juce::Button* button)
{
    // The learn buttons, the inversion button and its lamp only toggle their
    // own parameters; the mapper acts on the new values.
    if (button == clearButton)
        mapper.clearSelectedControlAssignment();
    else if (button == clearProgramButton)
        mapper.removeCurrentPresetProgram();
    else if (button == exportButton)
        exportProgramChangeList();
    else if (button == importButton)
        importProgramChangeList();
}

void MIDIComponent::resized()
{
    // Puts each child back at the bounds it was added with.
    children.layOut();
}
