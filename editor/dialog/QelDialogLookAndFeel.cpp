#include "editor/dialog/QelDialogLookAndFeel.h"

#include "kit/Palette.h"

namespace QelDialog
{
namespace
{
constexpr float fieldCornerSize = 12.0f;
constexpr float focusRimWidth = 2.0f;
const auto windowBackground = Palette::slate;
} // namespace

LookAndFeel::LookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, windowBackground);
}

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor)
{
    g.setColour (textEditor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, fieldCornerSize);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor)
{
    // The rim marks the field that typing goes to, so it shows only while the field (or its caret
    // or viewport child) holds the focus.
    if (! textEditor.hasKeyboardFocus (true))
        return;

    juce::Path rim;
    rim.addRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, fieldCornerSize);
    g.setColour (juce::Colours::white);
    g.strokePath (rim, juce::PathStrokeType (focusRimWidth, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void LookAndFeel::drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&, juce::ResizableWindow&)
{
}

void LookAndFeel::drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int, const juce::Image*, bool)
{
}
} // namespace QelDialog
