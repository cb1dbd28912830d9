#include "kit/IOVerticalSlider.h"

#include "kit/Fonts.h"
#include "kit/InteractiveSlider.h"

namespace
{
constexpr int readoutBoxSize = 60;
constexpr float readoutFontHeight = 18.0f;
constexpr juce::uint32 valueHoldMs = 1500;
constexpr float readoutFadeMs = 250.0f;

enum ReadoutState
{
    idle = 0,
    touched = 1,
    released = 2,
    fadingValueOut = 3,
    fadingNameIn = 4
};

struct TrackGeometry
{
    int readoutHeight, trackArea, thumbRadius, top, bottomPad, trackHeight;
};

TrackGeometry trackGeometry (int height, int thumbSize)
{
    TrackGeometry g {};
    g.readoutHeight = juce::jmin (height, readoutBoxSize);
    g.trackArea = height - g.readoutHeight;
    g.thumbRadius = juce::jmax (2, juce::roundToInt (0.75 * thumbSize) + 2);
    g.top = juce::jmin (g.thumbRadius, g.trackArea);
    g.bottomPad = juce::jmin (juce::jmax (g.thumbRadius, thumbSize), g.trackArea - g.top);
    g.trackHeight = g.trackArea - g.top - g.bottomPad;
    return g;
}
} // namespace

int IOVerticalSlider::IoInteractionLnf::getSliderThumbRadius (juce::Slider& slider)
{
    if (auto* io = dynamic_cast<IOVerticalSlider*> (&slider))
        return trackGeometry (io->getHeight(), io->thumbSize).thumbRadius;

    return juce::LookAndFeel_V4::getSliderThumbRadius (slider);
}

juce::Slider::SliderLayout IOVerticalSlider::IoInteractionLnf::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;

    if (auto* io = dynamic_cast<IOVerticalSlider*> (&slider))
    {
        const auto g = trackGeometry (io->getHeight(), io->thumbSize);
        layout.sliderBounds = { 0, g.top, io->getWidth(), g.trackHeight };
    }
    else
    {
        layout.sliderBounds = slider.getLocalBounds();
    }

    return layout;
}

IOVerticalSlider::IOVerticalSlider (juce::String nameToShow)
    : name (std::move (nameToShow))
{
    setLookAndFeel (&interactionLnf);
    setSliderStyle (LinearVertical);
    setTextBoxStyle (NoTextBox, false, 0, 0);
    setWantsKeyboardFocus (false);
    setMouseDragSensitivity (dragPixels);

    // Host automation and attachment updates move the thumb at once.
    onValueChange = [this] { repaint(); };
}

IOVerticalSlider::~IOVerticalSlider()
{
    if (&getLookAndFeel() == &interactionLnf)
        setLookAndFeel (nullptr);
}

void IOVerticalSlider::setThumbSize (int size)
{
    thumbSize = size;
    resized(); // JUCE maps the mouse over a track whose ends depend on the thumb size
    repaint();
}

void IOVerticalSlider::tick (juce::uint32 nowMs)
{
    const auto elapsed = (juce::uint32) (nowMs - readoutStampMs);
    const auto fade = juce::jlimit (0.0f, 1.0f, (float) elapsed / readoutFadeMs);

    switch (readoutState)
    {
        case released:
            if (elapsed >= valueHoldMs)
            {
                readoutState = fadingValueOut;
                readoutStampMs = nowMs;
            }
            break;

        case fadingValueOut:
            readoutAlpha = 1.0f - fade;

            if (fade >= 1.0f)
            {
                showValue = false;
                readoutState = fadingNameIn;
                readoutStampMs = nowMs;
            }

            repaint();
            break;

        case fadingNameIn:
            readoutAlpha = fade;
            repaint();

            if (fade >= 1.0f)
                readoutState = idle;
            break;

        default:
            break;
    }
}

void IOVerticalSlider::mouseDown (const juce::MouseEvent& e)
{
    const auto fine = e.mods.isShiftDown();
    setSliderSnapsToMousePosition (! fine);
    setMouseDragSensitivity (fine ? fineDragPixels : dragPixels);

    pressY = anchorY = lastDragY = e.position.y;
    pressProportion = anchorProportion = valueToProportionOfLength (getValue());
    fineDragActive = fine;
    reanchored = false;

    juce::Slider::mouseDown (e);
    showTouchedReadout();
}

void IOVerticalSlider::mouseDrag (const juce::MouseEvent& e)
{
    const auto fine = e.mods.isShiftDown();
    const auto pixels = fine ? fineDragPixels : dragPixels;
    setMouseDragSensitivity (pixels);

    auto y = e.position.y;

    // JUCE measures a relative drag from the press; after a change of speed, feed it the position
    // that gives the value reached so far plus the travel since the change at the new speed.
    if (! getSliderSnapsToMousePosition())
    {
        if (fine != fineDragActive)
        {
            anchorY = lastDragY;
            anchorProportion = valueToProportionOfLength (getValue());
            fineDragActive = fine;
            reanchored = true;
        }

        if (reanchored)
        {
            const auto wanted = anchorProportion + (double) (anchorY - e.position.y) / pixels;
            y = (float) ((double) pressY - (wanted - pressProportion) * pixels);
        }
    }

    lastDragY = e.position.y;

    if (isEnabled())
        juce::Slider::mouseDrag (e.withNewPosition (juce::Point<float> (e.position.x, y)));

    showTouchedReadout();
}

void IOVerticalSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    setSliderSnapsToMousePosition (true);
    readoutState = released;
    readoutStampMs = juce::Time::getMillisecondCounter();
}

bool IOVerticalSlider::hitTest (int x, int y)
{
    const auto g = trackGeometry (getHeight(), thumbSize);
    const auto firstY = g.top - g.thumbRadius;

    return x >= 0 && x < juce::jmax (getWidth(), 0)
           && y >= firstY && y < firstY + juce::jmax (g.trackHeight + 2 * g.thumbRadius, 0);
}

void IOVerticalSlider::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto geo = trackGeometry (h, thumbSize);
    const auto t = (float) thumbSize;

    const auto minimum = getMinimum();
    const auto maximum = getMaximum();
    const auto p = maximum > minimum ? juce::jlimit (0.0, 1.0, (getValue() - minimum) / (maximum - minimum)) : 0.0;

    const auto d = 1.5f * t;
    const auto cx = (float) (w / 2);
    const auto cy = (float) geo.top + (float) geo.trackHeight - (float) p * (float) geo.trackHeight;
    const juce::Rectangle<float> thumb (cx - 0.75f * t, cy - 0.75f * t, d, d);

    const auto shadowWidth = 2.025f * t;
    const auto shadowHeight = 0.675f * t;
    const auto shadowLeft = cx - 1.0125f * t;
    const auto splitY = juce::roundToInt (cy);

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, 0, w, splitY);
        const juce::Rectangle<float> ellipse (shadowLeft, thumb.getY() - 0.54f * t, shadowWidth, shadowHeight);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x0d000000), 0.0f, ellipse.getBottom(),
                                                 juce::Colour (0x00000000), 0.0f, ellipse.getY(), false));
        g.fillEllipse (ellipse);
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, splitY, w, h - splitY);
        const juce::Rectangle<float> ellipse (shadowLeft, thumb.getBottom() - 0.135f * t, shadowWidth, shadowHeight);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x66000000), 0.0f, ellipse.getY(),
                                                 juce::Colour (0x00000000), 0.0f, ellipse.getBottom(), false));
        g.fillEllipse (ellipse);
    }

    g.setColour (juce::Colours::white);
    g.fillEllipse (thumb);

    const auto text = showValue ? stripNegativeZero (getTextFromValue (getValue())) : name;
    g.setFont (juce::Font (montserratFont (readoutFontHeight)));
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (juce::jlimit (0.0f, 1.0f, readoutAlpha) * 255.0f)));
    g.drawText (text,
                juce::Rectangle<int> ((w - readoutBoxSize) / 2,
                                      (geo.readoutHeight - readoutBoxSize) / 2 - thumbSize + geo.trackArea,
                                      readoutBoxSize, readoutBoxSize),
                juce::Justification::centred, false);
}

void IOVerticalSlider::showTouchedReadout()
{
    showValue = true;
    readoutAlpha = 1.0f;
    readoutState = touched;
    repaint();
}
