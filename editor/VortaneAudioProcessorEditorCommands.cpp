// The editor's keyboard shortcuts: the key listener and the commands it runs.

#include "editor/InfoKeyListener.h"
#include "editor/VortaneAudioProcessorEditor.h"

InfoKeyListener::InfoKeyListener (juce::Component* editorToServe) : editor (editorToServe) {}
InfoKeyListener::~InfoKeyListener() = default;

bool InfoKeyListener::keyPressed (const juce::KeyPress&, juce::Component*)
{
    return false;
}

void VortaneAudioProcessorEditor::handleCommandMessage (int) {}
