#pragma once

#include "editor/VortaneAudioProcessorEditor.h"

#include <functional>

/** The editor's private state that the editor tests reach: the children they act on as a user
    does and read what they show, the state a user cannot reach, its clock and the state of its
    panel fades. One definition for every test executable.

    Reach a child as `inside (editor).presetDisplayButton()`. */
class EditorTestAccess
{
public:
    explicit EditorTestAccess (VortaneAudioProcessorEditor& editorToReach) : target (editorToReach) {}

    /** Puts the editor on a clock the test moves: the preset menu's reopen guard, the click-away,
        the fades and the flashes read it, and so does the timer's tick. */
    static void setClock (VortaneAudioProcessorEditor& editor, std::function<juce::uint32()> clock)
    {
        editor.millisecondCounter = std::move (clock);
    }

    static bool isPanelFading (const VortaneAudioProcessorEditor& editor)
    {
        return editor.infoPanelFade.isFading() || editor.advancedPanelFade.isFading();
    }

    // The editor's members, in the order in which it builds them.
    auto& phatLookAndFeel() const        { return target.phatLookAndFeel; }
    auto& presetList() const             { return target.presetList; }
    auto& presetListLoaded() const       { return target.presetListLoaded; }
    auto& expandedPresetGroups() const   { return target.expandedPresetGroups; }
    auto& inputChannels() const          { return target.inputChannels; }
    auto& outputChannels() const         { return target.outputChannels; }
    auto& lastSlowRefreshMs() const      { return target.lastSlowRefreshMs; }
    auto& dialogStack() const            { return target.dialogStack; }
    auto& dialogCount() const            { return target.dialogCount; }
    auto& topDialog() const              { return target.topDialog; }
    auto& ledImageComponent() const      { return target.ledImageComponent; }
    auto& sensitivityKnob() const        { return target.sensitivityKnob; }
    auto& outputKnob() const             { return target.outputKnob; }
    auto& vedoKnob() const               { return target.vedoKnob; }
    auto& transportActiveCopy() const    { return target.transportActiveCopy; }
    auto& inputFader() const             { return target.inputFader; }
    auto& outputFader() const            { return target.outputFader; }
    auto& inputMeter() const             { return target.inputMeter; }
    auto& outputMeter() const            { return target.outputMeter; }
    auto& bypassButton() const           { return target.bypassButton; }
    auto& presetDisplayButton() const    { return target.presetDisplayButton; }
    auto& previousPresetButton() const   { return target.previousPresetButton; }
    auto& nextPresetButton() const       { return target.nextPresetButton; }
    auto& slotAButton() const            { return target.slotAButton; }
    auto& slotBButton() const            { return target.slotBButton; }
    auto& advancedToggleButton() const   { return target.advancedToggleButton; }
    auto& channelModeButton() const      { return target.channelModeButton; }
    auto& limiterModeButton() const      { return target.limiterModeButton; }
    auto& polarityButton() const         { return target.polarityButton; }
    auto& delayControl() const           { return target.delayControl; }
    auto& filterPlacementButton() const  { return target.filterPlacementButton; }
    auto& presetCallout() const          { return target.presetCallout; }
    auto& slotCallout() const            { return target.slotCallout; }
    auto& keyListener() const            { return target.keyListener; }
    auto& calloutLookAndFeel() const     { return target.calloutLookAndFeel; }
    auto& infoPanel() const              { return target.infoPanel; }
    auto& panelToggleHitbox() const      { return target.panelToggleHitbox; }
    auto& advancedPanel() const          { return target.advancedPanel; }
    auto& manualButton() const           { return target.manualButton; }
    auto& websiteButton() const          { return target.websiteButton; }
    auto& shortcutsButton() const        { return target.shortcutsButton; }
    auto& mouseCloser() const            { return target.mouseCloser; }
    auto& closerRegistered() const       { return target.closerRegistered; }
    auto& hpfKnob() const                { return target.hpfKnob; }
    auto& mixKnob() const                { return target.mixKnob; }
    auto& lpfKnob() const                { return target.lpfKnob; }
    auto& hpfOverlay() const             { return target.hpfOverlay; }
    auto& mixOverlay() const             { return target.mixOverlay; }
    auto& lpfOverlay() const             { return target.lpfOverlay; }
    auto& bypassDimmer() const           { return target.bypassDimmer; }
    auto& presetLoadFlash() const        { return target.presetLoadFlash; }
    auto& buttonFlash() const            { return target.buttonFlash; }
    auto& bypassDimmerShown() const      { return target.bypassDimmerShown; }
    auto& versionLabel() const           { return target.versionLabel; }
    auto& openUrl() const                { return target.openUrl; }

private:
    VortaneAudioProcessorEditor& target;
};

/** The editor's insides, for a test to act on and read. */
inline EditorTestAccess inside (VortaneAudioProcessorEditor& editor)
{
    return EditorTestAccess (editor);
}
