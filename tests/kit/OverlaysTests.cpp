#include "kit/ComponentFade.h"
#include "kit/EphemeralOverlay.h"
#include "kit/SmallKnobTextOverlay.h"

#include <gtest/gtest.h>

namespace
{
    // Component alpha is stored as a byte.
    constexpr float alphaTolerance = 0.5f / 255.0f + 1.0e-6f;

    struct Step
    {
        int atMs;           // relative to the overlay's first start stamp
        float alpha;
        bool visible;
    };

    void runTimeline (EphemeralOverlay& overlay, std::initializer_list<Step> steps)
    {
        const auto start = overlay.startMs;

        for (const auto& step : steps)
        {
            overlay.tick (start + static_cast<juce::uint32> (step.atMs));
            EXPECT_NEAR (overlay.getAlpha(), step.alpha, alphaTolerance) << "at " << step.atMs << " ms";
            EXPECT_EQ (overlay.isVisible(), step.visible) << "at " << step.atMs << " ms";
        }
    }

    int countPaintedPixels (juce::Component& component)
    {
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paint (g);

        int painted = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                painted += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        return painted;
    }
}

TEST (EphemeralOverlay, startsHiddenTransparentAndIgnoresTheMouse)
{
    EphemeralOverlay overlay;
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (overlay.getAlpha(), 0.0f);

    bool clicksSelf = true, clicksChildren = true;
    overlay.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_FALSE (clicksSelf);
    EXPECT_FALSE (clicksChildren);

    overlay.tick (12345);
    EXPECT_FALSE (overlay.isVisible());
}

TEST (EphemeralOverlay, pulseRisesHoldsNothingAndFallsAtTheBoundaries)
{
    EphemeralOverlay overlay;
    overlay.flash (50, 300, 0.2f, 1);
    EXPECT_TRUE (overlay.isVisible());

    runTimeline (overlay, { { 0, 0.0f, true }, { 25, 0.1f, true }, { 49, 0.196f, true }, { 50, 0.2f, true },
                            { 200, 0.1f, true }, { 349, 0.2f / 300.0f, true }, { 350, 0.0f, false }, { 400, 0.0f, false } });
}

TEST (EphemeralOverlay, repeatCountRunsPulsesBackToBack)
{
    EphemeralOverlay overlay;
    overlay.flash (50, 300, 0.2f, 2);

    runTimeline (overlay, { { 50, 0.2f, true }, { 350, 0.0f, true }, { 375, 0.1f, true }, { 400, 0.2f, true },
                            { 550, 0.1f, true }, { 700, 0.0f, false } });
}

TEST (EphemeralOverlay, degenerateFlashRunsOneMillisecondPulseAtFullPeak)
{
    EphemeralOverlay overlay;
    overlay.flash (0, 0, 2.0f, 0);

    runTimeline (overlay, { { 0, 0.0f, true }, { 1, 1.0f, true }, { 2, 0.0f, false } });
}

TEST (EphemeralOverlay, stampBeforeTheStartCountsAsNoTime)
{
    EphemeralOverlay overlay;
    overlay.flash (50, 300, 0.2f, 1);
    const auto start = overlay.startMs;

    overlay.tick (start - 5);
    EXPECT_EQ (overlay.getAlpha(), 0.0f);
    EXPECT_FALSE (overlay.fadingOut);
    EXPECT_TRUE (overlay.isVisible());

    overlay.tick (start + 25);
    EXPECT_NEAR (overlay.getAlpha(), 0.1f, alphaTolerance);

    // Across the wrap of the 32-bit counter time still runs forwards.
    overlay.startMs = 0xfffffff0u;
    overlay.fadingOut = false;
    overlay.fromAlpha = 0.0f;
    overlay.tick (0x00000009u);
    EXPECT_NEAR (overlay.getAlpha(), 0.2f * 25.0f / 50.0f, alphaTolerance);

    EXPECT_EQ (millisecondsSince (100, 99), 0u);
    EXPECT_EQ (millisecondsSince (100, 1600), 1500u);
    EXPECT_EQ (millisecondsSince (0xffffff00u, 0x100u), 0x200u);
}

TEST (EphemeralOverlay, fadeInAndHoldStaysAtThePeak)
{
    EphemeralOverlay overlay;
    overlay.fadeInAndHold (200, 0.72f);

    runTimeline (overlay, { { 0, 0.0f, true }, { 100, 0.36f, true }, { 200, 0.72f, true }, { 5000, 0.72f, true },
                            { 4000000, 0.72f, true } });
}

TEST (EphemeralOverlay, fadeOutAndHideFadesFromTheCurrentAlpha)
{
    EphemeralOverlay overlay;

    overlay.fadeOutAndHide (200);
    EXPECT_FALSE (overlay.isVisible()) << "hidden and transparent: nothing to fade";
    EXPECT_EQ (overlay.mode, EphemeralOverlay::pulse);

    overlay.fadeInAndHold (200, 0.72f);
    overlay.tick (overlay.startMs + 200);
    overlay.fadeOutAndHide (200);
    EXPECT_TRUE (overlay.fadingOut);
    EXPECT_NEAR (overlay.fromAlpha, 0.72f, alphaTolerance);

    runTimeline (overlay, { { 0, 0.72f, true }, { 100, 0.36f, true }, { 199, 0.72f / 200.0f, true }, { 200, 0.0f, false } });
}

TEST (EphemeralOverlay, paintsRoundedOnlyTheFlaggedCorners)
{
    EphemeralOverlay overlay;
    overlay.setSize (40, 30);
    overlay.flashColour = juce::Colours::white;
    overlay.roundTopRight = overlay.roundBottomLeft = false;

    juce::Image image (juce::Image::ARGB, 40, 30, true);
    juce::Graphics g (image);
    overlay.paint (g);

    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (39, 29).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (39, 0).getAlpha(), 250);
    EXPECT_GT (image.getPixelAt (0, 29).getAlpha(), 250);
    EXPECT_EQ (image.getPixelAt (20, 15).getARGB(), 0xffffffffu);

    overlay.cornerSize = 0.0f;
    overlay.roundTopRight = overlay.roundBottomLeft = true;
    EXPECT_EQ (countPaintedPixels (overlay), 40 * 30);
}

TEST (SmallKnobTextOverlay, valueTextRoundsAndNamesTheUnit)
{
    juce::Slider slider;
    slider.setRange (-10.0, 100.0);

    SmallKnobTextOverlay overlay;
    EXPECT_EQ (overlay.makeValueText(), "");

    overlay.attachedSlider = &slider;

    struct Case { double value; int unitMode; const char* text; };
    const Case cases[] = {
        { 44.5, 1, "44%" }, { 45.5, 1, "46%" }, { -0.4, 1, "0%" }, { 99.6, 1, "100%" },
        { 20.0, 0, "20hz" }, { 20.0, 2, "20hz" }, { -3.7, 0, "-4hz" },
    };

    for (const auto& c : cases)
    {
        slider.setValue (c.value, juce::dontSendNotification);
        overlay.unitMode = c.unitMode;
        EXPECT_EQ (overlay.makeValueText(), c.text) << c.value;
    }
}

TEST (SmallKnobTextOverlay, holdsForOneAndAHalfSecondsThenFadesInAHundredAndFifty)
{
    juce::Slider slider;
    slider.setRange (0.0, 100.0);
    slider.setValue (30.0);

    SmallKnobTextOverlay overlay;
    overlay.attachedSlider = &slider;
    overlay.unitMode = 1;

    overlay.refreshText();
    overlay.endDisplay (10);
    EXPECT_EQ (overlay.displayState, SmallKnobTextOverlay::idle) << "idle ignores refresh and release";
    EXPECT_EQ (overlay.valueText, "");

    overlay.beginDisplay();
    EXPECT_EQ (overlay.displayState, SmallKnobTextOverlay::showing);
    EXPECT_EQ (overlay.valueText, "30%");
    slider.setValue (31.0);
    overlay.refreshText();
    EXPECT_EQ (overlay.valueText, "31%");

    overlay.tick (999999);
    EXPECT_EQ (overlay.displayState, SmallKnobTextOverlay::showing) << "no fade while dragging";

    slider.setValue (32.0);
    overlay.endDisplay (1000);
    EXPECT_EQ (overlay.displayState, SmallKnobTextOverlay::holding);
    EXPECT_EQ (overlay.valueText, "32%");

    struct Step { juce::uint32 atMs; int state; float valueAlpha; };
    const Step steps[] = {
        { 900, SmallKnobTextOverlay::holding, 1.0f },   // a stamp before the release
        { 2499, SmallKnobTextOverlay::holding, 1.0f },
        { 2500, SmallKnobTextOverlay::fading, 1.0f },
        { 2575, SmallKnobTextOverlay::fading, 0.5f },
        { 2500, SmallKnobTextOverlay::fading, 1.0f },   // a stamp before the fade's start
        { 2649, SmallKnobTextOverlay::fading, 1.0f / 150.0f },
        { 2650, SmallKnobTextOverlay::idle, 0.0f },
        { 9000, SmallKnobTextOverlay::idle, 0.0f },
    };

    for (const auto& step : steps)
    {
        overlay.tick (step.atMs);
        EXPECT_EQ (overlay.displayState, step.state) << step.atMs;
        EXPECT_NEAR (overlay.valueAlpha, step.valueAlpha, 1.0e-5f) << step.atMs;
    }

    // Touching the knob again while the value fades brings it back at full weight.
    overlay.endDisplay (3000);
    overlay.beginDisplay();
    overlay.endDisplay (3000);
    overlay.tick (4500);
    overlay.tick (4520);
    overlay.beginDisplay();
    EXPECT_EQ (overlay.displayState, SmallKnobTextOverlay::showing);
    EXPECT_EQ (overlay.valueAlpha, 1.0f);
}

TEST (SmallKnobTextOverlay, paintsTheLabelOrTheValueByWeight)
{
    SmallKnobTextOverlay overlay;
    overlay.setSize (64, 16);
    overlay.labelText = "mix";

    EXPECT_GT (countPaintedPixels (overlay), 10) << "idle: the label";

    overlay.beginDisplay();
    EXPECT_EQ (countPaintedPixels (overlay), 0) << "no slider: no value text, and the label is faded out";

    juce::Slider slider;
    slider.setRange (0.0, 100.0);
    slider.setValue (50.0);
    overlay.attachedSlider = &slider;
    overlay.unitMode = 1;
    overlay.beginDisplay();
    EXPECT_GT (countPaintedPixels (overlay), 10);
}

TEST (ComponentFade, fadesInOnItsOwnClockAndOutHidesAtOnce)
{
    juce::Component parent, panel;
    parent.setSize (100, 100);
    parent.addChildComponent (panel);
    panel.setBounds (10, 10, 50, 50);
    ComponentFade fade (panel);

    // An opaque panel shows at once.
    fade.fadeIn (200, 1000);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getAlpha(), 1.0f);
    EXPECT_FALSE (fade.isFading());

    // Off screen there is no picture to fade: the panel hides at once and comes back transparent.
    fade.fadeOut (200, 2000);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (parent.getNumChildComponents(), 1);

    panel.setAlpha (0.0f);
    fade.fadeIn (200, 3000);
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (fade.isFading());

    for (auto [at, alpha] : { std::pair { 2990u, 0.0f }, { 3000u, 0.0f }, { 3050u, 0.25f }, { 3100u, 0.5f }, { 3199u, 0.995f } })
    {
        fade.tick (at);
        EXPECT_NEAR (panel.getAlpha(), alpha, alphaTolerance) << "at " << at;
        EXPECT_TRUE (fade.isFading());
    }

    fade.tick (3200);
    EXPECT_EQ (panel.getAlpha(), 1.0f);
    EXPECT_FALSE (fade.isFading());

    // A fade that is cut short ends where it would have.
    panel.setAlpha (0.0f);
    fade.fadeIn (200, 4000);
    fade.finish();
    EXPECT_EQ (panel.getAlpha(), 1.0f);
}
