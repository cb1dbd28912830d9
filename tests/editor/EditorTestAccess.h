#pragma once

#include "editor/VortaneAudioProcessorEditor.h"

#include <functional>

/** The editor's private state that the editor tests reach, where acting as a user cannot: its clock
    and the state of its panel fades. One definition for every test executable. */
class EditorTestAccess
{
public:
    /** Puts the editor on a clock the test moves: the preset menu's reopen guard, the fades and the
        flashes read it, and so does the timer's tick. */
    static void setClock (VortaneAudioProcessorEditor& editor, std::function<juce::uint32()> clock)
    {
        editor.millisecondCounter = std::move (clock);
    }

    static bool isPanelFading (const VortaneAudioProcessorEditor& editor)
    {
        return editor.infoPanelFade.isFading() || editor.advancedPanelFade.isFading();
    }
};
