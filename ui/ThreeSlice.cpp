/*
 * Draws an image stretched to a widget's width with fixed end caps, and caches each sliced result
 * as a finished picture. Cache::draw looks for a picture made for the same image, size, cap and
 * physical scale and moves it to the front. Otherwise it renders a new one through FixedBackground
 * and evicts from the back until the kept pixel count is within budget.
 */
#include "ui/ThreeSlice.h"

#include "ui/FixedBackground.h"

namespace ThreeSlice
{
void draw (juce::Graphics& g, const juce::Image& image, int width, int height, int cap)
{
    if (!image.isValid())
        return;

    const int iw = image.getWidth();
    const int ih = image.getHeight();
    // The middle is drawn only when the widget is wider than both caps. Otherwise the two caps
    // alone cover it, overlapping when the widget is narrower than both.
    if (width > 2 * cap)
        g.drawImage (image, cap, 0, width - 2 * cap, height, cap, 0, iw - 2 * cap, ih);
    g.drawImage (image, 0, 0, cap, height, 0, 0, cap, ih);
    g.drawImage (image, width - cap, 0, cap, height, iw - cap, 0, cap, ih);
}

void Cache::draw (juce::Graphics& g, const juce::Image& image, int width, int height, int cap)
{
    if (!image.isValid() || width <= 0 || height <= 0)
        return;

    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    auto found = std::find_if (kept.begin(), kept.end(),
                               [&] (const Entry& e) {
                                   return e.source == image && e.width == width && e.height == height && e.cap == cap
                                       && e.scale == scale;
                               });
    if (found != kept.end())
        kept.splice (kept.begin(), kept, found);
    else
    {
        ++compositions;
        auto made = FixedBackground::make (
            width, height, scale, [&] (juce::Graphics& drawn) { ThreeSlice::draw (drawn, image, width, height, cap); });
        keptPixels += (juce::int64)made.getWidth() * made.getHeight();
        kept.push_front ({ image, width, height, cap, scale, std::move (made) });
        // The newest entry is never evicted, so a single picture larger than the budget is still
        // kept.
        while (keptPixels > pixelBudget && kept.size() > 1)
        {
            keptPixels -= (juce::int64)kept.back().made.getWidth() * kept.back().made.getHeight();
            kept.pop_back();
        }
    }
    FixedBackground::copy (g, kept.front().made, scale, {});
}
} // namespace ThreeSlice
