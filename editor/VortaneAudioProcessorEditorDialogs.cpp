// The editor's stack of open dialog hosts: pushing, removing and laying them out.

#include "editor/VortaneAudioProcessorEditor.h"

void VortaneAudioProcessorEditor::pushDialog (std::unique_ptr<juce::Component>) {}
void VortaneAudioProcessorEditor::removeDialog (juce::Component*) {}
void VortaneAudioProcessorEditor::layoutDialogStack() {}

bool VortaneAudioProcessorEditor::isTextEditorFocused()
{
    return false;
}
