#pragma once

#include "editor/PolledParameterAttachment.h"
#include "engine/ParameterLayout.h"
#include "engine/PresetLibrary.h"
#include "engine/VortaneAudioProcessor.h"
#include "kit/BarButton.h"
#include "kit/ComponentFade.h"
#include "kit/EphemeralOverlay.h"
#include "kit/Fonts.h"
#include "kit/IOVerticalSlider.h"
#include "kit/InfoPanel.h"
#include "kit/InteractiveSlider.h"
#include "kit/MsDelayForPhaseControl.h"
#include "kit/PhatLookAndFeel.h"
#include "kit/QelvoxPanelToggleHitboxButton.h"
#include "kit/SimpleVUMeter.h"
#include "kit/SmallKnobTextOverlay.h"
#include "kit/ToggleImageButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class PresetManager;
class InfoKeyListener;
class TransparentCalloutLookAndFeel;

namespace QelDialog
{
class DialogKeyRouter;
}

/** The plug-in window: the pedal artwork with every control placed over its well, a header row of
    preset and A/B buttons, and the information and advanced panels that fade in on demand.
    512 x 528 pixels, never resizable. Lives on the message thread: built, used and destroyed there,
    or by a thread that holds the message manager's lock.

    One class, its implementation split by concern:
      VortaneAudioProcessorEditor.cpp            construction, layout, painting, destruction
      VortaneAudioProcessorEditorBindings.cpp    parameter attachments and the children's callbacks
      VortaneAudioProcessorEditorSync.cpp        timer, the sync from the processor's snapshot, animations
      VortaneAudioProcessorEditorCommands.cpp    keyboard shortcuts and their commands
      VortaneAudioProcessorEditorButtons.cpp     button clicks, the two panels, click-away, z-order
      VortaneAudioProcessorEditorPresets.cpp     preset list, navigation, loading and display
      VortaneAudioProcessorEditorPresetMenu.cpp  preset menu
      VortaneAudioProcessorEditorPresetFlows.cpp the save, overwrite and delete flows
      VortaneAudioProcessorEditorSlotMenu.cpp    A/B slot menu and the slot copies
      VortaneAudioProcessorEditorDialogs.cpp     the stack of open dialogs

    The children and the state that these concerns share are private; the editor tests reach them
    through one friend, EditorTestAccess, to act on the window as a user does and read what it shows.
*/
class VortaneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Button::Listener,
                                    public juce::Timer,
                                    public juce::ComponentListener
{
public:
    static constexpr int numComparedParams = VortaneAudioProcessor::numSlotParams;

    explicit VortaneAudioProcessorEditor (VortaneAudioProcessor& processorToEdit);
    ~VortaneAudioProcessorEditor() override;

    //==============================================================================================
    // juce::Component
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;

    // juce::Button::Listener
    void buttonClicked (juce::Button* button) override;

    // juce::Timer
    void timerCallback() override;

    // juce::ComponentListener: the preset and slot call-outs
    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;

    //==============================================================================================
    /** Closes the information panel on a click anywhere outside it, while it is open. */
    class QelvoxGlobalMouseCloser : public juce::MouseListener
    {
    public:
        explicit QelvoxGlobalMouseCloser (VortaneAudioProcessorEditor* editorToServe) : editor (editorToServe) {}
        ~QelvoxGlobalMouseCloser() override = default;

        void mouseDown (const juce::MouseEvent& e) override;

    private:
        juce::Component::SafePointer<VortaneAudioProcessorEditor> editor;
    };

    /** Where every editor of the process finds the one call-out look-and-feel they share. */
    struct SharedCalloutLookAndFeelHolder
    {
        juce::SpinLock lock;
        std::weak_ptr<TransparentCalloutLookAndFeel> instance;
    };

    //==============================================================================================
    // Timer, parameter sync and animations
    void cacheWatchedParameters();

    /** Reads the processor's snapshot and shows what differs from the one shown last: the bound
        controls, the mode buttons and the bypass dimmer, the A/B highlight, the preset display and
        an open preset menu's tick. The timer's tick, and every flow that has just changed the
        processor, call it. */
    void syncFromParameters();
    void tickAnimations (juce::uint32 nowMs);
    void updateChannelModeButton();
    void updateFilterAndPhaseButtons();
    void updateLimiterModeButton();
    void updateChannelModeButton (const VortaneAudioProcessor::EditorSnapshot& state);
    void updateFilterAndPhaseButtons (const VortaneAudioProcessor::EditorSnapshot& state);
    void updateLimiterModeButton (const VortaneAudioProcessor::EditorSnapshot& state);
    void updateShortcutsButton();
    void flashButton (juce::Button& button, float peakAlpha);
    void flashSlotButton (int slot);
    void syncSlotBaseline (int slot);
    void recaptureSlotBaseline (int slot);

    /** The processor's preset name of a slot (0 A, 1 B), trimmed. */
    juce::String slotPresetName (int slot) const;

    // Button handling, panels and click-away
    void toggleInfoPanel();
    void setAdvancedPanelVisible (bool show);
    bool isClickOutsideInfoPanel (juce::Point<int> screenPosition) const;
    void updateZOrder();
    static int cycleChoiceParameter (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterID);

    // Preset list
    bool splitPresetPath (const juce::String& path, juce::String& category, juce::String& name) const;
    void refreshPresetList();
    PresetCategories buildPresetCategories() const;
    static bool comparePresetNames (bool defaultFirst, const PresetEntry& a, const PresetEntry& b);

    // Preset navigation, loading and display
    /** Loads the preset into the active slot; false when it could not be loaded (gone meanwhile,
        or no readable preset), which has been reported and changed nothing. */
    bool loadPresetEntry (const juce::String& path);
    void flashPresetDisplay();
    void stepPreset (int direction);
    juce::String findFallbackPreset();
    bool presetFileExists (const juce::String& path) const;
    bool isListedPreset (const juce::String& path) const;
    /** Shows the processor's slots as they are now, without waiting for the tick: one sync. */
    void refreshPresetDisplay();
    void showPresetDisplay (const VortaneAudioProcessor::EditorSnapshot& state);
    void stopControlAnimations();

    // Preset menu
    void showPresetMenu();
    void closePresetMenu();
    void togglePresetMenu();
    bool isPresetMenuReopenBlocked() const;
    void blockPresetMenuReopen();
    void refreshMenuHoverState();
    void forgetCalloutsOffMessageThread();   // the destructor, without a message manager
    static void repositionPresetCallout (juce::Component::SafePointer<VortaneAudioProcessorEditor> editor,
                                         juce::Component::SafePointer<juce::Component> box,
                                         juce::Component::SafePointer<juce::Component> content,
                                         juce::Point<int> pointInEditor);
    static std::shared_ptr<TransparentCalloutLookAndFeel> getSharedCalloutLookAndFeel (SharedCalloutLookAndFeelHolder& holder);

    // Save, overwrite and delete flows
    /** What a save writes: the slot that was active when the save was asked for, and its settings
        then. The answer acts on these even if the slots were switched while the question was open.
        When that slot held a user preset, the name the dialog offered for it and the preset's own
        file: a save under that name writes back there, wherever below the user folder it lies. */
    struct SaveRequest
    {
        int slot = 0;
        juce::ValueTree settings;
        juce::String offeredName;
        juce::File ownFile;
    };

    SaveRequest captureSaveRequest();
    void showSavePresetDialog();
    static void handleSavePresetResult (juce::Component::SafePointer<VortaneAudioProcessorEditor> editor, int result,
                                        juce::String text, SaveRequest request);
    void savePresetNamed (juce::String name, const SaveRequest& request, const juce::File& target,
                          const PresetFileIO::FileIdentity& replacing = {});
    void showDeletePresetDialog();
    static void handleDeletePresetResult (juce::Component::SafePointer<VortaneAudioProcessorEditor> editor, int result,
                                          int slot, const juce::String& confirmedName, const juce::File& confirmedFile,
                                          const PresetFileIO::FileIdentity& confirmedIdentity);
    void showDeleteOutcome (const PresetDeleteOutcome& outcome);

    // A/B slot menu
    void showSlotMenu (int slot, BarButton& button);
    void closeSlotMenu();
    bool copySlotState (int slot);
    bool pasteSlotState (int slot);
    void refreshSlot (int slot);

    // Dialog stack
    void pushDialog (std::unique_ptr<juce::Component> host);
    void removeDialog (juce::Component* host);   // any thread
    void layoutDialogStack();
    static bool isTextEditorFocused();

private:
    friend class EditorTestAccess;
    friend class InfoKeyListener;   // the editor's keyboard shortcuts read its state

    //==============================================================================================
    // Members, in the order in which they are built; they are destroyed in reverse.
    juce::RangedAudioParameter* comparedParams[numComparedParams] {};
    juce::RangedAudioParameter* bypassParam = nullptr;
    juce::RangedAudioParameter* filterPlacementParam = nullptr;
    juce::RangedAudioParameter* polarityParam = nullptr;
    juce::RangedAudioParameter* channelModeParam = nullptr;
    juce::RangedAudioParameter* limiterParam = nullptr;
    juce::AudioParameterChoice* limiterChoice = nullptr;
    bool shownBypass = false;
    bool shownFilterPost = false;
    bool shownPolarity = false;
    bool shownChannelMode = false;
    int shownLimiterIndex = -1;

    VortaneAudioProcessor& audioProcessor;
    PhatLookAndFeel phatLookAndFeel;
    juce::Image backgroundImage;
    PresetManager* presetManager = nullptr;   // not owned

    std::vector<PresetEntry> presetList;
    bool presetListLoaded = false;
    std::shared_ptr<const std::vector<PresetEntry>> presetListSource;   // the store's list presetList copies

    /** Where the last step stopped when it could not load the preset it reached, so that the next
        step in the same direction goes on past it: valid while the slot it was taken from still
        holds the same name. A step the other way goes on from the preset on display. */
    struct UnloadedStep
    {
        int slot = -1;
        juce::String slotName, path;
        int direction = 0;
    };

    UnloadedStep unloadedStep;
    std::map<juce::String, bool> expandedPresetGroups;

    int inputChannels = -1;
    int outputChannels = -1;
    juce::uint32 lastSlowRefreshMs = 0;

    std::vector<std::unique_ptr<juce::Component>> dialogStack;
    int dialogCount = 0;
    juce::Component::SafePointer<juce::Component> topDialog;

    juce::Image ledImage;
    juce::Image footswitchImage;
    juce::ImageComponent ledImageComponent;

    InteractiveSlider sensitivityKnob, outputKnob, vedoKnob;
    bool transportActiveCopy = true;
    IOVerticalSlider inputFader { "IN" }, outputFader { "OUT" };
    SimpleVUMeter inputMeter, outputMeter;
    ToggleImageButton bypassButton { ParamIds::bypassOn };

    BarButton presetDisplayButton { "Default", juce::Font (montserratFont (17.0f)) };
    BarButton previousPresetButton { "<", juce::Font (montserratFont (18.0f)) };
    BarButton nextPresetButton { ">", juce::Font (montserratFont (18.0f)) };
    BarButton slotAButton { "A", juce::Font (montserratFont (18.0f)) };
    BarButton slotBButton { "B", juce::Font (montserratFont (18.0f)) };
    BarButton advancedToggleButton { "+", juce::Font (montserratFont (23.0f)) };
    BarButton channelModeButton { "STEREO", juce::Font (montserratFont (15.0f)) };
    BarButton limiterModeButton { "SAFE", juce::Font (montserratFont (15.0f)) };
    BarButton polarityButton { "PH 0", juce::Font (montserratFont (15.0f)) };
    MsDelayForPhaseControl delayControl;
    BarButton filterPlacementButton { "FILTERS: POST", juce::Font (montserratFont (15.0f)) };

    // The controls follow their parameters from the timer's tick, never from a parameter listener.
    using SliderAttachment = PolledSliderAttachment;
    using ButtonAttachment = PolledButtonAttachment;
    std::unique_ptr<SliderAttachment> sensitivityAttachment;
    std::unique_ptr<SliderAttachment> outputKnobAttachment;
    std::unique_ptr<SliderAttachment> vedoAttachment;
    std::unique_ptr<SliderAttachment> inputGainAttachment;
    std::unique_ptr<SliderAttachment> outputGainAttachment;
    std::unique_ptr<SliderAttachment> hpfAttachment;
    std::unique_ptr<SliderAttachment> lpfAttachment;
    std::unique_ptr<SliderAttachment> mixAttachment;
    std::unique_ptr<ButtonAttachment> bypassAttachment;
    std::unique_ptr<ButtonAttachment> polarityAttachment;
    std::unique_ptr<ButtonAttachment> filterPlacementAttachment;
    std::unique_ptr<ButtonAttachment> channelModeAttachment;

    /** The processor's state as the window shows it now; empty until the first sync. */
    std::optional<VortaneAudioProcessor::EditorSnapshot> shownState;

    juce::Component::SafePointer<juce::Component> presetCallout;
    juce::Component::SafePointer<juce::Component> slotCallout;
    std::unique_ptr<InfoKeyListener> keyListener;
    std::unique_ptr<QelDialog::DialogKeyRouter> dialogKeyRouter;   // heard before keyListener
    std::shared_ptr<TransparentCalloutLookAndFeel> calloutLookAndFeel;
    std::unique_ptr<QelvoxHitboxLNF> hitboxLookAndFeel;

    /** Set first by the destructor; every late entry point returns at once while it is set. */
    std::atomic<bool> closing { false };

    InfoPanel infoPanel;
    QelvoxPanelToggleHitboxButton panelToggleHitbox { "qelvoxPanelToggleHitbox" };
    InfoPanel advancedPanel;
    BarButton manualButton { "MANUAL", juce::Font (montserratFont (15.0f)) };
    BarButton websiteButton { "WEBSITE", juce::Font (montserratFont (15.0f)) };
    BarButton shortcutsButton { "SHORTCUTS", juce::Font (montserratFont (15.0f)) };

    QelvoxGlobalMouseCloser mouseCloser { this };
    juce::uint32 lastClickMs = 0;
    juce::Point<int> lastClickPosition;
    bool closerRegistered = false;

    InteractiveSlider hpfKnob, mixKnob, lpfKnob;
    SmallKnobTextOverlay hpfOverlay, mixOverlay, lpfOverlay;
    EphemeralOverlay bypassDimmer, presetLoadFlash, buttonFlash;
    bool bypassDimmerShown = false;
    juce::Label versionLabel;

    /** The panels fade out through a picture of themselves, so that they take no clicks meanwhile. */
    ComponentFade infoPanelFade { infoPanel };
    ComponentFade advancedPanelFade { advancedPanel };

    /** Opens the MANUAL and WEBSITE addresses: in the default browser unless replaced. */
    std::function<bool (const juce::URL&)> openUrl { [] (const juce::URL& url) { return url.launchInDefaultBrowser(); } };

    /** The editor's clock: the reopen guard of the preset menu, the click-away and every fade and flash read it. */
    std::function<juce::uint32()> millisecondCounter { [] { return juce::Time::getMillisecondCounter(); } };

    /** Until this time the toggle that closed the preset menu does not reopen it: the click that
        closes it must not open it again. */
    juce::uint32 presetMenuReopenTime = 0;

    //==============================================================================================
    // Construction steps (VortaneAudioProcessorEditor.cpp)
    void setUpBarButton (BarButton& button, bool clickingToggles);
    void setUpBigKnob (InteractiveSlider& knob);
    void setUpSmallKnob (InteractiveSlider& knob);
    void setUpKnobOverlay (SmallKnobTextOverlay& overlay, InteractiveSlider& knob, const juce::String& label, int unitMode);

    // Click-away (VortaneAudioProcessorEditorButtons.cpp)
    bool handleClickAway (const juce::MouseEvent& e, bool& closingPanel);

    // Bindings (VortaneAudioProcessorEditorBindings.cpp)
    void bindSlider (juce::Slider& slider, std::unique_ptr<SliderAttachment>& attachment, const juce::String& parameterID);
    void bindButton (juce::Button& button, std::unique_ptr<ButtonAttachment>& attachment, const juce::String& parameterID);
    void applySmallKnobSettings (InteractiveSlider& knob, double minimum, double maximum, double interval,
                                 double skewMidPoint, double startValue, const juce::String& suffix);
    void setDoubleClickDefault (InteractiveSlider& knob, const juce::String& parameterID);
    void installMeterSources();
    void installDelayCallbacks();
    void installSmallKnobDragCallbacks();
    void installHitboxCallback();
    void installSlotMenuAndPanelCallbacks();
    void showParameterValues (const VortaneAudioProcessor::EditorSnapshot& state);
    void releaseAttachments();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VortaneAudioProcessorEditor)
};
