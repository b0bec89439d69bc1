/*
 * Builds one image that shows every catalogue picture for a person to inspect. make turns each
 * picture into a cell with its display scale and a flag for an enlarged copy. layOut places the
 * cells in wrapping rows across the fixed sheet width and returns the height they use, and
 * drawCell paints each picture over a checkerboard with a two-line caption. Below the pictures
 * come five lines of sample text, one per font style. The cells point into the pictures passed to
 * make, so they are used only within that call.
 */
#include "ContactSheet.h"

#include "resources/ui/art/ArtKit.h"

namespace
{
constexpr int margin = 16;
constexpr int captionHeight = 34;
constexpr int largest = 640; // pictures wider or taller than this are shown reduced
constexpr int magnified = 140; // pictures no larger than this are also shown at three times

const juce::Colour sheetColour (0xff2b2b2b), captionColour (0xffe6e1da);

// A picture's place on the sheet: its entry and image, the factor it is drawn at, and whether a
// three-times copy is drawn to its right.
struct Cell
{
    const ArtCatalogue::Entry* entry;
    const juce::Image* image;
    float scale;
    bool zoomed;

    int pictureWidth() const { return juce::roundToInt (image->getWidth() * scale); }
    int pictureHeight() const { return juce::roundToInt (image->getHeight() * scale); }
    // The cell is at least 280 pixels wide so the caption has room, even under a tiny picture; a
    // zoomed 100 x 40 picture takes 100 + 16 + 300 = 416.
    int width() const
    {
        const auto pictures = pictureWidth() + (zoomed ? margin + image->getWidth() * 3 : 0);
        return juce::jmax (pictures, 280);
    }
    // The taller of the picture and its enlarged copy, plus the caption band below both; for the
    // 100 x 40 example that is 120 + 34 = 154.
    int height() const { return juce::jmax (pictureHeight(), zoomed ? image->getHeight() * 3 : 0) + captionHeight; }
};

void checkerboard (juce::Graphics& g, juce::Rectangle<int> area)
{
    constexpr int square = 8;
    for (int y = area.getY(); y < area.getBottom(); y += square)
        for (int x = area.getX(); x < area.getRight(); x += square)
        {
            // Squares alternate by their position from the area's own corner, so each area starts
            // with a light square wherever it lies; the last row and column are cut to the area.
            const bool light = (((x - area.getX()) / square) + ((y - area.getY()) / square)) % 2 == 0;
            g.setColour (light ? juce::Colour (0xff9c9c9c) : juce::Colour (0xff6e6e6e));
            g.fillRect (juce::Rectangle<int> (x, y, square, square).getIntersection (area));
        }
}

void drawPicture (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    checkerboard (g, area);
    // Smooth resampling for the picture at its own or reduced size.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, area.toFloat());
}

void drawCell (juce::Graphics& g, const Cell& cell, juce::Point<int> at)
{
    g.setOpacity (1.0f);
    drawPicture (g, *cell.image, { at.x, at.y, cell.pictureWidth(), cell.pictureHeight() });
    if (cell.zoomed)
    {
        // Low-quality resampling for the enlarged copy keeps each source pixel a crisp block; the
        // saved state puts the quality back when this block ends.
        juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        const juce::Rectangle<int> zoom (at.x + cell.pictureWidth() + margin, at.y, cell.image->getWidth() * 3,
                                         cell.image->getHeight() * 3);
        checkerboard (g, zoom);
        g.drawImage (*cell.image, zoom.toFloat());
    }

    const auto& entry = *cell.entry;
    auto size = juce::String (entry.width) + " x " + juce::String (entry.height);
    // Reduced pictures say so with their factor to two places, as "1280 x 320 (shown at 0.50)";
    // the size shown is the catalogue's, not the image's.
    if (cell.scale < 1.0f)
        size << " (shown at " << juce::String (cell.scale, 2) << ")";
    const auto captionTop = at.y + cell.height() - captionHeight + 2;
    g.setColour (captionColour);
    g.setFont (art::font (2, 15.0f));
    g.drawText (entry.resourceName(), at.x, captionTop, cell.width(), 16, juce::Justification::topLeft);
    g.setColour (captionColour.withAlpha (0.6f));
    g.drawText (size, at.x, captionTop + 15, cell.width(), 16, juce::Justification::topLeft);
}

/** Places cells left to right, wrapping to a new row; returns their top-left
    corners and the height they take. */
int layOut (const std::vector<Cell>& cells, std::vector<juce::Point<int>>& places)
{
    int x = margin, y = margin, rowHeight = 0;
    for (const auto& cell : cells)
    {
        // A cell wraps only when it is not the first of its row, so a cell wider than the sheet
        // still gets a row to itself instead of leaving an empty row before it.
        if (x > margin && x + cell.width() > ContactSheet::sheetWidth - margin)
        {
            x = margin;
            // The next row starts below the tallest cell of the row just ended.
            y += rowHeight + margin;
            rowHeight = 0;
        }
        places.push_back ({ x, y });
        x += cell.width() + margin;
        rowHeight = juce::jmax (rowHeight, cell.height());
    }
    // Includes the last row and a margin under it.
    return y + rowHeight + margin;
}
} // namespace

juce::Image ContactSheet::make (const std::vector<std::pair<ArtCatalogue::Entry, juce::Image>>& pictures)
{
    std::vector<Cell> cells;
    for (const auto& [entry, image] : pictures)
    {
        // Only the longest side sets the factor: a 1280 x 320 picture is drawn at 640/1280 = 0.5,
        // and any picture at most 140 on its longest side is also shown magnified.
        const auto longest = juce::jmax (image.getWidth(), image.getHeight());
        const auto scale = longest > largest ? static_cast<float> (largest) / static_cast<float> (longest) : 1.0f;
        cells.push_back ({ &entry, &image, scale, longest <= magnified });
    }

    std::vector<juce::Point<int>> places;
    const auto picturesHeight = layOut (cells, places);
    constexpr int fontLine = 44;
    // Room below the cells for the five sample lines, each 44 high, and a closing margin.
    const auto sheetHeight = picturesHeight + 5 * fontLine + margin;

    juce::Image sheet (juce::Image::RGB, sheetWidth, sheetHeight, true);
    juce::Graphics g (sheet);
    g.fillAll (sheetColour);
    for (size_t i = 0; i < cells.size(); ++i)
        drawCell (g, cells[i], places[i]);

    static const char* const typefaces[]
        = { "Voltaire", "Cuprum", "VT323", "Roboto Slab Bold", "display sans (stand-in)" };
    // Each of the styles 1 to 5 gets one line, its label taken from typefaces at style - 1,
    // stacked fontLine apart under the pictures.
    for (int style = 1; style <= 5; ++style)
    {
        g.setColour (captionColour);
        g.setFont (art::font (style, 30.0f));
        g.drawText ("Style " + juce::String (style) + " (" + typefaces[style - 1]
                        + "): Highland bagpipe, drones A 440 Hz, Preset 12, 0123456789",
                    margin, picturesHeight + (style - 1) * fontLine, sheetWidth - 2 * margin, fontLine,
                    juce::Justification::centredLeft);
    }
    return sheet;
}
