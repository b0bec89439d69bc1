/*
 * Builds the preferences screen from fixed-bound children held by ScreenChildren, plus a logo
 * drawn through a FixedBackground and a save-preset dialog, added hidden, that covers the whole
 * panel. Toggles and combo boxes are bound to parameters by key; the text buttons route through
 * buttonClicked to preset import and export, the library folder, the support mail, the social page
 * and the manual. Import and export both go through choosePresetFile, which starts the chooser at
 * the remembered path and stores the newly chosen one. An import hands the file to the save-preset
 * dialog, which decides whether to show itself.
 */
#include "screens/AboutPanel.h"

#include "engine/PresetLibrary.h"
#include "engine/VornSource.h"
#include "params/Translation.h"
#include "params/VornParameterManager.h"
#include "platform/AppFolders.h"
#include "platform/DocumentViewer.h"
#include "screens/SettingsWidgets.h"
#include "screens/VornSavePreset.h"
#include "ui/FileChoice.h"
#include "ui/LinkButton.h"
#include "ui/VornComboBox.h"
#include "ui/VornGroupComponent.h"
#include "ui/VornImageButton.h"
#include "ui/VornLabel.h"
#include "ui/VornLookAndFeel.h"
#include "ui/VornTextButton.h"

namespace
{
// Where the logo is fitted, in the panel's coordinates, to the right of both groups.
const juce::Rectangle<int> logoArea { 664, 25, 300, 300 };
// Parameter key shared by import and export, holding the last chosen path that the chooser starts
// from.
const char* const rememberedPath = "PRESET_LAST_IMPORT_EXPORT";

// One request for both directions: save picks the export titles and forces the .PST extension,
// while import leaves the extension empty and only filters on *.PST.
FileChoice::Request presetFileRequest (VornParameterManager& manager, bool save)
{
    FileChoice::Request request;
    request.titleLabel = save ? "_export_preset" : "_import_preset";
    request.instructionsLabel
        = save ? "_please_enter_the_file_name_you_want_to_export_to" : "_please_select_the_file_you_want_to_import";
    request.filePatterns = "*.PST";
    request.description = "Vn Preset files";
    // Starts where the last import or export left off, as rememberedStart derives it from the
    // stored path.
    request.start = FileChoice::rememberedStart (manager.getStringValue (rememberedPath));
    request.save = save;
    request.extension = save ? ".PST" : juce::String();
    return request;
}
} // namespace

AboutPanel::AboutPanel (VornParameterManager& parameters, VornSource& source, const MakerLinks& makerLinks)
    : manager (parameters)
    , engine (source)
    , links (makerLinks)
{
    using namespace SettingsWidgets;
    using ScreenWidgets::comboBox;
    using ScreenWidgets::label;
    auto& m = manager;

    // Bounds are in the panel's coordinates; children.layOut places them again on every resize.
    children.add (group(), { 8, 8, 352, 200 });
    children.add (button (m, "touchScreenButton", "TOUCH SCREEN MODE", "TOUCH_SCREEN", ScreenColours::green, this),
                  { 24, 156, 272, 38 });
    // The background-play button and its lamp share the touch-screen row's place and are hidden at
    // the end of the constructor, so only the touch-screen pair shows.
    auto& backgroundButton = children.add (
        button (m, "backgroundPlayButton", "BACKGROUND PLAY", "BACKGROUND_ALLOWED", ScreenColours::green, this),
        { 24, 156, 272, 42 });
    auto& backgroundLamp = children.add (
        ScreenWidgets::imageButton (m, "backgroundPlayLed", "BACKGROUND_ALLOWED", ScreenWidgets::lamp(), this),
        { 312, 160, 32, 32 });
    // The web-site address serves as both the link's text and its target.
    webSiteLink = &children.add (std::make_unique<LinkButton> (links.webSite, links.webSite), { 344, 440, 279, 24 });
    webSiteLink->setColour (juce::HyperlinkButton::textColourId, juce::Colour (0xccffffff));
    children.add (comboBox (m, "new vorn combo box", "LANGUAGE"), { 168, 72, 168, 32 });
    children.add (comboBox (m, "new vorn combo box", "NOTATION"), { 168, 112, 168, 32 });
    children.add (label (m, "vornLabel_Title", "_language", "LANGUAGE", rowLabel()), { 24, 72, 144, 32 });
    children.add (label (m, "vornLabel2_Title", "_notation", "NOTATION", rowLabel()), { 24, 112, 144, 32 });
    children.add (group(), { 8, 216, 608, 112 });
    // Import, export and open-folder sit side by side in the instruments group; import and export
    // take the default colour, the folder button amber.
    importButton = &children.add (button (m, "importPresetButton", "_import_preset", {}, std::nullopt, this),
                                  { 199, 272, 182, 42 });
    exportButton = &children.add (button (m, "exportPresetButton", "_export_preset", {}, std::nullopt, this),
                                  { 382, 272, 182, 42 });
    openFolderButton = &children.add (
        button (m, "openPresetFolderButton", "_open_folder", {}, ScreenColours::amber, this), { 16, 273, 182, 42 });
    children.add (label (m, "preferenceTitle", "_preferences", {}, titleLabel (36.0f)), { 24, 24, 280, 36 });
    children.add (label (m, "presetTitle", "_instruments", {}, titleLabel (36.0f)), { 24, 232, 536, 36 });
    children.add (ScreenWidgets::imageButton (m, "touchScreenLed", "TOUCH_SCREEN", ScreenWidgets::lamp(), this),
                  { 312, 160, 32, 32 });
    contactButton
        = &children.add (button (m, "caf_contactButton", "_support", {}, std::nullopt, this), { 168, 371, 150, 45 });
    socialButton
        = &children.add (button (m, "caf_socialButton", "SOCIAL", {}, std::nullopt, this), { 352, 371, 150, 45 });
    manualButton
        = &children.add (button (m, "caf_manualButton", "_user_manual", {}, std::nullopt, this), { 536, 371, 150, 45 });
    // The cards keep a narrow column beside their icon: "USER MANUAL" is
    // narrowed as far as the framework allows by default rather than made
    // much smaller.
    for (auto* card : { contactButton, socialButton, manualButton })
        card->setMinimumHorizontalScale (juce::Font::getDefaultMinimumHorizontalScaleFactor());
    // The support and social cards stay disabled while their address is empty.
    contactButton->setEnabled (links.supportMail.isNotEmpty());
    socialButton->setEnabled (links.socialPage.isNotEmpty());

    // The square logo fitted into its place, resampled once per scale.
    logo.setImage (VornLookAndFeel::getEmbeddedImage ("LOGO_1024X1024_png"), logoArea);

    // Created with an empty name and false and added hidden; importPreset gives it the file and
    // prepare decides whether it shows.
    savePreset = std::make_unique<VornSavePreset> (juce::String(), false, manager, engine);
    addChildComponent (*savePreset);
    setSize (width, height);

    // Made for the layout, never shown: nothing asks for them again.
    backgroundLamp.setVisible (false);
    backgroundButton.setVisible (false);
}

AboutPanel::~AboutPanel()
{
    // Detached before the unique pointer member frees it, after the destructor body.
    removeChildComponent (savePreset.get());
}

void AboutPanel::buttonClicked (juce::Button* button)
{
    // Compared against the stored pointers; clicks from the toggles and lamps match none and fall
    // through.
    if (button == importButton)
        importPreset();
    else if (button == exportButton)
        exportPreset();
    else if (button == openFolderButton)
        DocumentViewer::openFolder (juce::File (engine.getLibraryPath()));
    else if (button == contactButton)
        DocumentViewer::openLink (links.supportMailLink());
    else if (button == socialButton)
        DocumentViewer::openLink (links.socialPage);
    else if (button == manualButton)
        openManual();
    // The toggles write their own parameters.
}

std::optional<juce::File> AboutPanel::choosePresetFile (bool save)
{
    // A dismissed chooser leaves the stored path as it was; only a chosen file replaces it.
    auto chosen = FileChoice::choose (*this, presetFileRequest (manager, save));
    if (chosen.has_value())
        manager.setStringValue (rememberedPath, chosen->getFullPathName());
    return chosen;
}

void AboutPanel::importPreset()
{
    if (auto chosen = choosePresetFile (false))
    {
        // The full path is set as text before prepare reads it.
        savePreset->setImportFile (chosen->getFullPathName());
        // Shows itself only when the file holds exactly one preset; the
        // library says why it does not.
        savePreset->prepare();
    }
}

void AboutPanel::exportPreset()
{
    // The chooser appends the extension before its overwrite question; a
    // chosen name without it is still written with it.
    if (auto chosen = choosePresetFile (true))
        engine.getPresetLibrary().exportCurrentPreset (
            chosen->hasFileExtension ("PST") ? *chosen : juce::File (chosen->getFullPathName() + ".PST"));
}

void AboutPanel::openManual()
{
    // The manual's path is rooted in the application's library folder.
    const auto manual
        = Translation::getInstance() != nullptr ? Translation::getInstance()->getUserManualPath() : juce::String();
    // Without a Translation instance or a manual path nothing opens; the library folder is passed
    // as the folder the manual must lie in.
    if (manual.isNotEmpty())
        DocumentViewer::openDocumentInside (juce::File (manual), AppFolders::getLibraryFolder());
}

void AboutPanel::paint (juce::Graphics& g)
{
    // Only the logo is painted; the children draw over it.
    logo.draw (g);
}

void AboutPanel::resized()
{
    // The save-preset dialog gets the whole panel after the layout, so when shown it covers every
    // child.
    children.layOut();
    savePreset->setBounds (0, 0, width, height);
}
