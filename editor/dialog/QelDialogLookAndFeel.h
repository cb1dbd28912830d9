#pragma once

#include "kit/Fonts.h"

namespace QelDialog
{
/** The look that a dialog content lends to its host: rounded text fields with a white rim only
    while they have the focus, and no window chrome. */
class LookAndFeel : public QelGlobalLNF
{
public:
    LookAndFeel();

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor) override;
    void drawResizableWindowBorder (juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                    juce::ResizableWindow& window) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
};
} // namespace QelDialog
