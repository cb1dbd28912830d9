#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/* Key presses as the window delivers them. */
namespace testing_support
{
    inline const juce::KeyPress escapeKey { juce::KeyPress::escapeKey };
    inline const juce::KeyPress returnKey { juce::KeyPress::returnKey };
    inline const juce::KeyPress ctrlReturnKey { juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier, 0 };
    inline const juce::KeyPress tabKey { juce::KeyPress::tabKey };
    inline const juce::KeyPress shiftRight { juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0 };
    inline const juce::KeyPress shiftLeft { juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0 };
    inline const juce::KeyPress plainRight { juce::KeyPress::rightKey, {}, 0 };

    /** A character typed into a text field: the character is its own key code. */
    inline juce::KeyPress typed (juce::juce_wchar c) { return juce::KeyPress ((int) c, {}, c); }

    /** A letter key with modifiers, as the keyboard sends it: the key code is the lower-case
        letter, the character what the modifiers make of it. */
    inline juce::KeyPress letter (char c, int modifiers = 0)
    {
        return juce::KeyPress (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) c), juce::ModifierKeys (modifiers), (juce::juce_wchar) c);
    }

    /** Types `text` into a focused text field, replacing its selection, key by key. */
    inline void typeInto (juce::TextEditor& field, const juce::String& text)
    {
        for (auto c : text)
            field.keyPressed (typed (c));
    }
}
