// Button handling, the information and advanced panels, click-away, and the order of the children.

#include "editor/VortaneAudioProcessorEditor.h"

void VortaneAudioProcessorEditor::buttonClicked (juce::Button*) {}

void VortaneAudioProcessorEditor::toggleInfoPanel() {}
void VortaneAudioProcessorEditor::setAdvancedPanelVisible (bool) {}

bool VortaneAudioProcessorEditor::isClickOutsideInfoPanel (juce::Point<int>) const
{
    return false;
}

void VortaneAudioProcessorEditor::mouseDown (const juce::MouseEvent&) {}
void VortaneAudioProcessorEditor::QelvoxGlobalMouseCloser::mouseDown (const juce::MouseEvent&) {}

void VortaneAudioProcessorEditor::updateZOrder() {}

int VortaneAudioProcessorEditor::cycleChoiceParameter (juce::AudioProcessorValueTreeState&, const juce::String&)
{
    return 0;
}
