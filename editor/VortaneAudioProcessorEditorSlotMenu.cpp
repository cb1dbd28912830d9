// The A/B slot menu, the process-wide slot clipboard, and the editor's copies of the two slots.

#include "editor/VortaneAudioProcessorEditor.h"

void VortaneAudioProcessorEditor::showSlotMenu (int, BarButton&) {}
void VortaneAudioProcessorEditor::closeSlotMenu() {}

bool VortaneAudioProcessorEditor::copySlotState (int)
{
    return false;
}

bool VortaneAudioProcessorEditor::pasteSlotState (int)
{
    return false;
}

bool VortaneAudioProcessorEditor::loadSlotCopies (int)
{
    return false;
}

void VortaneAudioProcessorEditor::refreshSlot (int) {}
