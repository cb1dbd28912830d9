#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's command ids and the keys that trigger them. */
namespace EditorCommands
{
constexpr int toggleAdvancedPanel = 0xC3A1; // I
constexpr int switchSlot = 0xC3A2;          // A
constexpr int toggleBypass = 0xC3A3;        // B
constexpr int copySlotAcross = 0xC3A4;      // C
constexpr int togglePresetMenu = 0xC3AA;    // P
constexpr int nextPreset = 0xC3AB;          // Shift+Right
constexpr int previousPreset = 0xC3AC;      // Shift+Left

/** The command a key stands for, or 0 for none. Letters count whatever modifiers are held; the
    arrows only with Shift. */
int commandForKey (const juce::KeyPress& key);
} // namespace EditorCommands
