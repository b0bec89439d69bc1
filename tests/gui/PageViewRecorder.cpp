/*
 * Test page views: plain components that count their making and deletion in a recorder and add
 * each page shown to its list. A file-scope replacement makes views with no recorder, which record
 * nothing; each recorder holds a replacement whose views report to it.
 */
#include "PageViewRecorder.h"

namespace cornavox::test
{
namespace
{
class RecordingView final : public juce::Component, public PageView
{
public:
    explicit RecordingView (PageViewRecorder* r)
        : recorder (r)
    {
        if (recorder != nullptr)
        {
            ++recorder->made;
            ++recorder->alive;
        }
    }

    ~RecordingView() override
    {
        if (recorder != nullptr)
            --recorder->alive;
    }

    juce::Component& getComponent() override { return *this; }
    void show (const juce::File& page) override
    {
        if (recorder != nullptr)
            recorder->shown.add (page);
    }

private:
    PageViewRecorder* recorder;
};

/** No interface test starts WebKit by accident. */
PageView::Replacement inertViews ([] { return std::make_unique<RecordingView> (nullptr); });
} // namespace

// Views made here keep this pointer, so they must be deleted before the recorder whose counters
// they decrement.
PageViewRecorder::PageViewRecorder()
    : replacement ([this] { return std::make_unique<RecordingView> (this); })
{
}

PageViewRecorder::~PageViewRecorder() = default;
} // namespace cornavox::test
