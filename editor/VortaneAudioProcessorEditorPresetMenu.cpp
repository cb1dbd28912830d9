// The preset menu (its call-out, hover lock and reopen guard, the shared call-out look-and-feel)
// and the save, overwrite and delete flows behind its action rows.

#include "editor/VortaneAudioProcessorEditor.h"

void VortaneAudioProcessorEditor::showPresetMenu() {}
void VortaneAudioProcessorEditor::closePresetMenu() {}
void VortaneAudioProcessorEditor::togglePresetMenu() {}

bool VortaneAudioProcessorEditor::isPresetMenuReopenBlocked() const
{
    return false;
}

void VortaneAudioProcessorEditor::blockPresetMenuReopen() {}
void VortaneAudioProcessorEditor::refreshMenuHoverState() {}

void VortaneAudioProcessorEditor::repositionPresetCallout (juce::Component::SafePointer<VortaneAudioProcessorEditor>,
                                                           juce::Component::SafePointer<juce::Component>,
                                                           juce::Component::SafePointer<juce::Component>,
                                                           juce::Point<int>) {}

std::shared_ptr<TransparentCalloutLookAndFeel> VortaneAudioProcessorEditor::getSharedCalloutLookAndFeel (SharedCalloutLookAndFeelHolder&)
{
    return {};
}

void VortaneAudioProcessorEditor::componentVisibilityChanged (juce::Component&) {}
void VortaneAudioProcessorEditor::componentBeingDeleted (juce::Component&) {}

void VortaneAudioProcessorEditor::showSavePresetDialog() {}
void VortaneAudioProcessorEditor::handleSavePresetResult (juce::Component::SafePointer<VortaneAudioProcessorEditor>, int, juce::String) {}
void VortaneAudioProcessorEditor::savePresetNamed (juce::String) {}
void VortaneAudioProcessorEditor::showDeletePresetDialog() {}
void VortaneAudioProcessorEditor::handleDeletePresetResult (juce::Component::SafePointer<VortaneAudioProcessorEditor>, int) {}
