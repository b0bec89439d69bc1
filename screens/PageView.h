#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** What shows the what's-new page: one local HTML file, and nothing else.

    In the application it is WebKit in processes of its own, which take some
    360 MB, so the page's panel makes a view only while it is shown and
    deletes it once the page has been read. Tests put a recorder in its place
    with a Replacement. Message thread only.
*/
class PageView
{
public:
    virtual ~PageView() = default;

    /** The component that shows the page. */
    virtual juce::Component& getComponent() = 0;

    /** Shows the local file page, a file of the library folder; from then on
        the view shows that page and nothing else (WebKit: the document
        ConfinedPage makes of it, at addressOf its private copy). */
    virtual void show (const juce::File& page) = 0;

    /** The file:// address of a local file, every character of its path
        that is not plainly safe escaped (spaces, '#', '?', '%' and the like). */
    static juce::URL addressOf (const juce::File& page);

    /** Whether a view showing page may load the address requested: only that
        same file (a "#" fragment within it allowed) or "about:blank". Any
        other file, a query, a host, another scheme is refused. */
    static bool mayLoad (const juce::String& requested, const juce::File& page);

    /** A new view: what the Replacement in force makes, else WebKit's. */
    static std::unique_ptr<PageView> create();

    using Maker = std::function<std::unique_ptr<PageView>()>;

    /** Makes the views in WebKit's place while it lives (tests,
        benchmarks); replacements nest, the newest makes them. */
    class Replacement
    {
    public:
        explicit Replacement (Maker maker);
        ~Replacement();

    private:
        Maker maker;
        Replacement* previous;

        friend class PageView;
        JUCE_DECLARE_NON_COPYABLE (Replacement)
    };
};
