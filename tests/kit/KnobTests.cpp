#include "kit/Fonts.h"
#include "kit/InteractiveSlider.h"
#include "kit/PhatLookAndFeel.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

namespace
{
    using testing_support::mouseEvent;

    int pressWith (bool shift) { return testing_support::leftButton | (shift ? testing_support::shiftKey : 0); }

    /** Presses at the knob's centre and drags through `path`: each point an offset from the press and a Shift state. */
    struct DragStep { float dx, dy; bool shift; double expected; };

    void drag (InteractiveSlider& knob, std::initializer_list<DragStep> steps, bool shiftAtPress = false)
    {
        const juce::Point<float> press (40.0f, 40.0f);
        knob.mouseDown (mouseEvent (knob, press, pressWith (shiftAtPress), press));

        for (const auto& step : steps)
        {
            knob.mouseDrag (mouseEvent (knob, press + juce::Point<float> (step.dx, step.dy), pressWith (step.shift), press));
            EXPECT_NEAR (knob.getValue(), step.expected, 1.0e-6) << step.dx << ", " << step.dy << (step.shift ? " shift" : "");
        }

        knob.mouseUp (mouseEvent (knob, press, pressWith (false), press));
    }

    struct KnobFixture : public ::testing::Test
    {
        KnobFixture()
        {
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setRange (0.0, 1.0);
            knob.setBounds (0, 0, 80, 80);
        }

        InteractiveSlider knob;
    };

    /** A test knob: an opaque green square with a red pointer bar at twelve o'clock. */
    juce::Image pointerImage()
    {
        juce::Image image (juce::Image::ARGB, 160, 160, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::lime);
        g.setColour (juce::Colours::red);
        g.fillRect (72, 0, 16, 60);
        return image;
    }

    void drawKnob (PhatLookAndFeel& lookAndFeel, juce::Rectangle<int> area, float sliderPos,
                           float start, float end, juce::Image& target)
    {
        juce::Slider slider;
        target = juce::Image (juce::Image::ARGB, 120, 100, true);
        juce::Graphics g (target);
        lookAndFeel.drawRotarySlider (g, area.getX(), area.getY(), area.getWidth(), area.getHeight(), sliderPos, start, end, slider);
    }

    bool isRed (juce::Colour c)   { return c.getRed() > 200 && c.getGreen() < 60 && c.getAlpha() > 200; }
    bool isGreen (juce::Colour c) { return c.getGreen() > 200 && c.getRed() < 60 && c.getAlpha() > 200; }
}

TEST_F (KnobFixture, showsNoValueBox)
{
    // A knob shows its value by its angle alone: the slider holds no text box.
    EXPECT_EQ (knob.getNumChildComponents(), 0);
}

TEST_F (KnobFixture, fullRangeIsFiveHundredPixelsAndFourThousandWithShift)
{
    drag (knob, { { 0.0f, -125.0f, false, 0.25 }, { 0.0f, -250.0f, false, 0.5 }, { 0.0f, -600.0f, false, 1.0 } });

    knob.setValue (0.0);
    drag (knob, { { 250.0f, 0.0f, false, 0.5 } });

    knob.setValue (0.0);
    drag (knob, { { 0.0f, -250.0f, true, 1.0 / 16.0 } }, true);

    knob.setValue (0.5);
    drag (knob, { { 0.0f, 250.0f, false, 0.0 } });
}

TEST_F (KnobFixture, shiftInTheMiddleOfADragChangesOnlyTheSpeedOfTheRest)
{
    drag (knob, {
        { 0.0f, -100.0f, false, 0.2 },
        { 0.0f, -100.0f, true, 0.2 },            // Shift pressed: no jump
        { 0.0f, -300.0f, true, 0.2 + 0.05 },
        { 0.0f, -300.0f, false, 0.25 },          // Shift released: no jump
        { 0.0f, -350.0f, false, 0.35 },
        { 50.0f, -350.0f, false, 0.45 },
    });

    knob.setValue (0.5);
    drag (knob, {
        { 0.0f, -400.0f, true, 0.6 },
        { 0.0f, -400.0f, false, 0.6 },
        { 0.0f, -300.0f, false, 0.4 },
    }, true);
}

TEST_F (KnobFixture, disabledKnobDoesNotMove)
{
    knob.setEnabled (false);
    drag (knob, { { 0.0f, -250.0f, false, 0.0 } });
}

TEST (PhatLookAndFeel, loadsTheEmbeddedKnobImage)
{
    PhatLookAndFeel lookAndFeel;
    ASSERT_TRUE (lookAndFeel.knobImage.isValid());
    EXPECT_EQ (lookAndFeel.knobImage.getWidth(), 160);
    EXPECT_EQ (lookAndFeel.knobImage.getHeight(), 160);

    PhatLookAndFeel second;
    EXPECT_EQ (second.knobImage.getPixelData(), lookAndFeel.knobImage.getPixelData()) << "one decoded image per process";

    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (juce::FontOptions ("Arial", 12.0f, 0))).get(),
               montserratMediumTypeface().get());
    EXPECT_EQ (lookAndFeel.getTypefaceForFont (juce::Font (juce::FontOptions ("Jost", 12.0f, 0))).get(),
               jostBlackTypeface().get());
}

TEST (PhatLookAndFeel, knobImageIsRotatedScaledAndCentred)
{
    PhatLookAndFeel lookAndFeel;
    lookAndFeel.knobImage = pointerImage();
    const auto pi = juce::MathConstants<float>::pi;
    juce::Image image;

    // 80 x 80: scale 0.5; unrotated the pointer is at the top middle.
    drawKnob (lookAndFeel, { 0, 0, 80, 80 }, 0.0f, 0.0f, pi, image);
    EXPECT_TRUE (isRed (image.getPixelAt (40, 10)));
    EXPECT_TRUE (isGreen (image.getPixelAt (40, 50)));
    EXPECT_TRUE (isGreen (image.getPixelAt (1, 1)));
    EXPECT_EQ (image.getPixelAt (81, 40).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (40, 81).getAlpha(), 0);

    // Half-way through a 0..pi travel the pointer points right, rotated about the knob's centre.
    drawKnob (lookAndFeel, { 0, 0, 80, 80 }, 0.5f, 0.0f, pi, image);
    EXPECT_TRUE (isRed (image.getPixelAt (70, 40)));
    EXPECT_TRUE (isGreen (image.getPixelAt (40, 10)));

    // The same, from -pi/2 to pi/2 at the end of the travel.
    drawKnob (lookAndFeel, { 0, 0, 80, 80 }, 1.0f, -pi / 2.0f, pi / 2.0f, image);
    EXPECT_TRUE (isRed (image.getPixelAt (70, 40)));

    // 100 x 80 at (5, 7): scale 0.5, centred with 10 pixels free on each side.
    drawKnob (lookAndFeel, { 5, 7, 100, 80 }, 0.0f, 0.0f, pi, image);
    EXPECT_EQ (image.getPixelAt (14, 40).getAlpha(), 0);
    EXPECT_TRUE (isGreen (image.getPixelAt (16, 40)));
    EXPECT_TRUE (isGreen (image.getPixelAt (93, 40)));
    EXPECT_EQ (image.getPixelAt (96, 40).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (55, 6).getAlpha(), 0);
    EXPECT_TRUE (isRed (image.getPixelAt (55, 12)));
    EXPECT_TRUE (isGreen (image.getPixelAt (55, 85)));
    EXPECT_EQ (image.getPixelAt (55, 88).getAlpha(), 0);
}

TEST (PhatLookAndFeel, undecodableImageFallsBackToTheStandardKnob)
{
    PhatLookAndFeel lookAndFeel;
    const char garbage[] = "not a png at all";
    lookAndFeel.knobImage = juce::ImageCache::getFromMemory (garbage, sizeof (garbage));
    ASSERT_FALSE (lookAndFeel.knobImage.isValid());

    juce::Image fallback, reference;
    drawKnob (lookAndFeel, { 0, 0, 80, 80 }, 0.3f, 0.0f, 5.0f, fallback);

    juce::LookAndFeel_V4 standard;
    juce::Slider slider;
    reference = juce::Image (juce::Image::ARGB, 120, 100, true);
    {
        juce::Graphics g (reference);
        standard.drawRotarySlider (g, 0, 0, 80, 80, 0.3f, 0.0f, 5.0f, slider);
    }

    int painted = 0;

    for (int y = 0; y < 100; ++y)
    {
        for (int x = 0; x < 120; ++x)
        {
            ASSERT_EQ (fallback.getPixelAt (x, y).getARGB(), reference.getPixelAt (x, y).getARGB());
            painted += fallback.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        }
    }

    EXPECT_GT (painted, 100);
}

TEST (StripNegativeZero, onlyANegativeZeroLosesItsSign)
{
    struct Case { const char* text; const char* expected; };
    const Case cases[] = {
        { "-0.00", "0.00" }, { "-0", "0" }, { "-0 dB", "0 dB" }, { "-0,00 ms", "0,00 ms" }, { "-00.0", "00.0" },
        { "-0,5", "-0,5" }, { "-0.01", "-0.01" }, { "-.0", "-.0" }, { "-", "-" }, { "-1.0", "-1.0" },
        { "0.0", "0.0" }, { "", "" }, { "-0.0-1", "0.0-1" }, { "-dB", "-dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (stripNegativeZero (c.text), juce::String (c.expected)) << c.text;
}
