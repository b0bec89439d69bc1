#pragma once

#include "screens/ScreenWidgets.h"
#include "ui/FixedBackground.h"
#include "ui/MakerLinks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class LinkButton;
class VornImageButton;
class VornParameterManager;
class VornSavePreset;
class VornSource;
class VornTextButton;

/** Screen 7, the preferences: touch-screen mode, language and note naming;
    the import of a preset file, the export of the current preset and the
    library folder; the support mail, the social page, the user manual of the
    current language and the web site; the logo on the right.

    The preferences are application-wide parameters bound by key. Import and
    export share the remembered path PRESET_LAST_IMPORT_EXPORT, which holds
    the path the user chose; an export is written with ".PST" appended when
    the chosen name lacks it, and the chooser asks about that file before
    overwriting. A one-preset import opens the save-preset dialog over the
    screen, where the user names and files it.

    Folder, manual and links are handed to DocumentViewer (xdg-open with an
    argument list, nothing executed): the manual only when it is a regular
    file, not executable, inside the library folder; the mail and social
    buttons and the web-site link are disabled while their address is empty.
    What the system cannot open is not reported. The background-play switch
    is made but never shown. 1024 x 490. Message thread only.
*/
class AboutPanel : public juce::Component, public juce::Button::Listener
{
public:
    static constexpr int width = 1024, height = 490;

    AboutPanel (VornParameterManager& manager, VornSource& engine,
                const MakerLinks& links = MakerLinks::fromResource());
    ~AboutPanel() override;

    VornTextButton& getImportButton() const noexcept { return *importButton; }
    VornTextButton& getExportButton() const noexcept { return *exportButton; }
    VornTextButton& getOpenFolderButton() const noexcept { return *openFolderButton; }
    VornTextButton& getContactButton() const noexcept { return *contactButton; }
    VornTextButton& getSocialButton() const noexcept { return *socialButton; }
    VornTextButton& getManualButton() const noexcept { return *manualButton; }
    LinkButton& getWebSiteLink() const noexcept { return *webSiteLink; }
    VornSavePreset& getSavePreset() const noexcept { return *savePreset; }

    /** The 19 children of the layout, back to front. */
    int getNumLaidOutChildren() const noexcept { return children.size(); }
    juce::Component& getLaidOutChild (int index) const { return children[index]; }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    /** Asks for a preset file; the path chosen is remembered. */
    std::optional<juce::File> choosePresetFile (bool save);
    void importPreset();
    void exportPreset();
    void openManual();

    VornParameterManager& manager;
    VornSource& engine;
    const MakerLinks links;
    ScreenChildren children { *this };
    VornTextButton *importButton = nullptr, *exportButton = nullptr, *openFolderButton = nullptr;
    VornTextButton *contactButton = nullptr, *socialButton = nullptr, *manualButton = nullptr;
    LinkButton* webSiteLink = nullptr;
    FixedBackground logo;
    std::unique_ptr<VornSavePreset> savePreset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutPanel)
};
