/*
 * Derives a dialog panel's shading from one accent colour and measures one line of text for
 * layout. Each RGB channel is moved toward white by lighten or toward black by darken. The
 * accent's own alpha is replaced by the fixed alpha passed in.
 */
#include "editor/dialog/DialogStyle.h"

#include <cmath>

namespace QelDialog
{
namespace
{
constexpr float lightK = 0.8064516f; // 1 / 1.24
constexpr float fillK = 0.862069f;   // 1 / 1.16

// Lighten shrinks a channel's gap to 255 by k, and darken scales the channel itself. With lightK,
// a channel of 100 becomes 255 − 155 × 0.806 ≈ 130, and 200 darkens to 161, truncated rather than
// rounded.
juce::uint8 lighten (juce::uint8 c, float k) { return (juce::uint8) (int) (255.0f - (255.0f - (float) c) * k); }
juce::uint8 darken (juce::uint8 c, float k)  { return (juce::uint8) (int) ((float) c * k); }

juce::Colour lightened (juce::Colour c, float k, juce::uint8 alpha)
{
    return juce::Colour (lighten (c.getRed(), k), lighten (c.getGreen(), k), lighten (c.getBlue(), k), alpha);
}

juce::Colour darkened (juce::Colour c, float k, juce::uint8 alpha)
{
    return juce::Colour (darken (c.getRed(), k), darken (c.getGreen(), k), darken (c.getBlue(), k), alpha);
}
} // namespace

int measureTextWidth (const juce::String& text, const juce::FontOptions& font)
{
    juce::GlyphArrangement glyphs;
    // The huge maximum width keeps the line from being curtailed, so all of the text is measured;
    // ceil then turns a width of 52.3 into 53.
    glyphs.addCurtailedLineOfText (juce::Font (font), text, 0.0f, 0.0f, 1.0e10f, false);
    const auto width = glyphs.getBoundingBox (0, -1, false).getWidth();
    return (int) std::ceil (width);
}

PanelStyle dialogPanelStyle (juce::Colour accent)
{
    PanelStyle style;
    style.primaryShadow = { juce::Colour (0x4c000000), 36, 5.0f, 10.0f };
    style.secondaryShadow = { lightened (accent, lightK, 0x24), 24, 2.0f, 2.0f };
    style.fillTop = lightened (accent, fillK, 0xe6);
    style.fillBottom = darkened (accent, lightK, 0xd6);
    style.rimColour = juce::Colour (0x2effffff);
    style.sheenColour = juce::Colour (0x08ffffff);
    style.shadeColour = juce::Colour (0x2e000000);
    style.cornerRadius = 18.0f;
    style.rimWidth = 1.0f;
    return style;
}
} // namespace QelDialog
