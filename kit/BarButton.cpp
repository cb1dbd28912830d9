/*
 * Draws a text button and runs its hover light, a value from 0 to 1 that HoverFade moves towards a
 * target while the button's own timer steps it. Mouse enter and press fade the light towards 1.
 * Mouse exit fades it towards 0 unless the "menuHoverLock" property is set, which also pins every
 * target at 1. paintButton reads hoverValue to blend the fill colour or to set the alpha of the
 * outline ring. A right press goes to onRightClick, and the matching release is swallowed. Each
 * style setter stores its flag and repaints.
 */
#include "kit/BarButton.h"

#include "kit/HoverFade.h"
#include "kit/Palette.h"

#include <cmath>

namespace
{
constexpr int hoverTimerMs = 33;
constexpr float hoverFadeMs = 150.0f;
constexpr float lightBrightness = 0.65f;

const auto darkFill = Palette::charcoal;
const auto accent = Palette::accent;
const auto lightAccent = Palette::lightAccent;
const auto grey = Palette::slate;
const auto darkGrey = Palette::graphite;
const auto nearBlack = Palette::ink;
const auto cream = Palette::cream;
const juce::Colour white { 0xffffffff };
const juce::Colour black { 0xff000000 };

// Perceived brightness, weighted for the eye's sensitivity to each primary.
bool isLight (juce::Colour c)
{
    const auto r = c.getFloatRed();
    const auto g = c.getFloatGreen();
    const auto b = c.getFloatBlue();
    // Example: white gives sqrt(0.241 + 0.691 + 0.068) = 1.0, which counts as light; pure blue
    // gives sqrt(0.068) ≈ 0.26, which counts as dark; pure green gives about 0.83, which counts as
    // light.
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b) > lightBrightness;
}

// Clamps first, so a fade value outside 0..1 still maps to a valid byte. Example: 0.5 gives
// roundToInt(127.5) = 128.
juce::uint8 alphaByte (float alpha)
{
    if (alpha <= 0.0f)
        return 0;

    if (alpha >= 1.0f)
        return 255;

    return (juce::uint8) juce::roundToInt (alpha * 255.0f);
}
} // namespace

BarButton::BarButton (const juce::String& buttonText, const juce::Font& f)
    : juce::Button (buttonText), font (f)
{
}

BarButton::~BarButton()
{
    stopTimer();
}

void BarButton::setRoundedCorners (bool topLeft, bool topRight, bool bottomRight, bool bottomLeft)
{
    roundTopLeft = topLeft;
    roundTopRight = topRight;
    roundBottomRight = bottomRight;
    roundBottomLeft = bottomLeft;
    repaint();
}

void BarButton::setCornerRadius (float radius)                      { cornerRadius = radius; repaint(); }
void BarButton::useFilledStyle()                                    { filled = true; repaint(); }
void BarButton::useAccentHover()                                    { accentHover = true; repaint(); }
void BarButton::setAutoContrast (bool shouldFollowFill)             { autoContrast = shouldFollowFill; repaint(); }
void BarButton::disableHoverOutline()                               { hoverOutline = false; repaint(); }
void BarButton::setLightText (bool shouldBeLight)                   { lightText = shouldBeLight; repaint(); }
void BarButton::setHoverFill (bool shouldFollowHover)               { hoverFill = shouldFollowHover; repaint(); }
void BarButton::setJustification (juce::Justification newJustification) { justification = newJustification.getFlags(); repaint(); }
void BarButton::setTextInset (int inset)                            { textInset = inset; repaint(); }

void BarButton::setCustomColours (juce::Colour fill, juce::Colour textColour)
{
    customFill = fill;
    customText = textColour;
    useCustomColours = true;
    repaint();
}

void BarButton::setSelected (bool shouldBeSelected)
{
    // Skips the repaint when the selection is unchanged.
    if (selected == shouldBeSelected)
        return;

    selected = shouldBeSelected;
    repaint();
}

void BarButton::animateHover (float target)
{
    // While the lock property is set, a request to fade out still fades in, so the light stays on.
    if (isMenuHoverLocked())
        target = 1.0f;

    HoverFade::start (*this, target, juce::Time::getMillisecondCounter());
    // A 33 ms timer takes about five steps to cover the 150 ms fade.
    startTimer (hoverTimerMs);
}

void BarButton::resetHover()
{
    // Jumps straight to unlit with no fade, and cancels any fade in progress.
    stopTimer();
    hoverAnimating = false;
    hoverValue = hoverFrom = hoverTo = 0.0f;
    repaint();
}

void BarButton::advanceHover (juce::uint32 nowMs)
{
    HoverFade::advance (*this, nowMs, hoverFadeMs, HoverFade::Curve::linear);

    // The timer runs only while HoverFade reports a fade in progress. The repaint below still
    // shows the final step.
    if (! hoverAnimating)
        stopTimer();

    repaint();
}

void BarButton::timerCallback()
{
    // A hidden button keeps its light where it is; the next enter or exit starts a new fade.
    if (! isShowing())
    {
        // Clearing hoverAnimating makes the next animateHover start fresh from the current
        // hoverValue.
        stopTimer();
        hoverAnimating = false;
        return;
    }

    advanceHover (juce::Time::getMillisecondCounter());
}

void BarButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    animateHover (1.0f);
}

void BarButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    if (! isMenuHoverLocked())
        animateHover (0.0f);
}

void BarButton::mouseDown (const juce::MouseEvent& e)
{
    animateHover (1.0f);

    // A right press never reaches juce::Button, so the button never goes down and never clicks.
    // The flag drops the release that follows.
    if (e.mods.isRightButtonDown())
    {
        swallowNextMouseUp = true;

        if (onRightClick)
            onRightClick (e);

        return;
    }

    // A left press clears any flag left from a right press whose release never arrived.
    swallowNextMouseUp = false;
    juce::Button::mouseDown (e);
}

void BarButton::mouseUp (const juce::MouseEvent& e)
{
    if (swallowNextMouseUp)
    {
        swallowNextMouseUp = false;
        return;
    }

    juce::Button::mouseUp (e);
}

bool BarButton::keyPressed (const juce::KeyPress&)
{
    // Keys go on to the parents' key listeners; Return never clicks a focused button.
    return false;
}

void BarButton::drawTextKeepingEnding (juce::Graphics& g, juce::Rectangle<float> area) const
{
    const auto shownText = getButtonText();
    // Text equal to the ending itself has no head to shorten, so it is drawn the ordinary way.
    const auto keepsEnding = keptTextEnding.isNotEmpty() && shownText.endsWith (keptTextEnding) && shownText != keptTextEnding;

    // Text that fits, or has no kept ending, is drawn plainly, and drawText adds its own ellipsis
    // if the text is too wide.
    if (! keepsEnding || juce::GlyphArrangement::getStringWidth (font, shownText) <= area.getWidth())
    {
        g.drawText (shownText, area, juce::Justification (justification), true);
        return;
    }

    // The head is cut to the room the ending leaves, and the ending follows it whole.
    const auto endingWidth = juce::GlyphArrangement::getStringWidth (font, keptTextEnding);
    const auto head = shownText.dropLastCharacters (keptTextEnding.length());

    juce::GlyphArrangement glyphs;
    // Example: an area 100 wide and an ending 30 wide leave 70 for the head. jmax keeps that room
    // at 0 or more when the ending alone is wider than the area.
    glyphs.addCurtailedLineOfText (font, head, 0.0f, 0.0f, juce::jmax (0.0f, area.getWidth() - endingWidth), true);
    // The ending starts where the head's last glyph ends, or at 0 when the head was cut away
    // completely.
    const auto headRight = glyphs.getNumGlyphs() > 0 ? glyphs.getBoundingBox (0, -1, true).getRight() : 0.0f;
    glyphs.addLineOfText (font, keptTextEnding, headRight, 0.0f);
    // The head and ending are then justified as one line inside the area.
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          juce::Justification (justification));
    glyphs.draw (g);
}

void BarButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto hv = juce::jlimit (0.0f, 1.0f, hoverValue);
    const auto shape = makeShapePath ({ 0.0f, 0.0f, w, h }, cornerRadius);

    juce::Colour fill, textColour;

    if (filled)
    {
        const auto base = useCustomColours ? customFill : darkFill;
        const auto baseText = useCustomColours ? customText : white;
        // A shortcut button whose base is already the accent would show no change when fading to
        // the accent, so it fades to the light accent instead.
        const auto secondAccent = accentHover
                                  && getProperties()["role"].toString().equalsIgnoreCase ("shortcut")
                                  && base == accent;

        const auto hoverColour = secondAccent ? lightAccent
                                 : accentHover ? accent
                                 : isLight (base) ? white : grey;

        fill = base.interpolatedWith (hoverColour, hv);

        // Text colour is chosen in order: forced light text first, then contrast with the blended
        // fill, then the base text colour.
        if (lightText)
            textColour = white;
        else if (autoContrast && ! secondAccent)
            textColour = isLight (fill) ? black : white;
        else
            textColour = baseText;
    }
    else
    {
        const auto enabled = isEnabled();
        // A disabled button's fill ignores the hover value.
        const auto th = enabled ? hv : 0.0f;

        fill = hoverFill ? darkGrey.interpolatedWith (grey, th) : grey;

        if (! enabled)
            textColour = nearBlack;
        else
            textColour = (getToggleState() || selected || lightText) ? cream : nearBlack;
    }

    g.setColour (fill);
    g.fillPath (shape);

    g.setColour (textColour);
    g.setFont (font);
    // Example: a width of 80 and an inset of 10 leave 60 for text, starting at x = 10. The width
    // never goes below zero.
    const auto textWidth = juce::jmax (0.0f, juce::jmax (0.0f, w - (float) textInset) - (float) textInset);
    drawTextKeepingEnding (g, juce::Rectangle<float> ((float) textInset, 0.0f, textWidth, h));

    // The ring is drawn whatever the enabled state, so a disabled button still answers the mouse.
    if (! filled && ! hoverFill && hoverOutline && hoverValue > 0.001f)
    {
        // With auto contrast, the ring is black on a light fill so it stays visible.
        const auto ringColour = (autoContrast && isLight (fill)) ? black : white;
        g.setColour (ringColour.withAlpha (alphaByte (hoverValue)));
        // Moving the rectangle in by half a pixel keeps the 1-pixel stroke inside the bounds.
        // Cutting the radius by half a pixel keeps the ring on the fill's curve.
        const auto ring = makeShapePath ({ 0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) },
                                         juce::jmax (0.0f, cornerRadius - 0.5f));
        g.strokePath (ring, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

bool BarButton::isMenuHoverLocked() const
{
    return (bool) getProperties().getWithDefault ("menuHoverLock", false);
}

juce::Path BarButton::makeShapePath (juce::Rectangle<float> area, float corner) const
{
    juce::Path p;
    const auto anyRounded = roundTopLeft || roundTopRight || roundBottomRight || roundBottomLeft;

    // A zero radius, or no rounded corner at all, draws a plain rectangle.
    if (corner <= 0.0f || ! anyRounded)
        p.addRectangle (area);
    else
        p.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner,
                               roundTopLeft, roundTopRight, roundBottomLeft, roundBottomRight);

    return p;
}
