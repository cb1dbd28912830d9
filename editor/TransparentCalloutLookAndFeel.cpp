/*
 * Call-out boxes get no drawn background and no border, so only their content shows.
 */
#include "editor/TransparentCalloutLookAndFeel.h"

void TransparentCalloutLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&)
{
}

int TransparentCalloutLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&)
{
    return 0;
}
