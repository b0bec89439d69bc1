#include "ui/ClosedWindowRepaint.h"

namespace
{
/** Lives as long as its window; deletes itself with it. */
class Watcher final : private juce::ComponentListener
{
public:
    explicit Watcher (juce::Component& window) { window.addComponentListener (this); }

private:
    void componentBeingDeleted (juce::Component& window) override
    {
        // The window's native window is destroyed after this call: repaint
        // once it is gone, or the repaint would be drawn beneath it.
        const auto area = window.getScreenBounds();
        window.removeComponentListener (this);
        juce::MessageManager::callAsync ([area] { repaintDesktopWindows (area); });
        delete this;
    }

    static void repaintDesktopWindows (juce::Rectangle<int> screenArea)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i))
                window->repaint (window->getLocalArea (nullptr, screenArea));
    }
};
} // namespace

void ClosedWindowRepaint::watch (juce::Component& window)
{
    new Watcher (window);
}
