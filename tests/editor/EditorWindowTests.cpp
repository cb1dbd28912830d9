// The window as built: its size, its children with their parents, bounds, visibility and order,
// its painting, and how it starts on a processor in another slot or on a mono bus.

#include "editor/EditorTestSupport.h"

#include "VortaneBinaryData.h"

#include <algorithm>

using namespace editortest;

namespace
{
    int zIndex (juce::Component& c)
    {
        // Returns the child's position in its parent's child list, where a higher index is painted
        // later and so sits above a lower one. A component without a parent gives -1.
        return c.getParentComponent() != nullptr ? c.getParentComponent()->getIndexOfChildComponent (&c) : -1;
    }

    // One expected row of the layout. The name only labels failure messages. The other fields are
    // compared against what the built editor reports.
    struct Child
    {
        const char* name;
        juce::Component* component;
        juce::Component* parent;
        // In the parent's own coordinates, as getBounds reports them. For example, manualButton at
        // (56, 152) inside infoPanel at (8, 72) lies at (64, 224) in the editor.
        juce::Rectangle<int> bounds;
        // The component's own visibility flag as isVisible returns it, so children of a hidden
        // panel are still listed as visible.
        bool visible;
    };

    // Builds the table from the editor it is given, so the pointers are fresh after a test reopens
    // the window.
    std::vector<Child> childTable (VortaneAudioProcessorEditor& e)
    {
        // The three possible parents, taken once so that each row can point at the one it expects.
        juce::Component* editor = &e;
        juce::Component* info = &inside (e).infoPanel();
        juce::Component* advanced = &inside (e).advancedPanel();

        // The header is a row of abutting or evenly spaced buttons. Previous ends at 136 + 32 =
        // 168, where the display starts. The display ends at 168 + 176 = 344, where next starts.
        // Next ends at 376, and A, B and "+" follow at 382, 422 and 462, each 34 wide with 6
        // between. The dimmer's 64 + 464 = 528 reaches the window's bottom.
        return {
            { "previousPresetButton",  &inside (e).previousPresetButton(),  editor,   { 136, 15, 32, 34 },   true },
            { "presetDisplayButton",   &inside (e).presetDisplayButton(),   editor,   { 168, 15, 176, 34 },  true },
            { "nextPresetButton",      &inside (e).nextPresetButton(),      editor,   { 344, 15, 32, 34 },   true },
            { "slotAButton",           &inside (e).slotAButton(),           editor,   { 382, 15, 34, 34 },   true },
            { "slotBButton",           &inside (e).slotBButton(),           editor,   { 422, 15, 34, 34 },   true },
            { "advancedToggleButton",  &inside (e).advancedToggleButton(),  editor,   { 462, 15, 34, 34 },   true },
            { "sensitivityKnob",       &inside (e).sensitivityKnob(),       editor,   { 150, 112, 80, 80 },  true },
            { "outputKnob",            &inside (e).outputKnob(),            editor,   { 277, 112, 80, 80 },  true },
            { "vedoKnob",              &inside (e).vedoKnob(),              editor,   { 215, 192, 80, 80 },  true },
            { "bypassButton",          &inside (e).bypassButton(),          editor,   { 232, 360, 48, 48 },  true },
            { "ledImageComponent",     &inside (e).ledImageComponent(),     editor,   { 224, 288, 64, 64 },  true },
            { "inputMeter",            &inside (e).inputMeter(),            editor,   { 64, 176, 8, 176 },   true },
            { "outputMeter",           &inside (e).outputMeter(),           editor,   { 440, 176, 8, 176 },  true },
            { "inputFader",            &inside (e).inputFader(),            editor,   { 38, 162, 60, 266 },  true },
            { "outputFader",           &inside (e).outputFader(),           editor,   { 414, 162, 60, 266 }, true },
            { "panelToggleHitbox",     &inside (e).panelToggleHitbox(),     editor,   { 16, 0, 128, 64 },    true },
            { "infoPanel",             &inside (e).infoPanel(),             editor,   { 8, 72, 240, 288 },   false },
            { "manualButton",          &inside (e).manualButton(),          info,     { 56, 152, 128, 32 },  true },
            { "websiteButton",         &inside (e).websiteButton(),         info,     { 56, 192, 128, 32 },  true },
            { "shortcutsButton",       &inside (e).shortcutsButton(),       info,     { 56, 232, 128, 32 },  true },
            { "advancedPanel",         &inside (e).advancedPanel(),         editor,   { 256, 72, 240, 344 }, false },
            { "channelModeButton",     &inside (e).channelModeButton(),     advanced, { 56, 24, 128, 32 },   true },
            { "limiterModeButton",     &inside (e).limiterModeButton(),     advanced, { 56, 64, 128, 32 },   true },
            { "polarityButton",        &inside (e).polarityButton(),        advanced, { 56, 104, 60, 32 },   true },
            { "delayControl",          &inside (e).delayControl(),          advanced, { 124, 104, 60, 32 },  true },
            { "filterPlacementButton", &inside (e).filterPlacementButton(), advanced, { 56, 144, 128, 32 },  true },
            { "hpfKnob",               &inside (e).hpfKnob(),               advanced, { 16, 200, 64, 64 },   true },
            { "mixKnob",               &inside (e).mixKnob(),               advanced, { 88, 200, 64, 64 },   true },
            { "lpfKnob",               &inside (e).lpfKnob(),               advanced, { 160, 200, 64, 64 },  true },
            { "hpfOverlay",            &inside (e).hpfOverlay(),            advanced, { 16, 272, 64, 16 },   true },
            { "mixOverlay",            &inside (e).mixOverlay(),            advanced, { 88, 272, 64, 16 },   true },
            { "lpfOverlay",            &inside (e).lpfOverlay(),            advanced, { 160, 272, 64, 16 },  true },
            { "versionLabel",          &inside (e).versionLabel(),          advanced, { 16, 304, 208, 16 },  true },
            { "bypassDimmer",          &inside (e).bypassDimmer(),          editor,   { 0, 64, 512, 464 },   false },
        };
    }

    using EditorWindow = EditorFixture;
}

TEST_F (EditorWindow, isAFixed512By528WindowThatTheProcessorCreates)
{
    EXPECT_EQ (editor->getWidth(), 512);
    EXPECT_EQ (editor->getHeight(), 528);
    EXPECT_FALSE (editor->isResizable());

    // The fixture's editor is dropped first, so the processor has no active editor and
    // createEditorIfNeeded must build a new one rather than hand back the existing one.
    editor.reset();
    std::unique_ptr<juce::AudioProcessorEditor> created (processor.createEditorIfNeeded());
    EXPECT_NE (dynamic_cast<VortaneAudioProcessorEditor*> (created.get()), nullptr);
    // The new window must also be registered with the processor as its active editor.
    EXPECT_EQ (processor.getActiveEditor(), created.get());
}

TEST_F (EditorWindow, everyChildHasItsParentBoundsAndVisibility)
{
    for (const auto& child : childTable (*editor))
    {
        // Tags every failure inside the loop with the row's name, since the checks themselves are
        // identical.
        SCOPED_TRACE (child.name);
        EXPECT_EQ (child.component->getParentComponent(), child.parent);
        EXPECT_EQ (child.component->getBounds(), child.bounds);
        EXPECT_EQ (child.component->isVisible(), child.visible);
    }

    // The overlays that show only when they flash sit hidden over the editor.
    for (auto* overlay : { &inside (*editor).presetLoadFlash(), &inside (*editor).buttonFlash() })
    {
        // The two flashes are not in the table, so their parent and hidden state are checked here.
        EXPECT_EQ (overlay->getParentComponent(), editor.get());
        EXPECT_FALSE (overlay->isVisible());
    }

    // Nothing else is a child: the table covers the whole window.
    EXPECT_EQ (editor->getNumChildComponents(), 21);
    // The editor's 21 children are its 19 table rows plus the two flashes, and the panels' counts
    // equal their table rows. A new child therefore has to be added both to the table and to these
    // counts.
    EXPECT_EQ (inside (*editor).infoPanel().getNumChildComponents(), 3);
    EXPECT_EQ (inside (*editor).advancedPanel().getNumChildComponents(), 12);
}

TEST_F (EditorWindow, metersSitBehindTheirFadersAndTheOverlaysAboveTheControls)
{
    auto& e = *editor;
    // The meter has the lower index, so it is painted first and the fader draws over it.
    EXPECT_LT (zIndex (inside (e).inputMeter()), zIndex (inside (e).inputFader()));
    EXPECT_LT (zIndex (inside (e).outputMeter()), zIndex (inside (e).outputFader()));

    // The dimmer covers the whole pedal below the header.
    const auto in = inside (e);
    // The casts give the initializer list one element type, since the controls are of different
    // classes. getName labels a failing control.
    for (juce::Component* control : { (juce::Component*) &in.sensitivityKnob(), (juce::Component*) &in.outputKnob(), (juce::Component*) &in.vedoKnob(),
                                      (juce::Component*) &in.inputFader(), (juce::Component*) &in.outputFader(),
                                      (juce::Component*) &in.inputMeter(), (juce::Component*) &in.outputMeter(),
                                      (juce::Component*) &in.bypassButton(), (juce::Component*) &in.ledImageComponent(),
                                      (juce::Component*) &in.panelToggleHitbox() })
        EXPECT_LT (zIndex (*control), zIndex (inside (e).bypassDimmer())) << control->getName();

    // The flashes are the top two children, the button flash last.
    const auto count = e.getNumChildComponents();
    // The last index is painted last. The button flash is therefore above everything, including
    // the preset-load flash one below it.
    EXPECT_EQ (zIndex (inside (e).buttonFlash()), count - 1);
    EXPECT_EQ (zIndex (inside (e).presetLoadFlash()), count - 2);
}

TEST_F (EditorWindow, childrenTakeTheirSettings)
{
    auto& e = *editor;

    const auto in = inside (e);
    // All six sliders, large and small, share the same drag style, have no text box and take no
    // keyboard focus.
    for (auto* knob : { &in.sensitivityKnob(), &in.outputKnob(), &in.vedoKnob(), &in.hpfKnob(), &in.mixKnob(), &in.lpfKnob() })
    {
        EXPECT_EQ (knob->getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        EXPECT_FALSE (knob->getWantsKeyboardFocus());
    }

    // The large knobs take the editor's look, the small ones the one shared small-knob look.
    EXPECT_EQ (&inside (e).sensitivityKnob().getLookAndFeel(), &inside (e).phatLookAndFeel());
    // The small knobs share one look object with each other, and it is a different one from the
    // editor's.
    EXPECT_EQ (&inside (e).hpfKnob().getLookAndFeel(), &inside (e).mixKnob().getLookAndFeel());
    EXPECT_NE (&inside (e).hpfKnob().getLookAndFeel(), &inside (e).phatLookAndFeel());

    // Both faders carry the same thumb size and the labels drawn for them.
    EXPECT_EQ (inside (e).inputFader().thumbSize, 16);
    EXPECT_EQ (inside (e).outputFader().thumbSize, 16);
    EXPECT_EQ (inside (e).inputFader().name, "IN");
    EXPECT_EQ (inside (e).outputFader().name, "OUT");

    // The bypass button uses one valid image for both states and draws it only while pressed.
    EXPECT_TRUE (inside (e).bypassButton().drawOnlyWhenDown);
    EXPECT_TRUE (inside (e).bypassButton().onImage.isValid());
    EXPECT_EQ (inside (e).bypassButton().offImage, inside (e).bypassButton().onImage);
    // The LED's image is 128 wide, while the component it sits in is 64 wide.
    EXPECT_EQ (inside (e).ledImageComponent().getImage().getWidth(), 128);

    // Both flags start true so that getInterceptsMouseClicks has to overwrite them for the checks
    // to pass.
    bool selfClicks = true, childClicks = true;
    inside (e).ledImageComponent().getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    // The same variables are reused; the call writes both again for the dimmer. Neither the LED
    // nor the dimmer takes clicks on itself.
    inside (e).bypassDimmer().getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);

    // The dimmer is opaque black with square corners. The preset-load flash is white and rounds
    // none of its four corners.
    EXPECT_EQ (inside (e).bypassDimmer().flashColour, juce::Colour (0xff000000));
    EXPECT_EQ (inside (e).bypassDimmer().cornerSize, 0.0f);
    EXPECT_EQ (inside (e).presetLoadFlash().flashColour, juce::Colour (0xffffffff));
    EXPECT_FALSE (inside (e).presetLoadFlash().roundTopLeft || inside (e).presetLoadFlash().roundTopRight
                  || inside (e).presetLoadFlash().roundBottomRight || inside (e).presetLoadFlash().roundBottomLeft);

    EXPECT_EQ (inside (e).versionLabel().getText(), "VORTANE v1.2.3");
    // Wrapped in a Justification so that both sides of the comparison have the same type.
    EXPECT_EQ (inside (e).versionLabel().getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (inside (e).versionLabel().findColour (juce::Label::textColourId), juce::Colour (0xffffffff));

    // Each overlay is bound to the knob directly above it.
    EXPECT_EQ (inside (e).hpfOverlay().attachedSlider, &inside (e).hpfKnob());
    EXPECT_EQ (inside (e).mixOverlay().attachedSlider, &inside (e).mixKnob());
    EXPECT_EQ (inside (e).lpfOverlay().attachedSlider, &inside (e).lpfKnob());
    // Concatenating the three labels checks all of them, in order, in one comparison.
    EXPECT_EQ (inside (e).hpfOverlay().labelText + inside (e).mixOverlay().labelText + inside (e).lpfOverlay().labelText, "hpfmixlpf");
    EXPECT_EQ (inside (e).mixOverlay().unitMode, 1);
    // The filter overlays must have unit modes that sum to 0, while the mix overlay uses mode 1.
    EXPECT_EQ (inside (e).hpfOverlay().unitMode + inside (e).lpfOverlay().unitMode, 0);

    // The shortcuts button is marked by a "role" property rather than by its type.
    EXPECT_EQ (inside (e).shortcutsButton().getProperties()["role"].toString(), "shortcut");
    // The display fires on mouse-down. Advanced, channel mode, polarity and filter placement
    // toggle on click, while slot A and the limiter mode do not.
    EXPECT_TRUE (inside (e).presetDisplayButton().getTriggeredOnMouseDown());
    EXPECT_TRUE (inside (e).advancedToggleButton().getClickingTogglesState());
    EXPECT_FALSE (inside (e).slotAButton().getClickingTogglesState());
    EXPECT_TRUE (inside (e).channelModeButton().getClickingTogglesState());
    EXPECT_TRUE (inside (e).polarityButton().getClickingTogglesState());
    EXPECT_TRUE (inside (e).filterPlacementButton().getClickingTogglesState());
    EXPECT_FALSE (inside (e).limiterModeButton().getClickingTogglesState());

    // The header reads as one bar "<" display ">" with round A, B and "+".
    EXPECT_TRUE (inside (e).previousPresetButton().roundTopLeft && inside (e).previousPresetButton().roundBottomLeft);
    // Only the outer corners of the bar are rounded: previous on its left, next on its right, and
    // the display on neither side.
    EXPECT_FALSE (inside (e).previousPresetButton().roundTopRight || inside (e).previousPresetButton().roundBottomRight);
    EXPECT_TRUE (inside (e).nextPresetButton().roundTopRight && inside (e).nextPresetButton().roundBottomRight);
    EXPECT_FALSE (inside (e).nextPresetButton().roundTopLeft || inside (e).nextPresetButton().roundBottomLeft);
    EXPECT_EQ (inside (e).presetDisplayButton().cornerRadius, 0.0f);

    // Every header button fills on hover.
    for (auto* button : { &inside (e).previousPresetButton(), &inside (e).nextPresetButton(), &inside (e).presetDisplayButton(),
                          &inside (e).slotAButton(), &inside (e).slotBButton(), &inside (e).advancedToggleButton() })
        EXPECT_TRUE (button->hoverFill);
}

TEST_F (EditorWindow, paintsTheBackgroundArtworkAtHalfItsSize)
{
    // A scale of 1.0 keeps snapshot pixels at window coordinates, so they line up with the
    // expected image.
    const auto snapshot = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);

    // The artwork as the editor should draw it, and nothing else.
    const auto artwork = juce::ImageCache::getFromMemory (VortaneBinaryData::background_png, VortaneBinaryData::background_pngSize);
    // The artwork is 1024 wide, and drawing it into 512 x 528 halves it. If its size differs, the
    // expected image would not mean half size, so the test stops here.
    ASSERT_EQ (artwork.getWidth(), 1024);
    // Starts cleared, so only the artwork is in the reference.
    juce::Image expected (juce::Image::ARGB, 512, 528, true);
    {
        juce::Graphics g (expected);
        // fillDestination stretches the image to fill both dimensions of the 512 x 528 area.
        g.drawImage (artwork, expected.getBounds().toFloat(), juce::RectanglePlacement::fillDestination);
    }

    // Points that no child covers: the header's right end, the pedal's face and its corner screws.
    for (auto point : { juce::Point<int> (505, 5), juce::Point<int> (256, 500), juce::Point<int> (30, 92),
                        juce::Point<int> (482, 504), juce::Point<int> (200, 300), juce::Point<int> (6, 300) })
    {
        // Hidden children are not drawn into the snapshot. So (30, 92), inside the hidden info
        // panel, and (200, 300) show only the background.
        const auto got = snapshot.getPixelAt (point.x, point.y);
        const auto want = expected.getPixelAt (point.x, point.y);
        // A tolerance of 2 per colour channel allows for rounding in the resampling. Alpha is not
        // compared.
        EXPECT_TRUE (std::abs (got.getRed() - want.getRed()) <= 2 && std::abs (got.getGreen() - want.getGreen()) <= 2
                     && std::abs (got.getBlue() - want.getBlue()) <= 2)
            << point.toString() << ": " << got.toDisplayString (true) << " instead of " << want.toDisplayString (true);
    }
}

TEST_F (EditorWindow, anotherSizeMovesOnlyTheDimmerWhichCoversEverythingBelowTheHeader)
{
    struct Size { int width, height; juce::Rectangle<int> dimmer; };

    // Each size gives a dimmer of width by height minus 64. 700 - 64 gives 636, and 40 - 64 is
    // expected to come out as height 0. The last entry restores the default size.
    for (const auto& size : { Size { 600, 700, { 0, 64, 600, 636 } }, Size { 300, 40, { 0, 64, 300, 0 } },
                              Size { 512, 528, { 0, 64, 512, 464 } } })
    {
        editor->setSize (size.width, size.height);
        EXPECT_EQ (inside (*editor).bypassDimmer().getBounds(), size.dimmer);

        for (const auto& child : childTable (*editor))
        {
            // Every other child keeps its fixed bounds from the table at every size.
            if (child.component != &inside (*editor).bypassDimmer())
            {
                EXPECT_EQ (child.component->getBounds(), child.bounds) << child.name << " at " << size.width << " x " << size.height;
            }
        }
    }
}

TEST_F (EditorWindow, opensOnTheProcessorsActiveSlot)
{
    // A fresh processor opens on slot A.
    EXPECT_TRUE (inside (*editor).slotAButton().selected);
    EXPECT_FALSE (inside (*editor).slotBButton().selected);

    // The slots exist once the host has prepared the processor.
    processor.prepareToPlay (48000.0, 512);
    // Switching to B must clear isStateA, or the rest of the test would not exercise slot B.
    processor.selectSlotB();
    ASSERT_FALSE (processor.isStateA);
    // Names for slot A and slot B in that order. The display is expected to show B's name without
    // its folder part.
    processor.setSlotPresetNames ("Factory/Default", "Factory/Glue Factory");
    // The window is reopened so that it starts from the changed processor state.
    openEditor();

    EXPECT_TRUE (inside (*editor).slotBButton().selected);
    EXPECT_FALSE (inside (*editor).slotAButton().selected);
    // Trimmed, so any spaces padding the display's text do not affect the comparison.
    EXPECT_EQ (inside (*editor).presetDisplayButton().getButtonText().trim(), "Glue Factory");
}

TEST_F (EditorWindow, opensOnABypassedProcessorWithTheLedOffAndTheDimmerComing)
{
    // The default state: not bypassed, LED shown, no dimmer.
    EXPECT_TRUE (inside (*editor).ledImageComponent().isVisible());
    EXPECT_FALSE (inside (*editor).bypassDimmerShown());

    // Bypass is set before the window opens, so the new window must pick it up at start.
    setPlain ("bypassOn", 1.0f);
    openEditor();

    EXPECT_FALSE (inside (*editor).ledImageComponent().isVisible());
    // Both the editor's flag and the dimmer's own visibility are expected to be on.
    EXPECT_TRUE (inside (*editor).bypassDimmerShown());
    EXPECT_TRUE (inside (*editor).bypassDimmer().isVisible());
}

TEST_F (EditorWindow, readsTheChannelCountsOfTheMainBuses)
{
    // The fixture's default layout gives two channels on each main bus.
    EXPECT_EQ (inside (*editor).inputChannels(), 2);
    EXPECT_EQ (inside (*editor).outputChannels(), 2);

    // The window is closed before the layout changes and reopened afterwards, so it reads the new
    // counts when it starts.
    editor.reset();
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // If the processor refuses mono, the checks below would test nothing, so the test stops.
    ASSERT_TRUE (processor.setBusesLayout (mono));
    openEditor();

    EXPECT_EQ (inside (*editor).inputChannels(), 1);
    EXPECT_EQ (inside (*editor).outputChannels(), 1);
    // On mono buses the channel mode button reads "MONO".
    EXPECT_EQ (inside (*editor).channelModeButton().getButtonText(), "MONO");
}
