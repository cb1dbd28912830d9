#include "editor/VortaneAudioProcessorEditor.h"

#include "editor/InfoKeyListener.h"
#include "editor/MessageThread.h"
#include "editor/dialog/DialogKeyRouter.h"
#include "engine/PresetManager.h"
#include "kit/QelvoxWhiteSmallKnobVectorLNF.h"

#include "VortaneBinaryData.h"

#include <tuple>
#include <utility>

namespace
{
    constexpr int editorWidth = 512;
    constexpr int editorHeight = 528;
    constexpr int headerHeight = 64;
    constexpr int timerIntervalMs = 16;
    constexpr int headerCornerRadius = 12;
    constexpr int faderThumbSize = 16;

    // Fader geometry relative to the meter it stands over.
    constexpr int faderWidth = 60;
    constexpr int meterWidth = 8;
    constexpr int faderAboveMeter = 14;
    constexpr int faderHeight = 266;

    const juce::Colour dimmerColour { 0xff000000 };
    const juce::Colour presetFlashColour { 0xffffffff };
    const juce::Colour versionTextColour { 0xffffffff };
    const juce::Colour transparentBlack { 0x00000000 };

    const juce::String versionText { "VORTANE v" VORTANE_VERSION_STRING };

    constexpr int centred = juce::Justification::centred;   // 36

    juce::Image imageFromMemory (const void* data, int size)
    {
        return juce::ImageCache::getFromMemory (data, size);
    }

    VortaneAudioProcessorEditor::SharedCalloutLookAndFeelHolder& sharedCalloutLookAndFeelHolder()
    {
        static VortaneAudioProcessorEditor::SharedCalloutLookAndFeelHolder holder;
        return holder;
    }

    int mainBusChannels (const juce::Array<juce::AudioChannelSet>& buses)
    {
        return buses.isEmpty() ? 0 : buses.getReference (0).size();
    }

    /** Deletes the open dialog hosts, bottom first; a host deleted this way delivers no result. */
    void deleteDialogHosts (std::vector<std::unique_ptr<juce::Component>>& stack)
    {
        for (auto& host : stack)
            host.reset();

        stack.clear();
    }
}

//==================================================================================================
VortaneAudioProcessorEditor::VortaneAudioProcessorEditor (VortaneAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit),
      presetManager (processorToEdit.presetManager.get()),
      calloutLookAndFeel (getSharedCalloutLookAndFeel (sharedCalloutLookAndFeelHolder()))
{
    // The look-and-feel and the typefaces first: every child built below paints with them.
    setLookAndFeel (&phatLookAndFeel);
    loadEmbeddedTypefaces();

    // The parameters the timer watches.
    cacheWatchedParameters();

    // A click gives the window keyboard focus, so that its shortcuts work from then on.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    keyListener = std::make_unique<InfoKeyListener> (this);
    addKeyListener (keyListener.get());
    dialogKeyRouter = std::make_unique<QelDialog::DialogKeyRouter> (*this, [this]() -> QelDialog::EmbeddedDialogHost*
    {
        if (closing || dialogCount < 1)
            return nullptr;

        return dynamic_cast<QelDialog::EmbeddedDialogHost*> (topDialog.getComponent());
    });

    // The artwork, shared by every editor of the process through the image cache.
    backgroundImage = imageFromMemory (VortaneBinaryData::background_png, VortaneBinaryData::background_pngSize);
    ledImage = imageFromMemory (VortaneBinaryData::led_glow_png, VortaneBinaryData::led_glow_pngSize);
    footswitchImage = imageFromMemory (VortaneBinaryData::footswitch_pressed_png, VortaneBinaryData::footswitch_pressed_pngSize);

    // The three large knobs, each bound to its parameter and reset to its default by a double-click.
    for (auto [knob, attachment, parameterID] : { std::tuple { &sensitivityKnob, &sensitivityAttachment, ParamIds::pedalSensitivity },
                                                  std::tuple { &outputKnob, &outputKnobAttachment, ParamIds::pedalOutput },
                                                  std::tuple { &vedoKnob, &vedoAttachment, ParamIds::pedalVedo } })
    {
        setUpBigKnob (*knob);
        bindSlider (*knob, *attachment, parameterID);
        setDoubleClickDefault (*knob, parameterID);
    }

    // The input and output faders.
    for (auto [fader, attachment, parameterID] : { std::tuple { &inputFader, &inputGainAttachment, ParamIds::inputGain },
                                                   std::tuple { &outputFader, &outputGainAttachment, ParamIds::outputGain } })
    {
        addAndMakeVisible (*fader);
        fader->setThumbSize (faderThumbSize);
        bindSlider (*fader, *attachment, parameterID);
    }

    // The meters, behind the faders whose thumbs slide over them.
    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    inputMeter.toBehind (&inputFader);
    outputMeter.toBehind (&outputFader);
    installMeterSources();

    // The LED glow; clicks pass through it.
    addAndMakeVisible (ledImageComponent);
    ledImageComponent.setImage (ledImage);
    ledImageComponent.setInterceptsMouseClicks (false, false);

    // The footswitch: the pressed image shows only while it is held down.
    addAndMakeVisible (bypassButton);
    bypassButton.onImage = footswitchImage;

    if (bypassButton.offImage.isNull())
        bypassButton.offImage = footswitchImage;

    bypassButton.drawOnlyWhenDown = true;
    bypassButton.repaint();
    bindButton (bypassButton, bypassAttachment, ParamIds::bypassOn);

    // The two panels, hidden until asked for.
    for (auto* panel : { &advancedPanel, &infoPanel })
    {
        addAndMakeVisible (*panel);
        panel->setOpaque (false);
        panel->setVisible (false);
    }

    // The invisible hit-box over the logo, which opens and closes the information panel.
    addAndMakeVisible (panelToggleHitbox);
    panelToggleHitbox.setButtonText ({});

    for (auto colourId : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                           juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        panelToggleHitbox.setColour (colourId, transparentBlack);

    panelToggleHitbox.setWantsKeyboardFocus (false);
    hitboxLookAndFeel = std::make_unique<QelvoxHitboxLNF>();
    panelToggleHitbox.setLookAndFeel (hitboxLookAndFeel.get());
    installHitboxCallback();

    // The information panel's buttons.
    for (auto* button : { &manualButton, &websiteButton, &shortcutsButton })
    {
        infoPanel.addAndMakeVisible (*button);
        button->addListener (this);
        button->useFilledStyle();
        button->useAccentHover();
        button->setAutoContrast (true);
        button->repaint();
    }

    shortcutsButton.getProperties().set ("role", "shortcut");
    shortcutsButton.setButtonText ("SHORTCUTS");
    updateShortcutsButton();

    // The advanced panel's controls.
    advancedPanel.addAndMakeVisible (channelModeButton);
    channelModeButton.addListener (this);
    channelModeButton.setClickingTogglesState (true);
    channelModeButton.useFilledStyle();
    channelModeButton.setJustification (centred);
    channelModeButton.setCornerRadius ((float) headerCornerRadius);
    channelModeButton.setRoundedCorners (true, true, true, true);
    channelModeButton.disableHoverOutline();
    bindButton (channelModeButton, channelModeAttachment, ParamIds::channelMode);

    advancedPanel.addAndMakeVisible (limiterModeButton);
    limiterModeButton.addListener (this);
    limiterModeButton.useFilledStyle();
    limiterModeButton.setAutoContrast (true);

    advancedPanel.addAndMakeVisible (polarityButton);
    polarityButton.addListener (this);
    polarityButton.setClickingTogglesState (true);
    polarityButton.useFilledStyle();
    polarityButton.setAutoContrast (true);
    bindButton (polarityButton, polarityAttachment, ParamIds::wetPolarity);

    advancedPanel.addAndMakeVisible (delayControl);
    installDelayCallbacks();

    advancedPanel.addAndMakeVisible (filterPlacementButton);
    filterPlacementButton.addListener (this);
    filterPlacementButton.setClickingTogglesState (true);
    filterPlacementButton.useFilledStyle();
    filterPlacementButton.setAutoContrast (true);
    bindButton (filterPlacementButton, filterPlacementAttachment, ParamIds::filterPlacement);

    // The small knobs take their own range first; a bound knob then takes the parameter's.
    struct SmallKnob
    {
        InteractiveSlider& knob;
        std::unique_ptr<SliderAttachment>& attachment;
        const char* parameterID;
        double minimum, maximum, interval, skewMidPoint, startValue;
        const char* suffix;
        SmallKnobTextOverlay& overlay;
        const char* label;
        int unitMode;
    };

    for (const auto& small : { SmallKnob { hpfKnob, hpfAttachment, ParamIds::hpfHz, 10.0, 20000.0, 1.0, 1000.0, 10.0, "Hz", hpfOverlay, "hpf", 0 },
                               SmallKnob { mixKnob, mixAttachment, ParamIds::globalMix, 0.0, 100.0, 0.01, 0.0, 100.0, "%", mixOverlay, "mix", 1 },
                               SmallKnob { lpfKnob, lpfAttachment, ParamIds::lpfHz, 10.0, 20000.0, 1.0, 1000.0, 20000.0, "Hz", lpfOverlay, "lpf", 0 } })
    {
        setUpSmallKnob (small.knob);
        small.knob.setLookAndFeel (&qelvoxWhiteSmallKnobVectorLnf());
        applySmallKnobSettings (small.knob, small.minimum, small.maximum, small.interval, small.skewMidPoint,
                                small.startValue, small.suffix);
        bindSlider (small.knob, small.attachment, small.parameterID);
        setDoubleClickDefault (small.knob, small.parameterID);
        advancedPanel.addAndMakeVisible (small.knob);
        setUpKnobOverlay (small.overlay, small.knob, small.label, small.unitMode);
    }

    installSmallKnobDragCallbacks();

    advancedPanel.addAndMakeVisible (versionLabel);
    versionLabel.setText (versionText, juce::dontSendNotification);
    versionLabel.setFont (juce::Font (montserratBoldFont (16.0f)));
    versionLabel.setColour (juce::Label::textColourId, versionTextColour);
    versionLabel.setJustificationType (centred);
    versionLabel.setInterceptsMouseClicks (false, false);

    // The header row: preset navigation and display, the A/B slots and the advanced panel's toggle.
    setUpBarButton (previousPresetButton, false);
    setUpBarButton (nextPresetButton, false);

    for (auto* button : { &previousPresetButton, &nextPresetButton })
    {
        button->setLightText (true);
        button->setWantsKeyboardFocus (false);
    }

    setUpBarButton (presetDisplayButton, false);
    presetDisplayButton.setJustification (centred);
    presetDisplayButton.setLightText (true);
    presetDisplayButton.setTriggeredOnMouseDown (true);

    setUpBarButton (slotAButton, false);
    setUpBarButton (slotBButton, false);

    setUpBarButton (advancedToggleButton, true);
    installSlotMenuAndPanelCallbacks();

    // Header shapes: one rounded bar "<" display ">", then the round A, B and "+".
    for (auto* button : { &previousPresetButton, &nextPresetButton, &presetDisplayButton,
                          &slotAButton, &slotBButton, &advancedToggleButton })
    {
        button->setHoverFill (true);
        button->repaint();
        button->setCornerRadius ((float) headerCornerRadius);
        button->setRoundedCorners (true, true, true, true);
        button->repaint();
    }

    presetDisplayButton.setCornerRadius (0.0f);
    presetDisplayButton.setRoundedCorners (false, false, false, false);
    presetDisplayButton.repaint();
    previousPresetButton.setCornerRadius ((float) headerCornerRadius);
    previousPresetButton.setRoundedCorners (true, false, false, true);
    previousPresetButton.repaint();
    nextPresetButton.setCornerRadius ((float) headerCornerRadius);
    nextPresetButton.setRoundedCorners (false, true, true, false);
    nextPresetButton.repaint();

    // Overlays, above every control.
    for (auto* overlay : { &bypassDimmer, &presetLoadFlash, &buttonFlash })
    {
        addAndMakeVisible (*overlay);
        overlay->setVisible (false);
    }

    bypassDimmer.setInterceptsMouseClicks (false, false);
    bypassDimmer.flashColour = dimmerColour;
    bypassDimmer.cornerSize = 0.0f;
    bypassDimmer.repaint();

    presetLoadFlash.flashColour = presetFlashColour;
    presetLoadFlash.repaint();
    presetLoadFlash.cornerSize = 0.0f;
    presetLoadFlash.repaint();
    presetLoadFlash.roundTopLeft = presetLoadFlash.roundTopRight = false;
    presetLoadFlash.roundBottomRight = presetLoadFlash.roundBottomLeft = false;
    presetLoadFlash.repaint();

    // The main buses' channel counts: the channel-mode button works only on a stereo layout.
    const auto layout = audioProcessor.getBusesLayout();
    inputChannels = mainBusChannels (layout.inputBuses);
    outputChannels = mainBusChannels (layout.outputBuses);
    updateChannelModeButton();

    // The fixed size; resized lays everything out.
    setSize (editorWidth, editorHeight);

    // The controls, the active slot's highlight and its name and marker on the display show the
    // processor at once, and one tick runs now so that the first paint does not wait for the timer.
    syncFromParameters();
    lastSlowRefreshMs = millisecondCounter();
    startTimer (timerIntervalMs);
    timerCallback();
}

VortaneAudioProcessorEditor::~VortaneAudioProcessorEditor()
{
    // A component goes on the message thread, or on a thread that holds its lock (JUCE's VST3
    // wrapper on Linux deletes the window that way). Anywhere else the message thread could be
    // inside a callback of the window or of one of its children while they go, which nothing here
    // could prevent.
    jassert (juce::MessageManager::getInstanceWithoutCreating() == nullptr || messageThreadIsOurs());

    // From here on nothing late reaches the editor: the flag first, then the timer, whatever the
    // thread, before any member goes.
    closing = true;
    stopTimer();

    // The global click-away listener goes with the editor.
    if (closerRegistered)
    {
        juce::Desktop::getInstance().removeGlobalMouseListener (&mouseCloser);
        closerRegistered = false;
    }

    // The meters stop reading the processor and the editor.
    inputMeter.clearSources();
    outputMeter.clearSources();

    // Call-outs, animations and dialogs. Without a message manager there is no message thread
    // to close anything with: only forget the call-outs and delete the dialog hosts.
    if (messageThreadIsOurs())
    {
        infoPanelFade.finish();
        advancedPanelFade.finish();
        closePresetMenu();
        closeSlotMenu();
        stopControlAnimations();
        deleteDialogHosts (dialogStack);
        layoutDialogStack();
    }
    else
    {
        forgetCalloutsOffMessageThread();
        deleteDialogHosts (dialogStack);
        topDialog = nullptr;
        dialogCount = 0;
    }

    // Bindings go while every control still exists.
    releaseAttachments();

    // Callbacks and listeners into this editor go before the members they would reach.
    advancedToggleButton.onClick = nullptr;
    panelToggleHitbox.onClick = nullptr;

    for (auto* button : { &previousPresetButton, &nextPresetButton, &presetDisplayButton, &slotAButton,
                          &slotBButton, &advancedToggleButton, &manualButton, &websiteButton, &shortcutsButton,
                          &channelModeButton, &limiterModeButton, &polarityButton, &filterPlacementButton })
        button->removeListener (this);

    // The keyboard stops calling this editor.
    dialogKeyRouter.reset();
    removeKeyListener (keyListener.get());
    keyListener.reset();

    // Look-and-feels, before the objects they point to go with the members.
    panelToggleHitbox.setLookAndFeel (nullptr);
    hitboxLookAndFeel.reset();
    setLookAndFeel (nullptr);
}

//==================================================================================================
void VortaneAudioProcessorEditor::setUpBarButton (BarButton& button, bool clickingToggles)
{
    addAndMakeVisible (button);
    button.addListener (this);

    if (clickingToggles)
        button.setClickingTogglesState (true);
}

void VortaneAudioProcessorEditor::setUpBigKnob (InteractiveSlider& knob)
{
    addAndMakeVisible (knob);
    setUpSmallKnob (knob);
}

void VortaneAudioProcessorEditor::setUpSmallKnob (InteractiveSlider& knob)
{
    knob.setWantsKeyboardFocus (false);
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
}

void VortaneAudioProcessorEditor::setUpKnobOverlay (SmallKnobTextOverlay& overlay, InteractiveSlider& knob,
                                                    const juce::String& label, int unitMode)
{
    advancedPanel.addAndMakeVisible (overlay);
    overlay.labelText = label;
    overlay.unitMode = unitMode;
    overlay.attachedSlider = &knob;
    overlay.repaint();
}

//==================================================================================================
void VortaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImage (backgroundImage, getLocalBounds().toFloat(), juce::RectanglePlacement::fillDestination);
}

void VortaneAudioProcessorEditor::resized()
{
    previousPresetButton.setBounds (136, 15, 32, 34);
    nextPresetButton.setBounds (344, 15, 32, 34);
    presetDisplayButton.setBounds (168, 15, 176, 34);
    slotAButton.setBounds (382, 15, 34, 34);
    slotBButton.setBounds (422, 15, 34, 34);
    advancedToggleButton.setBounds (462, 15, 34, 34);

    sensitivityKnob.setBounds (150, 112, 80, 80);
    outputKnob.setBounds (277, 112, 80, 80);
    vedoKnob.setBounds (215, 192, 80, 80);
    bypassButton.setBounds (232, 360, 48, 48);
    ledImageComponent.setBounds (224, 288, 64, 64);

    inputMeter.setBounds (64, 176, meterWidth, 176);
    outputMeter.setBounds (440, 176, meterWidth, 176);

    // Each fader is centred on its meter and reaches above and below it.
    for (auto [fader, meter] : { std::pair<IOVerticalSlider*, SimpleVUMeter*> { &inputFader, &inputMeter },
                                 std::pair<IOVerticalSlider*, SimpleVUMeter*> { &outputFader, &outputMeter } })
        fader->setBounds (meter->getX() - (faderWidth - meterWidth) / 2, meter->getY() - faderAboveMeter,
                          faderWidth, faderHeight);

    inputMeter.toBehind (&inputFader);
    outputMeter.toBehind (&outputFader);

    panelToggleHitbox.setBounds (16, 0, 128, 64);

    infoPanel.setBounds (8, 72, 240, 288);
    manualButton.setBounds (56, 152, 128, 32);
    websiteButton.setBounds (56, 192, 128, 32);
    shortcutsButton.setBounds (56, 232, 128, 32);

    advancedPanel.setBounds (256, 72, 240, 344);
    channelModeButton.setBounds (56, 24, 128, 32);
    limiterModeButton.setBounds (56, 64, 128, 32);
    polarityButton.setBounds (56, 104, 60, 32);
    delayControl.setBounds (124, 104, 60, 32);
    filterPlacementButton.setBounds (56, 144, 128, 32);
    hpfKnob.setBounds (16, 200, 64, 64);
    mixKnob.setBounds (88, 200, 64, 64);
    lpfKnob.setBounds (160, 200, 64, 64);
    hpfOverlay.setBounds (16, 272, 64, 16);
    mixOverlay.setBounds (88, 272, 64, 16);
    lpfOverlay.setBounds (160, 272, 64, 16);
    versionLabel.setBounds (16, 304, 208, 16);

    // The dimmer alone follows the window: it covers everything below the header.
    bypassDimmer.setBounds (0, headerHeight, getWidth(), juce::jmax (0, getHeight() - headerHeight));

    updateZOrder();
}
