// Draws the plug-in's artwork: the background, the large knob, the LED glow and the pressed
// footswitch, all at twice the size at which the editor shows them, plus a copy of the background
// with the editor's control bounds drawn over it, to check that every well sits where its control goes.
//
// Usage: artwork_generator <source dir>   (writes <source dir>/resources/*.png and <source dir>/docs/artwork-layout.png)

#include "VortaneBinaryData.h"
#include "kit/Palette.h"

#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <iostream>

namespace
{
    using namespace Palette;

    // Every Graphics that draws in window pixels adds this as a scale transform, so the
    // 512-pixel-wide window becomes a 1024-pixel image; drawKnob and drawLedGlow work in image
    // pixels instead, which is why they multiply by scale themselves.
    constexpr float scale = 2.0f;   // image pixels per window pixel
    // The background image is windowWidth x windowHeight times scale, 1024 x 1056; headerHeight
    // sets both the header strip and where its 10-pixel shadow starts.
    constexpr int windowWidth = 512, windowHeight = 528, headerHeight = 64;

    // Where the editor puts its controls (window pixels).
    const juce::Rectangle<float> sensitivityKnob (150, 112, 80, 80);
    // Each knob box is 80 x 80, and drawKnobWell and the layout check both work from its centre,
    // here (317, 152).
    const juce::Rectangle<float> outputKnob (277, 112, 80, 80);
    // Centre (255, 232); this is the one knob whose label drawBackground asks to be drawn below
    // the well.
    const juce::Rectangle<float> vedoKnob (215, 192, 80, 80);
    // Centre (256, 384); the nut's corners at radius 21 and the cap at radius 14 both stay inside
    // this 48 x 48 box.
    const juce::Rectangle<float> footswitch (232, 360, 48, 48);
    // 64 x 64 window pixels, so the 128-pixel glow image fills it exactly at scale 2; its centre
    // (256, 320) is where the unlit LED is drawn.
    const juce::Rectangle<float> led (224, 288, 64, 64);
    // The meter runs from y 176 to 352; its centre x, 68, is the same as inputFader's, so the
    // channel, slot and ticks all line up on one axis.
    const juce::Rectangle<float> inputMeter (64, 176, 8, 176);
    // Centre x 444, the same as outputFader's (414 + 30).
    const juce::Rectangle<float> outputMeter (440, 176, 8, 176);
    // 60 x 266, from y 162 to 428; readoutBox and the channel width are both taken from its centre
    // x.
    const juce::Rectangle<float> inputFader (38, 162, 60, 266);
    const juce::Rectangle<float> outputFader (414, 162, 60, 266);
    // The wordmark is centred in this box, after drawBackground trims 4 pixels off its bottom.
    const juce::Rectangle<float> logoHitbox (16, 0, 128, 64);

    // The fader's read-out text box: 60 x 60 at the fader's bottom, lifted by the thumb size (16).
    juce::Rectangle<float> readoutBox (juce::Rectangle<float> fader)
    {
        // For inputFader (centre x 68, bottom 428) this gives (38, 352, 60, 60), so the box's top
        // meets the meter's bottom at y 352.
        return { fader.getCentreX() - 30.0f, fader.getBottom() - 60.0f - 16.0f, 60.0f, 60.0f };
    }

    // Knob geometry, window pixels.
    constexpr float knobRadius = 37.0f;         // the knob image's disc
    // The well is 4 pixels wider than the knob disc, so a dark ring shows round the knob; its lit
    // rim reaches wellRadius + 2.5 = 43.5, a little past the 80-pixel box's half width.
    constexpr float wellRadius = 41.0f;
    // Puts the scale dots 6 pixels outside the well, clear of its rim.
    constexpr float scaleDotRadius = 47.0f;
    // Used both to draw the cap and to mask the pressed image, where it becomes 14 * 2 + 0.5 =
    // 28.5 image pixels.
    constexpr float footswitchCapRadius = 14.0f;

    juce::Typeface::Ptr typeface (const char* data, int size)
    {
        // Builds the typeface from font data held in memory; the int size from the binary data is
        // cast because the call takes size_t.
        return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
    }

    juce::Font boldFont (float height)
    {
        // The function-local static loads the typeface on the first call only; every later call
        // reuses it and only changes the height.
        static auto face = typeface (VortaneBinaryData::Montserrat_700Bold_ttf, VortaneBinaryData::Montserrat_700Bold_ttfSize);
        return juce::Font (juce::FontOptions (face).withHeight (height));
    }

    juce::Font logoFont (float height)
    {
        // Loaded once on first use, as in boldFont.
        static auto face = typeface (VortaneBinaryData::Jost_900Black_ttf, VortaneBinaryData::Jost_900Black_ttfSize);
        return juce::Font (juce::FontOptions (face).withHeight (height));
    }

    juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
    {
        // The square that bounds the circle: centre (10, 10) with radius 5 gives (5, 5, 10, 10),
        // which fillEllipse and drawEllipse take.
        return { centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius };
    }

    void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
    {
        g.fillEllipse (circle (centre, radius));
    }

    juce::ColourGradient vertical (juce::Colour top, juce::Colour bottom, juce::Rectangle<float> area)
    {
        // Both ends sit on the area's centre column, so the colour depends on y alone: top at
        // area.getY(), bottom at area.getBottom().
        return juce::ColourGradient (top, area.getCentreX(), area.getY(), bottom, area.getCentreX(), area.getBottom(), false);
    }

    juce::ColourGradient radial (juce::Colour inner, juce::Colour outer, juce::Point<float> centre, float radius)
    {
        // With isRadial true, the second point only sets the radius: inner colour at the centre,
        // outer colour at the given distance from it.
        return juce::ColourGradient (inner, centre.x, centre.y, outer, centre.x + radius, centre.y, true);
    }

    void softShadow (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset)
    {
        // The shadow is drawn from the path's shape alone, so every caller draws it first and then
        // paints the shape itself over it.
        juce::DropShadow (colour, radius, offset).drawForPath (g, path);
    }

    /** Adds fine grain to every pixel of `area` (image pixels), as powder coat or spun metal shows it. */
    void addGrain (juce::Image& image, juce::Rectangle<int> area, int amount, juce::int64 seed)
    {
        // A fixed seed gives the same grain on every run, so regenerated PNGs match when nothing
        // else changes.
        juce::Random random (seed);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        // Clips the requested area to the image, so that the loops never address a pixel outside
        // the bitmap.
        area = area.getIntersection (image.getBounds());

        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                auto colour = data.getPixelColour (x, y);

                // Transparent pixels are skipped, so grain never adds colour where nothing has
                // been drawn yet.
                if (colour.getAlpha() == 0)
                    continue;

                // A uniform offset in [-amount, amount]: amount 2 gives nextInt (5), 0 to 4,
                // shifted to -2 to 2.
                const auto delta = random.nextInt (2 * amount + 1) - amount;
                // One delta shifts all three channels, so grain changes brightness but not hue;
                // jlimit keeps the result in a byte, for example 254 + 2 becomes 255.
                auto shift = [delta] (juce::uint8 v) { return static_cast<juce::uint8> (juce::jlimit (0, 255, v + delta)); };
                data.setPixelColour (x, y, juce::Colour (shift (colour.getRed()), shift (colour.getGreen()),
                                                         shift (colour.getBlue()), colour.getAlpha()));
            }
        }
    }

    /** Makes everything outside the disc fully transparent, so that a rotated image shows no corners. */
    void maskToDisc (juce::Image& image, float radius)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
        // The image's centre in pixel coordinates; for the 160-pixel knob it is (80, 80).
        const auto cx = static_cast<float> (image.getWidth()) / 2.0f, cy = static_cast<float> (image.getHeight()) / 2.0f;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                // The distance is measured from each pixel's centre, hence the 0.5 offsets.
                const auto distance = std::hypot (static_cast<float> (x) + 0.5f - cx, static_cast<float> (y) + 0.5f - cy);
                // This gives a one-pixel antialiased edge: with radius 74, a distance of 73.5
                // gives coverage 1, 74 gives 0.5, 74.3 gives 0.2 and 74.5 or more gives 0.
                const auto coverage = juce::jlimit (0.0f, 1.0f, radius - distance + 0.5f);

                // Pixels fully inside the disc are left exactly as drawn.
                if (coverage < 1.0f)
                    data.setPixelColour (x, y, data.getPixelColour (x, y).withMultipliedAlpha (coverage));
            }
        }
    }

    //==============================================================================
    void drawScrew (juce::Graphics& g, juce::Point<float> centre, float angle)
    {
        juce::Path head;
        head.addEllipse (circle (centre, 5.0f));
        // The shadow falls 1 pixel down from the head, as if lit from above.
        softShadow (g, head, juce::Colours::black.withAlpha (0.5f), 3, { 0, 1 });
        // The highlight's centre is moved up and left, matching the top-left light used
        // throughout.
        g.setGradientFill (radial (silver, grey.darker (0.6f), centre.translated (-1.5f, -1.5f), 6.0f));
        fillCircle (g, centre, 5.0f);
        g.setColour (graphite.withAlpha (0.7f));
        g.drawEllipse (circle (centre, 5.0f), 0.5f);

        // Two slots at right angles make a cross; drawBackground passes 0.3 + x * 0.01, so the
        // left screws turn 0.6 radians and the right ones 5.12, and the slots do not line up.
        for (auto a : { angle, angle + juce::MathConstants<float>::halfPi })
        {
            // The half-length 3.4 gives a 6.8-pixel slot, inside the head's radius of 5.
            const auto d = juce::Point<float> (std::cos (a), std::sin (a)) * 3.4f;
            g.setColour (ink.withAlpha (0.8f));
            g.drawLine ({ centre - d, centre + d }, 1.3f);
        }
    }

    void drawKnobWell (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& label, bool labelBelow)
    {
        const auto centre = bounds.getCentre();

        // The recess: a dark bore, shaded from the top edge, with light catching its lower lip.
        g.setGradientFill (vertical (accent.darker (0.9f), accent.darker (0.25f), circle (centre, wellRadius + 2.5f)));
        // The outer ring at radius 43.5 is the rim round the bore; the darker fill on the next
        // lines covers all but its outer 2.5 pixels.
        fillCircle (g, centre, wellRadius + 2.5f);
        g.setGradientFill (vertical (juce::Colour (0xff0a0a0a), graphite, circle (centre, wellRadius)));
        fillCircle (g, centre, wellRadius);

        // Light from the top left catches the bore's lower right wall.
        juce::Path lip;
        // Arc angles run clockwise from twelve o'clock, so 60 to 230 degrees goes from the right,
        // under the bottom, to the lower left.
        lip.addCentredArc (centre.x, centre.y, wellRadius - 1.0f, wellRadius - 1.0f, 0.0f,
                           juce::degreesToRadians (60.0f), juce::degreesToRadians (230.0f), true);
        g.setColour (lightAccent.withAlpha (0.35f));
        g.strokePath (lip, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

        // The knob's own shadow, cast down and to the right by light from the top left.
        juce::Path knob;
        // The shadow disc has the knob image's own radius but is moved 1.5 right and 3.5 down, so
        // only its lower right edge shows past the knob.
        knob.addEllipse (circle (centre.translated (1.5f, 3.5f), knobRadius));
        // The offset is left empty because the path itself has already been moved.
        softShadow (g, knob, juce::Colours::black.withAlpha (0.85f), 9, {});

        // The scale: eleven dots over the knob's travel, the ends and the middle larger.
        for (int i = 0; i <= 10; ++i)
        {
            // Eleven positions 28.8 degrees apart cover 288 degrees, from -144 to +144, so i = 5
            // lands at 0, straight up.
            const auto angle = juce::degreesToRadians (-144.0f + 28.8f * static_cast<float> (i));
            // sin for x and -cos for y put 0 degrees at twelve o'clock and turn clockwise, so i =
            // 0 sits at the lower left, the start of the travel.
            const auto position = centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * scaleDotRadius;
            // The two ends and the centre dot (i = 0, 5, 10) are larger, to mark the range and the
            // middle.
            const auto dot = (i == 0 || i == 5 || i == 10) ? 2.1f : 1.4f;
            g.setColour (ink.withAlpha (0.85f));
            fillCircle (g, position, dot);
        }

        g.setColour (ink.withAlpha (0.9f));
        g.setFont (boldFont (9.0f));
        // The scale's lowest dots are at 144 degrees, only about 38 pixels below the centre, so a
        // label 44 below clears them; above, the label's top sits 27 over the box, at y 85 for the
        // sensitivity knob.
        const auto labelArea = labelBelow ? juce::Rectangle<float> (centre.x - 40.0f, centre.y + 44.0f, 80.0f, 12.0f)
                                          : juce::Rectangle<float> (centre.x - 50.0f, bounds.getY() - 27.0f, 100.0f, 12.0f);
        g.drawText (label, labelArea, juce::Justification::centred, false);
    }

    void drawFaderChannel (juce::Graphics& g, juce::Rectangle<float> fader, juce::Rectangle<float> meter)
    {
        // Fifty pixels wide on the fader's centre, starting 26 above the meter; for the input that
        // is (43, 150, 50, 258), down to y 408.
        const auto channel = juce::Rectangle<float> (fader.getCentreX() - 25.0f, meter.getY() - 26.0f, 50.0f, 258.0f);

        // A recessed dark tray, lit from above: its top inner edge in shadow, its lower lip catching light.
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        // This white layer is moved 1 pixel down and drawn first, so the darker layers over it
        // leave only a thin lit line at the bottom.
        g.fillRoundedRectangle (channel.translated (0.0f, 1.0f).expanded (1.0f), 15.0f);
        g.setColour (accent.darker (0.8f));
        g.fillRoundedRectangle (channel.expanded (1.0f), 15.0f);
        g.setGradientFill (vertical (juce::Colour (0xff121212), ink.brighter (0.08f), channel));
        g.fillRoundedRectangle (channel, 14.0f);
        // Darkens just the top 14 pixels of the tray, from black at 0.7 alpha to nothing, as the
        // shadow under its upper edge.
        g.setGradientFill (vertical (juce::Colours::black.withAlpha (0.7f), juce::Colours::transparentBlack,
                                     channel.withHeight (14.0f)));
        g.fillRoundedRectangle (channel.withHeight (14.0f), 14.0f);

        // The meter slot, a little wider than the meter, with a scale beside it.
        const auto slot = meter.expanded (3.0f, 3.0f);
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (slot, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        // A faint light line, half a pixel low and half a pixel wider than the slot, catches light
        // at the slot's edge.
        g.drawRoundedRectangle (slot.translated (0.0f, 0.5f).expanded (0.5f), 4.5f, 0.8f);
        g.setColour (charcoal);
        g.fillRect (meter);

        // Nine ticks divide the meter into eighths, one at each end.
        for (int i = 0; i <= 8; ++i)
        {
            // For i = 4 on the input meter, y = 176 + 176 * 4 / 8 = 264, the middle.
            const auto y = meter.getY() + meter.getHeight() * static_cast<float> (i) / 8.0f;
            // Even ticks are 6 long and odd ones 3.5, so every other tick stands out.
            const auto length = (i % 2 == 0) ? 6.0f : 3.5f;
            // Only the top tick, i = 0, is red.
            g.setColour ((i == 0 ? red : grey).withAlpha (0.9f));
            // Left ticks end 5 pixels from the slot and grow leftward by their length; right ticks
            // start 5 pixels from the slot and grow rightward.
            g.fillRect (juce::Rectangle<float> (slot.getX() - 5.0f - length, y - 0.5f, length, 1.0f));
            g.fillRect (juce::Rectangle<float> (slot.getRight() + 5.0f, y - 0.5f, length, 1.0f));
        }

        // The read-out window: near-black glass under the fader's name and value.
        const auto text = readoutBox (fader);
        // A 48 x 24 window centred in the 60 x 60 read-out box: for the input fader's box (38,
        // 352) the centre is (68, 382), giving (44, 370, 48, 24).
        const auto window = juce::Rectangle<float> (text.getCentreX() - 24.0f, text.getCentreY() - 12.0f, 48.0f, 24.0f);
        g.setColour (juce::Colours::black);
        g.fillRoundedRectangle (window.expanded (1.0f), 6.0f);
        g.setGradientFill (vertical (juce::Colour (0xff161618), juce::Colour (0xff050506), window));
        g.fillRoundedRectangle (window, 5.0f);
        g.setGradientFill (vertical (juce::Colours::white.withAlpha (0.09f), juce::Colours::transparentWhite,
                                     window.withHeight (window.getHeight() * 0.5f)));
        // A gloss over the top 45% of the glass, inset 1 pixel so that the dark rim stays visible.
        g.fillRoundedRectangle (window.reduced (1.0f).withHeight (window.getHeight() * 0.45f), 4.0f);
    }

    void drawLedUnlit (juce::Graphics& g, juce::Point<float> centre)
    {
        juce::Path bezel;
        // Layered discs of radius 9, 7.2 and 6.2 make a bezel, a ring and a lens; drawLedGlow's
        // lens ends at the same 6.2-pixel radius.
        bezel.addEllipse (circle (centre, 9.0f));
        // The bezel's shadow falls down and right, away from the top-left light.
        softShadow (g, bezel, juce::Colours::black.withAlpha (0.6f), 4, { 1, 2 });
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, centre.x - 6.0f, centre.y - 8.0f,
                                                 grey.darker (0.8f), centre.x + 6.0f, centre.y + 8.0f, false));
        fillCircle (g, centre, 9.0f);
        g.setGradientFill (juce::ColourGradient (grey.darker (0.9f), centre.x - 6.0f, centre.y - 6.0f,
                                                 silver, centre.x + 6.0f, centre.y + 6.0f, false));
        fillCircle (g, centre, 7.2f);
        g.setGradientFill (radial (red.darker (0.9f), juce::Colour (0xff2a0508), centre.translated (1.0f, 1.5f), 6.5f));
        fillCircle (g, centre, 6.2f);
        g.setColour (juce::Colours::white.withAlpha (0.45f));
        // A small highlight above and left of the centre, where the top-left light shows on the
        // lens.
        g.fillEllipse (centre.x - 3.6f, centre.y - 4.4f, 3.2f, 2.2f);
    }

    void drawFootswitchNut (juce::Graphics& g, juce::Point<float> centre)
    {
        juce::Path nut;
        for (int i = 0; i < 6; ++i)
        {
            // Corners at 30 + 60i degrees put one point straight up and one straight down, with
            // flat sides left and right; 21 is the corner radius.
            const auto angle = juce::MathConstants<float>::pi / 6.0f + juce::MathConstants<float>::pi / 3.0f * static_cast<float> (i);
            const auto corner = centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * 21.0f;
            if (i == 0) nut.startNewSubPath (corner); else nut.lineTo (corner);
        }
        nut.closeSubPath();
        // Rounds the six corners by 2.5 pixels.
        nut = nut.createPathWithRoundedCorners (2.5f);

        softShadow (g, nut, juce::Colours::black.withAlpha (0.7f), 7, { 2, 4 });
        g.setGradientFill (juce::ColourGradient (juce::Colours::white, centre.x - 16.0f, centre.y - 18.0f,
                                                 grey.darker (0.7f), centre.x + 16.0f, centre.y + 18.0f, false));
        g.fillPath (nut);
        g.setColour (slate.withAlpha (0.7f));
        g.strokePath (nut, juce::PathStrokeType (0.7f));

        // The threaded collar between the nut and the cap.
        g.setGradientFill (juce::ColourGradient (grey.darker (0.5f), centre.x - 12.0f, centre.y - 12.0f,
                                                 silver, centre.x + 12.0f, centre.y + 12.0f, false));
        // The collar's 16.5 radius leaves a 2.5-pixel ring round the 14-pixel cap drawn after it.
        fillCircle (g, centre, 16.5f);
        g.setColour (graphite.withAlpha (0.6f));
        g.drawEllipse (circle (centre, 16.5f), 0.6f);
    }

    /** The switch cap, seen from above: domed chrome, brightest at the top left, or pushed down and in shade. */
    void drawFootswitchCap (juce::Graphics& g, juce::Point<float> centre, bool pressed)
    {
        const auto r = footswitchCapRadius;
        // A pressed cap gets a duller light end and a darker shade end, so it reads as pushed into
        // shadow.
        const auto light = pressed ? silver.darker (0.35f) : juce::Colours::white;
        const auto dark = pressed ? ink : grey.darker (0.9f);

        g.setGradientFill (juce::ColourGradient (light, centre.x - r * 0.7f, centre.y - r * 0.7f, dark,
                                                 centre.x + r * 0.7f, centre.y + r * 0.8f, false));
        fillCircle (g, centre, r);

        // Concentric turning marks on the dome.
        for (float ring = 3.0f; ring < r - 1.5f; ring += 1.6f)
        {
            // The cast truncates ring * 10, so the first ring, 3.0, gives 30 % 3 == 0 and is
            // white; the marks spread outward in steps of 1.6 to just under r - 1.5.
            g.setColour ((static_cast<int> (ring * 10.0f) % 3 == 0 ? juce::Colours::white : juce::Colours::black)
                             .withAlpha (pressed ? 0.05f : 0.07f));
            g.drawEllipse (circle (centre, ring), 0.5f);
        }

        // The highlight's centre sits up and left of the dome's, at about 0.4 of the radius, and
        // is much weaker when pressed.
        g.setGradientFill (radial (juce::Colours::white.withAlpha (pressed ? 0.25f : 0.8f), juce::Colours::transparentWhite,
                                   centre.translated (-r * 0.38f, -r * 0.42f), r * 0.55f));
        fillCircle (g, centre, r);

        if (pressed)
        {
            // Pushed into the collar: the rim throws a shadow onto the cap's upper half.
            g.setGradientFill (vertical (juce::Colours::black.withAlpha (0.55f), juce::Colours::transparentBlack,
                                         circle (centre, r).withHeight (r)));
            // The gradient's area is the top half of the cap; below it the gradient stays at its
            // transparent end, so the lower half is untouched.
            fillCircle (g, centre, r);
        }

        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // A thin dark rim just inside the edge parts the cap from the collar.
        g.drawEllipse (circle (centre, r - 0.3f), 0.6f);
    }

    //==============================================================================
    juce::Image drawBackground()
    {
        // 1024 x 1056 pixels, cleared to transparent.
        juce::Image image (juce::Image::ARGB, static_cast<int> (windowWidth * scale), static_cast<int> (windowHeight * scale), true);

        {
            // Each Graphics lives in its own block, so it is gone before addGrain edits the pixels
            // directly, and the next layers are drawn over the grained ones.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            const juce::Rectangle<float> window (0.0f, 0.0f, windowWidth, windowHeight);

            // The bench the pedal stands on.
            g.setGradientFill (vertical (charcoal, ink.darker (0.3f), window));
            g.fillRect (window);
            // A broad, faint light centred near the middle of the window (256, 260) with radius
            // 330 lifts the bench's centre.
            g.setGradientFill (radial (juce::Colours::white.withAlpha (0.05f), juce::Colours::transparentWhite,
                                       { 256.0f, 260.0f }, 330.0f));
            g.fillRect (window);
        }

        // Fine grain (amount 2, seed 11) over the whole bench, before the enclosure covers part of
        // it.
        addGrain (image, image.getBounds(), 2, 11);

        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));

            // The enclosure: a die-cast box in satin accent powder coat with bevelled edges.
            const juce::Rectangle<float> box (12.0f, 74.0f, 488.0f, 448.0f);
            juce::Path boxPath;
            boxPath.addRoundedRectangle (box, 24.0f);
            // A wide shadow, blur 18 and 6 pixels down, lifts the box off the bench.
            softShadow (g, boxPath, juce::Colours::black.withAlpha (0.8f), 18, { 0, 6 });

            g.setGradientFill (vertical (accent.darker (0.25f), accent.darker (0.9f), box));
            g.fillPath (boxPath);

            // Filling the 5-pixel-inset face lighter than the rim leaves the rim as a darker
            // bevel.
            const auto face = box.reduced (5.0f);
            g.setGradientFill (vertical (lightAccent, accent.darker (0.2f), face));
            g.fillRoundedRectangle (face, 20.0f);
        }

        // The box rectangle scaled into image pixels, (24, 148, 976, 896); coarser grain (amount
        // 5, seed 23) goes on the powder coat only, and these numbers must stay equal to the box
        // in the blocks above and below.
        addGrain (image, juce::Rectangle<float> (12.0f, 74.0f, 488.0f, 448.0f).transformedBy (juce::AffineTransform::scale (scale)).getSmallestIntegerContainer(), 5, 23);

        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            // Repeated from the block above, since each block declares its own; both must match
            // the grain area too.
            const juce::Rectangle<float> box (12.0f, 74.0f, 488.0f, 448.0f);
            const auto face = box.reduced (5.0f);

            // Light from the top left: a broad sheen over the face, and the bevels lit and shaded.
            g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f), face.getX(), face.getY(),
                                                     juce::Colours::transparentWhite, face.getX() + 260.0f, face.getY() + 300.0f, false));
            // A white sheen fading from the face's top-left corner toward a point 260 right and
            // 300 down.
            g.fillRoundedRectangle (face, 20.0f);
            g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, face.getCentreX(), face.getCentreY(),
                                                     juce::Colours::black.withAlpha (0.18f), face.getRight(), face.getBottom(), false));
            // The opposite shade, growing from the face's centre to its bottom-right corner.
            g.fillRoundedRectangle (face, 20.0f);

            g.setGradientFill (vertical (juce::Colours::white.withAlpha (0.6f), juce::Colours::black.withAlpha (0.35f), face));
            // Each edge stroke's gradient runs white at the top to black at the bottom, so the
            // upper bevel looks lit and the lower one shaded.
            g.drawRoundedRectangle (face.reduced (0.6f), 19.5f, 1.2f);
            g.setGradientFill (vertical (juce::Colours::white.withAlpha (0.35f), juce::Colours::black.withAlpha (0.6f), box));
            g.drawRoundedRectangle (box.reduced (0.5f), 23.5f, 1.0f);

            // Each screw sits 18 pixels in from both edges of the box: 30 = 12 + 18, 92 = 74 + 18,
            // 482 = 500 - 18, 504 = 522 - 18.
            for (auto corner : { juce::Point<float> (30.0f, 92.0f), { 482.0f, 92.0f }, { 30.0f, 504.0f }, { 482.0f, 504.0f } })
                drawScrew (g, corner, 0.3f + corner.x * 0.01f);

            // The channels come before the wells and the switch, and everything is drawn over the
            // face, so its sheen lies beneath the parts rather than over them.
            drawFaderChannel (g, inputFader, inputMeter);
            drawFaderChannel (g, outputFader, outputMeter);

            drawKnobWell (g, sensitivityKnob, "SENSITIVITY", false);
            drawKnobWell (g, outputKnob, "OUTPUT", false);
            drawKnobWell (g, vedoKnob, "VEDO", true);

            // The LED is drawn unlit here; the layout check lays the glow image over the same
            // centre.
            drawLedUnlit (g, led.getCentre());
            drawFootswitchNut (g, footswitch.getCentre());
            // The unpressed cap is part of the background; the pressed look is its own image,
            // drawn by drawPressedFootswitch.
            drawFootswitchCap (g, footswitch.getCentre(), false);

            // The name, screen-printed under the switch.
            g.setColour (ink.withAlpha (0.92f));
            g.setFont (logoFont (40.0f).withExtraKerningFactor (0.12f));
            // The name's box spans y 424 to 472, between the switch's box (bottom 408) and the
            // subtitle at 468.
            g.drawText ("VORTANE", juce::Rectangle<float> (120.0f, 424.0f, 272.0f, 48.0f), juce::Justification::centred, false);
            g.setColour (ink.withAlpha (0.75f));
            g.setFont (boldFont (8.5f).withExtraKerningFactor (0.35f));
            g.drawText ("TRANSIENT PEDAL", juce::Rectangle<float> (120.0f, 468.0f, 272.0f, 12.0f), juce::Justification::centred, false);

            // The header strip, with the maker's wordmark at its left end.
            const juce::Rectangle<float> header (0.0f, 0.0f, windowWidth, headerHeight);
            g.setGradientFill (vertical (juce::Colour (0xff242424), juce::Colour (0xff141414), header));
            g.fillRect (header);
            g.setColour (juce::Colours::white.withAlpha (0.06f));
            // A 1-pixel light line on the header's top edge and, next, a black line on its last
            // row, give the strip an edge.
            g.fillRect (header.withHeight (1.0f));
            g.setColour (juce::Colours::black);
            g.fillRect (header.withTop (headerHeight - 1.0f).withHeight (1.0f));
            g.setGradientFill (vertical (juce::Colours::black.withAlpha (0.55f), juce::Colours::transparentBlack,
                                         { 0.0f, headerHeight, windowWidth, 10.0f }));
            // A 10-pixel shadow under the header, fading to nothing, falls on whatever lies below
            // it.
            g.fillRect (juce::Rectangle<float> (0.0f, headerHeight, windowWidth, 10.0f));

            g.setFont (logoFont (34.0f));
            // The wordmark box is logoHitbox without its bottom 4 pixels: (16, 0, 128, 60), centre
            // (80, 30).
            const auto wordmark = logoHitbox.withTrimmedBottom (4.0f);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            // The same text drawn first in black, 1.5 pixels lower, is its drop shadow.
            g.drawText ("qelvox", wordmark.translated (0.0f, 1.5f), juce::Justification::centred, false);
            g.setColour (cream);
            g.drawText ("qelvox", wordmark, juce::Justification::centred, false);
            g.setColour (accent);
            // The accent dot is 44 right and 9 below the wordmark's centre, at (124, 39).
            fillCircle (g, { wordmark.getCentreX() + 44.0f, wordmark.getCentreY() + 9.0f }, 3.0f);
        }

        // The artwork is a photograph of the pedal: nothing of it may be see-through.
        {
            // Every pixel's alpha is set to 1 whatever the layers left, so the written PNG has no
            // see-through pixels.
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    data.setPixelColour (x, y, data.getPixelColour (x, y).withAlpha (1.0f));
        }

        return image;
    }

    /** The large knob from above, 160 x 160, pointer at twelve o'clock, nothing outside its disc. */
    juce::Image drawKnob()
    {
        // 160 image pixels is the 80-pixel knob box at scale 2; this image is drawn without a
        // transform, in image pixels.
        constexpr int size = 160;
        const juce::Point<float> centre (80.0f, 80.0f);
        // The skirt's radius, 37 * 2 = 74, is also the radius the image is masked to at the end.
        const auto outer = knobRadius * scale;   // 74
        // The cap's radius, 56 image pixels, leaves an 18-pixel skirt.
        const auto cap = 56.0f;

        juce::Image image (juce::Image::ARGB, size, size, true);

        {
            juce::Graphics g (image);

            // The knurled skirt.
            g.setGradientFill (juce::ColourGradient (slate, centre.x - 50.0f, centre.y - 60.0f, juce::Colour (0xff0c0c0c),
                                                     centre.x + 50.0f, centre.y + 60.0f, false));
            fillCircle (g, centre, outer);

            // 72 lines every 5 degrees, light and dark in turn, make the knurling; each runs from
            // cap + 3 = 59 to outer - 1 = 73.
            for (int i = 0; i < 72; ++i)
            {
                const auto angle = juce::MathConstants<float>::twoPi * static_cast<float> (i) / 72.0f;
                const juce::Point<float> direction (std::sin (angle), -std::cos (angle));
                g.setColour ((i % 2 == 0 ? juce::Colours::white.withAlpha (0.09f) : juce::Colours::black.withAlpha (0.35f)));
                g.drawLine ({ centre + direction * (cap + 3.0f), centre + direction * (outer - 1.0f) }, 2.2f);
            }

            g.setColour (juce::Colours::white.withAlpha (0.12f));
            g.drawEllipse (circle (centre, outer - 1.2f), 1.4f);

            // The step down to the cap casts a thin shadow ring.
            g.setColour (juce::Colours::black.withAlpha (0.7f));
            // A 3-pixel dark ring at 57.5 straddles the cap's edge at 56, so half of it shows on
            // the skirt as the step's shadow.
            g.drawEllipse (circle (centre, cap + 1.5f), 3.0f);

            // The cap: spun aluminium, anodised near black.
            g.setGradientFill (radial (graphite.brighter (0.15f), juce::Colour (0xff151515), centre, cap));
            fillCircle (g, centre, cap);
        }

        // Grain (amount 3, seed 37) goes on before the turning marks, so the marks lie over it.
        addGrain (image, image.getBounds(), 3, 37);

        {
            juce::Graphics g (image);
            // A fixed seed keeps the random turning marks the same on every run.
            juce::Random random (5);

            // Rings every 0.9 pixels from radius 2 to just under 56, each light or dark at random
            // with alpha 0.05 to 0.1.
            for (float ring = 2.0f; ring < cap; ring += 0.9f)
            {
                g.setColour ((random.nextBool() ? juce::Colours::white : juce::Colours::black).withAlpha (0.05f + 0.05f * random.nextFloat()));
                g.drawEllipse (circle (centre, ring), 0.6f);
            }

            // The soft light of the spun finish, in the two opposite quadrants.
            for (auto angle : { -0.25f * juce::MathConstants<float>::pi, 0.75f * juce::MathConstants<float>::pi })
            {
                juce::Path wedge;
                // Each wedge spans 0.7 radians around its angle; pie angles run clockwise from
                // twelve o'clock, so -45 degrees is the top left and 135 degrees the bottom right.
                wedge.addPieSegment (circle (centre, cap), angle - 0.35f, angle + 0.35f, 0.0f);
                g.setGradientFill (radial (juce::Colours::white.withAlpha (0.13f), juce::Colours::transparentWhite, centre, cap));
                g.fillPath (wedge);
            }

            g.setColour (juce::Colours::white.withAlpha (0.18f));
            g.drawEllipse (circle (centre, cap - 0.8f), 1.0f);

            // The pointer: a cream line inlaid from the cap's middle across the skirt's edge.
            juce::Path pointer;
            // The pointer is 7 wide on the centre line, from y 9 (80 - 74 + 3) down 52 pixels to y
            // 61, so it crosses the cap's edge at y 24.
            pointer.addRoundedRectangle (centre.x - 3.5f, centre.y - outer + 3.0f, 7.0f, outer - 22.0f, 3.5f);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            // The dark stroke under the fill outlines the pointer, so it reads as set into the
            // cap.
            g.strokePath (pointer, juce::PathStrokeType (2.0f));
            g.setGradientFill (vertical (juce::Colours::white, cream.darker (0.15f), pointer.getBounds()));
            g.fillPath (pointer);
        }

        // Masking to the skirt's radius clears the corners, so the knob shows nothing outside its
        // disc when rotated.
        maskToDisc (image, outer);
        return image;
    }

    /** The lit LED: a hot core over the lens and a red glow that fades out to the image's edge. */
    juce::Image drawLedGlow()
    {
        // 128 image pixels is the 64-pixel LED box at scale 2.
        constexpr int size = 128;
        juce::Image image (juce::Image::ARGB, size, size, true);
        // Write-only access is enough because the loop sets every pixel.
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        const auto half = static_cast<float> (size) / 2.0f;

        for (int y = 0; y < size; ++y)
        {
            for (int x = 0; x < size; ++x)
            {
                // r is the distance from the image centre as a fraction of the half width, 0 at
                // the centre and 1 at 64 pixels.
                const auto r = std::hypot (static_cast<float> (x) + 0.5f - half, static_cast<float> (y) + 0.5f - half) / half;
                // The glow falls off as (1 - r) to the power 2.2, times 0.85: at r = 0.5 that
                // gives about 0.22 * 0.85, roughly 0.19.
                const auto glow = r >= 1.0f ? 0.0f : std::pow (1.0f - r, 2.2f) * 0.85f;
                // Full from r = 0.185 to nothing at 0.205; half coverage at 0.195 is 0.195 * 64,
                // about 12.5 image pixels, or 6.2 window pixels.
                const auto lens = juce::jlimit (0.0f, 1.0f, (0.205f - r) / 0.02f);  // the 6.2-pixel lens, edge soft
                // The core is full at the centre and gone at r = 0.16, about 10 image pixels;
                // squaring its alpha on the next lines makes it fall off faster.
                const auto core = juce::jlimit (0.0f, 1.0f, 1.0f - r / 0.16f);

                auto colour = red.brighter (0.25f).withAlpha (glow);
                // Each layer is laid over the one before: glow, then the lens, then the hot core.
                colour = colour.overlaidWith (juce::Colour (0xffe8303e).withAlpha (lens));
                colour = colour.overlaidWith (juce::Colour (0xffffd8d8).withAlpha (core * core));
                // Pixels at or past the image's inscribed circle stay fully transparent, so the
                // square's corners are empty.
                data.setPixelColour (x, y, r >= 1.0f ? juce::Colours::transparentBlack : colour);
            }
        }

        return image;
    }

    /** The footswitch held down: the cap pushed into its collar and in shade, nothing outside the cap. */
    juce::Image drawPressedFootswitch()
    {
        // 96 image pixels is the 48-pixel footswitch box at scale 2.
        constexpr int size = 96;
        juce::Image image (juce::Image::ARGB, size, size, true);

        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            // The cap is drawn in window pixels at the centre of its 48-pixel box, (24, 24),
            // through the scale transform.
            drawFootswitchCap (g, { 24.0f, 24.0f }, true);
        }

        // The radius 28.5 is half a pixel past the cap's edge at 28, so the cap's antialiased rim
        // stays.
        maskToDisc (image, footswitchCapRadius * scale + 0.5f);
        return image;
    }

    /** The background with the knob and LED images in place and every control's bounds outlined. */
    juce::Image drawLayoutCheck (const juce::Image& background, const juce::Image& knob, const juce::Image& ledGlow)
    {
        // The background is copied, so that the outlines drawn here never reach the background
        // image also written to resources.
        auto image = background.createCopy();
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));

        // The 160-pixel knob image is drawn into each 80-pixel box; with the scale transform it
        // lands at its own pixel size.
        for (auto bounds : { sensitivityKnob, outputKnob, vedoKnob })
            g.drawImage (knob, bounds);

        g.drawImage (ledGlow, led);

        struct Outline { juce::Rectangle<float> bounds; juce::Colour colour; const char* name; };
        // Each box gets a colour and a label printed above it; an empty name prints nothing,
        // leaving just the outline.
        const Outline outlines[] = {
            { sensitivityKnob, juce::Colours::cyan, "sensitivityKnob" },
            { outputKnob, juce::Colours::cyan, "outputKnob" },
            { vedoKnob, juce::Colours::cyan, "vedoKnob" },
            { footswitch, juce::Colours::yellow, "bypassButton" },
            { led, juce::Colours::yellow, "ledImageComponent" },
            { inputMeter, juce::Colours::lime, "" },
            { outputMeter, juce::Colours::lime, "" },
            { inputFader, juce::Colours::orange, "inputFader" },
            { outputFader, juce::Colours::orange, "outputFader" },
            { readoutBox (inputFader), juce::Colours::white, "" },
            { readoutBox (outputFader), juce::Colours::white, "" },
            { logoHitbox, juce::Colours::lime, "panelToggleHitbox" },
            { { 136, 15, 32, 34 }, juce::Colours::grey, "" },
            { { 168, 15, 176, 34 }, juce::Colours::grey, "" },
            { { 344, 15, 32, 34 }, juce::Colours::grey, "" },
            { { 382, 15, 34, 34 }, juce::Colours::grey, "" },
            { { 422, 15, 34, 34 }, juce::Colours::grey, "" },
            { { 462, 15, 34, 34 }, juce::Colours::grey, "" },
        };

        // Labels are 7 pixels high, drawn in window pixels.
        g.setFont (juce::FontOptions (7.0f));

        for (const auto& outline : outlines)
        {
            g.setColour (outline.colour);
            g.drawRect (outline.bounds, 0.5f);
            // The label's row is 8 pixels high, just above the box's top and 1 pixel in, and 120
            // wide, so a long name can run past a narrow box.
            g.drawText (outline.name, outline.bounds.withHeight (8.0f).translated (1.0f, -8.0f).withWidth (120.0f),
                        juce::Justification::centredLeft, false);
        }

        // The thumb's travel over each meter, and the knobs' and the switch's centres.
        for (auto fader : { inputFader, outputFader })
        {
            g.setColour (juce::Colours::white.withAlpha (0.8f));
            // Circles of radius 12 at the fader's y + 14 and y + 190 mark the thumb's two ends;
            // for the input fader those are y 176 and 352, the meter's top and bottom.
            g.drawEllipse (circle ({ fader.getCentreX(), fader.getY() + 14.0f }, 12.0f), 0.5f);
            g.drawEllipse (circle ({ fader.getCentreX(), fader.getY() + 14.0f + 176.0f }, 12.0f), 0.5f);
        }

        for (auto bounds : { sensitivityKnob, outputKnob, vedoKnob, footswitch, led })
        {
            g.setColour (juce::Colours::red);
            // Small red crosses, 8 pixels each way, mark each knob's, the switch's and the LED's
            // centre.
            g.drawLine ({ bounds.getCentre().translated (-4.0f, 0.0f), bounds.getCentre().translated (4.0f, 0.0f) }, 0.5f);
            g.drawLine ({ bounds.getCentre().translated (0.0f, -4.0f), bounds.getCentre().translated (0.0f, 4.0f) }, 0.5f);
        }

        return image;
    }

    bool writePng (const juce::Image& image, const juce::File& file)
    {
        // Creates the folder if needed; the file is then deleted because JUCE's FileOutputStream
        // writes onto the end of an existing file.
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat png;

        // A stream that could not open or an encoder failure both print the path and return false.
        if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return false;
        }

        // Reports the path and the pixel size of each file written.
        std::cout << "wrote " << file.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
        return true;
    }
}

int main (int argc, char** argv)
{
    // Exactly one argument, the source folder, is needed; a usage error returns 2, and a failed
    // write returns 1 below.
    if (argc != 2)
    {
        std::cerr << "usage: artwork_generator <source dir>\n";
        return 2;
    }

    // Sets up JUCE's GUI support for the fonts and drawing used here, and keeps it until main
    // returns.
    const juce::ScopedJuceInitialiser_GUI juce;
    // The argument is taken against the working folder, so a relative path works and an absolute
    // one is used as given.
    const juce::File source (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto resources = source.getChildFile ("resources");

    // The layout check reuses these images, so it always shows the same pixels that go into
    // resources.
    const auto background = drawBackground();
    const auto knob = drawKnob();
    const auto ledGlow = drawLedGlow();
    const auto pressed = drawPressedFootswitch();

    // The && chain stops at the first failed write, so the files after it are not written.
    const auto ok = writePng (background, resources.getChildFile ("background.png"))
                 && writePng (knob, resources.getChildFile ("knob_large.png"))
                 && writePng (ledGlow, resources.getChildFile ("led_glow.png"))
                 && writePng (pressed, resources.getChildFile ("footswitch_pressed.png"))
                 && writePng (drawLayoutCheck (background, knob, ledGlow), source.getChildFile ("docs/artwork-layout.png"));

    // 0 only when every file was written.
    return ok ? 0 : 1;
}
