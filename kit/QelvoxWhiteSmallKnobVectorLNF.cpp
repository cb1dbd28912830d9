#include "kit/QelvoxWhiteSmallKnobVectorLNF.h"

#include "kit/Palette.h"

#include <cmath>

namespace
{
const auto discColour = Palette::silver;
const auto dotColour = Palette::charcoal;
constexpr float dotDistance = 0.625f;
constexpr float dotRadius = 0.125f;
} // namespace

QelvoxWhiteSmallKnobVectorLNF& qelvoxWhiteSmallKnobVectorLnf()
{
    static QelvoxWhiteSmallKnobVectorLNF instance;
    return instance;
}

QelvoxWhiteSmallKnobVectorLNF::~QelvoxWhiteSmallKnobVectorLNF() = default;

void QelvoxWhiteSmallKnobVectorLNF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                                      juce::Slider&)
{
    const auto d = (float) juce::jmin (width, height);
    const auto cx = (float) x + (float) width / 2.0f;
    const auto cy = (float) y + (float) height / 2.0f;
    const auto r = d / 2.0f;

    g.setColour (discColour);
    g.fillEllipse (cx - r, cy - r, d, d);

    // Measured from the middle of the arc, so the dot points up there whatever the arc's extent.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle)
                       - (rotaryStartAngle + rotaryEndAngle) / 2.0f - juce::MathConstants<float>::halfPi;
    const auto dotX = cx + std::cos (angle) * dotDistance * r;
    const auto dotY = cy + std::sin (angle) * dotDistance * r;
    const auto dr = dotRadius * r;

    g.setColour (dotColour);
    g.fillEllipse (dotX - dr, dotY - dr, 2.0f * dr, 2.0f * dr);
}
