// The editor's timer, parameter sync and animations; the processor's change notifications; and the
// stop of the timer and the animated controls before the editor is torn down.

#include "editor/VortaneAudioProcessorEditor.h"

void VortaneAudioProcessorEditor::timerCallback() {}
void VortaneAudioProcessorEditor::visibilityChanged() {}
void VortaneAudioProcessorEditor::parentHierarchyChanged() {}

void VortaneAudioProcessorEditor::cacheWatchedParameters() {}
void VortaneAudioProcessorEditor::syncFromParameters() {}
void VortaneAudioProcessorEditor::tickAnimations (juce::uint32) {}

void VortaneAudioProcessorEditor::updateChannelModeButton() {}
void VortaneAudioProcessorEditor::updateFilterAndPhaseButtons() {}
void VortaneAudioProcessorEditor::updateLimiterModeButton() {}
void VortaneAudioProcessorEditor::updateShortcutsButton() {}

void VortaneAudioProcessorEditor::flashButton (juce::Button&, float) {}
void VortaneAudioProcessorEditor::flashSlotButton (int) {}

void VortaneAudioProcessorEditor::syncSlotBaseline (int) {}
void VortaneAudioProcessorEditor::recaptureSlotBaseline (int) {}

void VortaneAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*) {}
void VortaneAudioProcessorEditor::handleAsyncUpdate() {}
void VortaneAudioProcessorEditor::syncSlotPresetName (int) {}

void VortaneAudioProcessorEditor::stopControlAnimations() {}
