#include "ui/ThreeSlice.h"

namespace ThreeSlice
{
void draw (juce::Graphics& g, const juce::Image& image, int width, int height, int cap)
{
    if (!image.isValid())
        return;

    const int iw = image.getWidth();
    const int ih = image.getHeight();
    if (width > 2 * cap)
        g.drawImage (image, cap, 0, width - 2 * cap, height, cap, 0, iw - 2 * cap, ih);
    g.drawImage (image, 0, 0, cap, height, 0, 0, cap, ih);
    g.drawImage (image, width - cap, 0, cap, height, iw - cap, 0, cap, ih);
}
} // namespace ThreeSlice
