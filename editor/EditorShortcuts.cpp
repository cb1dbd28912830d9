/*
 * Turns a key press into an editor command id: the letters match in either case whatever modifiers
 * are held, and the arrows step presets only with Shift.
 */
#include "editor/EditorShortcuts.h"

namespace EditorCommands
{
int commandForKey (const juce::KeyPress& key)
{
    switch (juce::CharacterFunctions::toLowerCase (key.getTextCharacter()))
    {
        case 'i': return toggleAdvancedPanel;
        case 'a': return switchSlot;
        case 'b': return toggleBypass;
        case 'c': return copySlotAcross;
        case 'p': return togglePresetMenu;
        default: break;
    }

    // A letter that matched has already returned.
    if (! key.getModifiers().isShiftDown())
        return 0;

    if (key.getKeyCode() == juce::KeyPress::rightKey)
        return nextPreset;

    if (key.getKeyCode() == juce::KeyPress::leftKey)
        return previousPreset;

    return 0;
}
} // namespace EditorCommands
