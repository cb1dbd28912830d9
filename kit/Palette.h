#pragma once

#include <juce_graphics/juce_graphics.h>

/** The interface colours, each written once. Code that paints with one may give it a local name for
    the role it plays there (a button's fill, a meter's background) that refers back to this palette.

    These are inline variables: any file-scope constant that copies one is initialised after it,
    because this header is included before that constant is defined. */
namespace Palette
{
inline const juce::Colour ink { 0xff1c1c1c };           // near black: dark text, pressed fills
inline const juce::Colour charcoal { 0xff2d2d2d };      // dark fills: buttons, fields, meters, knob dots
inline const juce::Colour graphite { 0xff383838 };      // hover fills, scroll tracks
inline const juce::Colour slate { 0xff4c4c4c };         // default button fills, dialog windows
inline const juce::Colour grey { 0xff8e8e8e };          // muted text, menu hover
inline const juce::Colour silver { 0xffe6e7e8 };        // light fills, the small knobs' discs
inline const juce::Colour cream { 0xfff2f0e9 };         // light text
inline const juce::Colour red { 0xffc01c2c };           // the meters' top zone
inline const juce::Colour accent { 0xffd368ac };        // toggled-on fills, caret
inline const juce::Colour lightAccent { 0xffdc91c2 };   // the accent under the pointer
inline const juce::Colour warning { 0xffb84444 };       // the flash of a slot that cannot be pasted
} // namespace Palette
