#pragma once

#include "kit/Fonts.h"

/** The look of the editor's call-out boxes: no background, no border; the box shows only its
    content, which paints its own panel. Everything else, the embedded typefaces included, comes
    from QelGlobalLNF. Every open editor shares one instance (see the editor's
    getSharedCalloutLookAndFeel). */
class TransparentCalloutLookAndFeel : public QelGlobalLNF
{
public:
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox&) override;
};
