/*
 * Records the texts a component tree paints by painting each visible component onto one scratch
 * image through a renderer that notes every glyph. drawnTextsOf walks visibleComponentsOf in tree
 * order and gives each component its own Recorder. All the Recorders share one GlyphCharacters
 * cache and one output vector, so texts come out in paint order. A Recorder gathers consecutive
 * glyphs into one DrawnText until a clip change or one of its overridden fill or drawing calls
 * closes it. GlyphCharacters turns glyph numbers back into characters by shaping a fixed set of
 * characters once per typeface.
 */
#include "DrawnTexts.h"

#include <cmath>
#include <map>

namespace cornavox::test
{
namespace
{
/** The characters a typeface's glyphs stand for, among those the window's
    three languages write. */
class GlyphCharacters
{
public:
    // A typeface's table is built on its first glyph and cached by the typeface's address. A glyph
    // outside the table comes back as '?'.
    juce::juce_wchar of (const juce::Font& font, int glyph)
    {
        auto typeface = font.getTypefacePtr();
        auto found = tables.find (typeface.get());
        if (found == tables.end())
            found = tables.emplace (typeface.get(), Table { typeface, tableOf (font) }).first;
        auto character = found->second.characters.find (glyph);
        return character != found->second.characters.end() ? character->second : juce::juce_wchar ('?');
    }

private:
    struct Table
    {
        juce::Typeface::Ptr typeface; // kept alive while its address is a key
        std::map<int, juce::juce_wchar> characters;
    };

    // Each candidate is shaped on its own and kept only when it yields exactly one glyph. When two
    // characters share a glyph, emplace keeps the first added, so the lower code point of the
    // first loop wins.
    static std::map<int, juce::juce_wchar> tableOf (const juce::Font& font)
    {
        std::map<int, juce::juce_wchar> characters;
        auto add = [&] (juce::juce_wchar c)
        {
            juce::Array<int> glyphs;
            juce::Array<float> offsets;
            font.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
            if (glyphs.size() == 1)
                characters.emplace (glyphs[0], c);
        };
        // Covers 0x21–0x7e and 0xa1–0x17e, skipping space, DEL, the C1 controls and no-break
        // space.
        for (juce::juce_wchar c = 0x21; c < 0x17f; ++c)
            if (c < 0x7f || c > 0xa0)
                add (c);
        for (juce::juce_wchar c : { 0x2013, 0x2014, 0x2019, 0x201c, 0x201d, 0x2026 })
            add (c);
        return characters;
    }

    std::map<juce::Typeface*, Table> tables;
};

/** A software renderer that also notes every glyph it draws, where and in
    which font, fill and clip. Any other drawing call ends the current text. */
class Recorder final : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    Recorder (const juce::Image& canvas, juce::Component& painted, GlyphCharacters& characters,
              std::vector<DrawnText>& texts)
        : juce::LowLevelGraphicsSoftwareRenderer (canvas)
        , component (painted)
        , glyphCharacters (characters)
        , out (texts)
    {
    }

    // Pushes a text still open when the component's paint ends, so its last run is not lost.
    ~Recorder() override { endText(); }

    // Every override below closes the current text before delegating, so glyphs on either side of
    // a fill, opacity change or shape land in separate DrawnTexts.
    void setFill (const juce::FillType& fill) override
    {
        endText();
        LowLevelGraphicsSoftwareRenderer::setFill (fill);
    }
    void setOpacity (float opacity) override
    {
        endText();
        LowLevelGraphicsSoftwareRenderer::setOpacity (opacity);
    }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override
    {
        endText();
        LowLevelGraphicsSoftwareRenderer::fillRect (r, replace);
    }
    void fillRect (const juce::Rectangle<float>& r) override
    {
        endText();
        LowLevelGraphicsSoftwareRenderer::fillRect (r);
    }
    void fillRectList (const juce::RectangleList<float>& list) override
    {
        endText();
        LowLevelGraphicsSoftwareRenderer::fillRectList (list);
    }
    void fillPath (const juce::Path& path, const juce::AffineTransform& t) override
    {
        endText();
        LowLevelGraphicsSoftwareRenderer::fillPath (path, t);
    }
    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override
    {
        endText();
        LowLevelGraphicsSoftwareRenderer::drawImage (image, t);
    }
    void drawLine (const juce::Line<float>& line) override
    {
        endText();
        LowLevelGraphicsSoftwareRenderer::drawLine (line);
    }

    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        const auto& font = stack->font;
        const auto toRoot = stack->transform.getTransformWith (t);
        const auto clip = stack->clip != nullptr ? stack->clip->getClipBounds() : juce::Rectangle<int>();
        // The scale is the square root of the determinant, e.g. a uniform 2x transform has
        // determinant 4, scale 2, so a 14 px font records height 28.
        const float scale = std::sqrt (std::abs (toRoot.mat00 * toRoot.mat11 - toRoot.mat01 * toRoot.mat10));
        const float height = font.getHeight() * scale;

        // A new text starts after a close or when the clip differs from the open text's clip.
        if (!open || clip != current.clip)
            startText (clip);
        // The ellipsis that ends a cut text is drawn in the font as given,
        // wider than the narrowed letters before it.
        current.height = current.height > 0.0f ? juce::jmin (current.height, height) : height;
        current.horizontalScale = juce::jmin (current.horizontalScale, font.getHorizontalScale());

        juce::Path outline;
        font.getTypefacePtr()->getOutlineForGlyph (glyph, outline);
        // Outlines are in units of the font height, so scaling by height (times horizontal scale
        // on x) and then toRoot puts the ink in root pixels.
        const auto ink = outline.getBoundsTransformed (
            juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                .followedBy (toRoot));
        const auto origin = juce::Point<float>().transformedBy (toRoot);
        const auto along = juce::Point<float> (1.0f, 0.0f).transformedBy (toRoot) - origin;
        // The baseline's distance across the direction of writing.
        const float across = along.x * origin.y - along.y * origin.x;

        if (!ink.isEmpty())
        {
            // A space goes in when the gap along the writing exceeds a fifth of the height on the
            // same baseline within half a pixel; at height 20 the gap must pass 4 px. Inkless
            // glyphs still add their character but never a space.
            if (!current.ink.isEmpty() && inkAlong (ink).getX() - inkAlong (current.ink).getRight() > height * 0.2f
                && std::abs (across - lastAcross) < 0.5f)
                current.text << ' ';
            current.ink = current.ink.isEmpty() ? ink : current.ink.getUnion (ink);
        }
        current.text << juce::String::charToString (glyphCharacters.of (font, glyph));
        // Baselines are bucketed to half pixels; each distinct bucket counts as one line when the
        // text ends.
        baselines.addIfNotAlreadyThere (juce::roundToInt (across * 2.0f));
        lastAcross = across;
        // inkAlong reads this, so gaps are judged in the last glyph's direction.
        direction = along;

        LowLevelGraphicsSoftwareRenderer::drawGlyph (glyph, t);
    }

private:
    /** A box in the direction of writing: x along it, y across it. */
    juce::Rectangle<float> inkAlong (juce::Rectangle<float> box) const
    {
        // Mostly vertical writing turns the box a quarter turn so that x runs along the text.
        if (std::abs (direction.y) > std::abs (direction.x))
            return { -box.getBottom(), box.getX(), box.getHeight(), box.getWidth() };
        return box;
    }

    void startText (juce::Rectangle<int> clip)
    {
        endText();
        open = true;
        current = {};
        current.component = &component;
        current.clip = clip;
        const auto& fill = stack->fillType;
        current.colour = fill.isGradient() ? fill.gradient->getColour (0) : fill.colour;
        // E.g. opaque white under opacity 0.5 is recorded with alpha 0.5.
        current.colour = current.colour.withMultipliedAlpha (fill.getOpacity());
        baselines.clear();
        direction = { 1.0f, 0.0f };
    }

    void endText()
    {
        if (!open)
            return;
        open = false;
        current.lines = baselines.size();
        out.push_back (current);
    }

    juce::Component& component;
    GlyphCharacters& glyphCharacters;
    std::vector<DrawnText>& out;
    // True while current holds a text not yet pushed to out.
    bool open = false;
    DrawnText current;
    juce::Array<int> baselines;
    float lastAcross = 0.0f;
    juce::Point<float> direction { 1.0f, 0.0f };
};

// Depth first, parent before children, in child order. A hidden child's whole subtree is skipped,
// but root is added whatever its own visibility.
void addVisible (juce::Component& c, std::vector<juce::Component*>& out)
{
    out.push_back (&c);
    for (auto* child : c.getChildren())
        if (child->isVisible())
            addVisible (*child, out);
}
} // namespace

std::vector<juce::Component*> visibleComponentsOf (juce::Component& root)
{
    std::vector<juce::Component*> out;
    addVisible (root, out);
    return out;
}

std::vector<DrawnText> drawnTextsOf (juce::Component& root)
{
    std::vector<DrawnText> texts;
    GlyphCharacters characters;
    // At least 1x1 so a zero-sized root still gets an image. Every component draws onto this one
    // image and its pixels are never read.
    const juce::Image canvas (juce::Image::ARGB, juce::jmax (1, root.getWidth()), juce::jmax (1, root.getHeight()),
                              true);
    for (auto* c : visibleComponentsOf (root))
    {
        Recorder recorder (canvas, *c, characters, texts);
        juce::Graphics g (recorder);
        // The offset puts glyph positions in root coordinates. Children are not painted here; each
        // gets its own pass.
        g.setOrigin (root.getLocalPoint (c, juce::Point<int>()));
        g.reduceClipRegion (c->getLocalBounds());
        c->paint (g);
        c->paintOverChildren (g);
    }
    // A shadow is the same text in black just before the text itself.
    for (size_t i = 0; i + 1 < texts.size(); ++i)
        texts[i].shadow = texts[i].component == texts[i + 1].component && texts[i].text == texts[i + 1].text
            && (texts[i].colour.getARGB() & 0x00ffffff) == 0;
    // The shadow pass above masks off alpha, so a black copy of any opacity counts as a shadow.
    return texts;
}
} // namespace cornavox::test
