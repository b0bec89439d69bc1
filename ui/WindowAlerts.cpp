#include "ui/WindowAlerts.h"

#include "params/Translation.h"
#include "ui/AlertText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace
{
/** Where an alert's name is cut. */
juce::String cutSign()
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
}

/** The widest of lead, then head cut in its middle, then tail, that fits
    widest pixels in font: of head its start (a third of what is kept of it)
    and its end, an ellipsis between; nothing when not even the ellipsis fits
    between lead and tail. The whole of lead, head and tail must be too wide. */
std::optional<juce::String> cutToFit (const juce::String& lead, const juce::String& head, const juce::String& tail,
                                      const juce::Font& font, float widest)
{
    const auto gap = cutSign();
    auto cut = [&] (int kept)
    {
        const int start = kept / 3;
        return lead + head.substring (0, start) + gap + head.substring (head.length() - (kept - start)) + tail;
    };
    if (font.getStringWidthFloat (cut (0)) > widest)
        return std::nullopt;
    int fits = 0, tooMany = head.length();
    while (tooMany - fits > 1)
    {
        const int tried = (fits + tooMany) / 2;
        (font.getStringWidthFloat (cut (tried)) <= widest ? fits : tooMany) = tried;
    }
    return cut (fits);
}

/** text cut to at most widest pixels in font, an ellipsis where it is cut.
    A path keeps its file's name (after its last '/') whole wherever the line
    has room for it, the folders before it cut in their middle; a name too
    wide even alone follows "…/", cut in its middle, its end (the extension)
    kept. Any other text is cut in its middle, its start and its end kept. */
juce::String shortened (const juce::String& text, const juce::Font& font, float widest)
{
    if (font.getStringWidthFloat (text) <= widest)
        return text;
    const int slash = text.lastIndexOfChar ('/');
    if (slash >= 0 && slash < text.length() - 1)
    {
        const auto name = text.substring (slash + 1);
        if (auto folders = cutToFit ({}, text.substring (0, slash), "/" + name, font, widest))
            return *folders;
        if (auto cutName = cutToFit (cutSign() + "/", name, {}, font, widest))
            return *cutName;
    }
    return cutToFit ({}, text, {}, font, widest).value_or (cutSign());
}

/** The screen an alert opens on: the main one, where the window opens. */
juce::Rectangle<int> screen()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->userArea : juce::Rectangle<int> (0, 0, 1024, 640);
}

/** An alert window of the program's look for title and text, written in
    the interface's language, the text laid out within the screen (AlertText)
    and held by body, which must outlive the window. */
std::unique_ptr<juce::AlertWindow> makeAlert (juce::MessageBoxIconType icon, const Message& title, const Message& text,
                                              const juce::StringArray& buttons, std::unique_ptr<AlertText>& body)
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto font = look.getAlertWindowMessageFont();
    const auto area = screen();
    const int width = AlertText::widthFor (area.getWidth());
    // A name as wide as the text but for a few signs written onto it (": ").
    const auto widest = static_cast<float> (width) - font.getHeight() * 2.0f;
    std::unique_ptr<juce::AlertWindow> window (look.createAlertWindow (
        WindowAlerts::written (title, font, widest), {}, buttons[0], buttons[1], {}, icon, buttons.size(), nullptr));
    body = std::make_unique<AlertText> (WindowAlerts::written (text, font, widest), font,
                                        window->findColour (juce::AlertWindow::textColourId), width,
                                        AlertText::heightFor (area.getHeight()));
    window->addCustomComponent (body.get());
    return window;
}

/** What a warning's window runs once closed; it holds the window's text,
    which goes after the window (the callbacks of a modal component are
    deleted after it). */
struct Closed final : juce::ModalComponentManager::Callback
{
    void modalStateFinished (int) override
    {
        if (whenClosed)
            whenClosed();
    }

    std::unique_ptr<AlertText> text;
    std::function<void()> whenClosed;
};

/** Opens the warning's window from the message loop, in the interface's
    language as it is then (a warning of the start is raised before the
    configuration says which); whenClosed (if any) runs once it is closed. */
void openWarning (const Message& title, const Message& text, std::function<void()> whenClosed = {})
{
    juce::MessageManager::callAsync (
        [title, text, whenClosed]
        {
            auto closed = std::make_unique<Closed>();
            closed->whenClosed = whenClosed;
            auto window = makeAlert (juce::MessageBoxIconType::WarningIcon, title, text,
                                     { Translation::translate ("_ok") }, closed->text);
            window.release()->enterModalState (true, closed.release(), true);
        });
}
} // namespace

WindowAlerts::WindowAlerts()
{
    Alerts::setPresenter (this);
}

WindowAlerts::~WindowAlerts()
{
    Alerts::setPresenter (nullptr);
}

juce::String WindowAlerts::written (const Message& message, const juce::Font& font, float widest)
{
    return message.in (MessageTable::interfaceLanguage(),
                       [&] (const juce::String& name) { return shortened (name, font, widest); });
}

void WindowAlerts::showWarning (const Message& title, const Message& text)
{
    if (keeping && juce::MessageManager::getInstance()->isThisTheMessageThread())
        kept.push_back ({ title, text });
    else
        openWarning (title, text);
}

void WindowAlerts::keepBack()
{
    keeping = true;
}

bool WindowAlerts::showKept (std::function<void()> whenClosed)
{
    keeping = false;
    if (kept.empty())
        return false;

    auto stillOpen = std::make_shared<size_t> (kept.size());
    for (auto& warning : std::exchange (kept, {}))
        openWarning (warning.title, warning.text,
                     [stillOpen, whenClosed]
                     {
                         if (--*stillOpen == 0 && whenClosed)
                             whenClosed();
                     });
    return true;
}

bool WindowAlerts::askOkCancel (const Message& title, const Message& text, const Message& okButton,
                                const Message& cancelButton)
{
    const auto language = MessageTable::interfaceLanguage();
    std::unique_ptr<AlertText> body; // goes after the window
    auto window
        = makeAlert (juce::MessageBoxIconType::QuestionIcon, title, text,
                     { okButton.isEmpty() ? Translation::translate ("_ok") : okButton.in (language),
                       cancelButton.isEmpty() ? Translation::translate ("_cancel") : cancelButton.in (language) },
                     body);
    return window->runModalLoop() != 0;
}
