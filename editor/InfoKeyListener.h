#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's keyboard shortcuts: turns a key press into one of the editor's command ids and runs
    it. Holds only a SafePointer to the editor, so a key that arrives after the editor is gone is
    not consumed. Defined with the commands, in VortaneAudioProcessorEditorCommands.cpp. */
class InfoKeyListener : public juce::KeyListener
{
public:
    explicit InfoKeyListener (juce::Component* editorToServe);
    ~InfoKeyListener() override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    juce::Component::SafePointer<juce::Component> editor;

    JUCE_DECLARE_NON_COPYABLE (InfoKeyListener)
};
