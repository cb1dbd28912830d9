#include "kit/InfoPanel.h"

#include "kit/PanelPainter.h"

namespace
{
constexpr float infoPanelCornerRadius = 12.0f;
}

void InfoPanel::paint (juce::Graphics& g)
{
    auto style = defaultPanelStyle();
    style.cornerRadius = infoPanelCornerRadius;
    drawPanel (g, getLocalBounds().toFloat(), style);
}
