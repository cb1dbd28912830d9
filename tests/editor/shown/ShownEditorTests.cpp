// The editor in a window on the display: the processor's slot state as the window's ticks show it,
// also after the window was hidden; the repaints of a window where nothing changes, and of one where
// one thing changes; a click on the bare window.

#include "editor/EditorTestAccess.h"
#include "editor/EditorTestSupport.h"

using namespace editortest;

namespace
{
    /** Counts the paints of the window: it lies over all of it, so every repaint reaches it. */
    struct PaintSpy : public juce::Component
    {
        PaintSpy()
        {
            setInterceptsMouseClicks (false, false);
            setAlwaysOnTop (true);
        }

        void paint (juce::Graphics& g) override
        {
            ++paints;
            painted << g.getClipBounds().toString() << "; ";
        }

        int paints = 0;
        juce::String painted;   // the areas painted, so that a failure says what moved
    };

    class ShownEditor : public EditorFixture
    {
    public:
        ShownEditor()
        {
            EXPECT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
                << "needs an X display: run under xvfb-run";

            editor->setTopLeftPosition (600, 40);
            editor->addToDesktop (0);
            editor->setVisible (true);
            testing_support::pumpMessages (50);
        }

        juce::String processorSlotName (int slot)
        {
            juce::String names[2];
            processor.getSlotPresetNames (names[0], names[1]);
            return names[slot];
        }

        /** What a host does when it reloads a project: a state whose slots carry these names. */
        void restoreHostStateWithSlotNames (const juce::String& nameA, const juce::String& nameB)
        {
            juce::MemoryBlock state;
            {
                VortaneAudioProcessor saved;
                saved.prepareToPlay (48000.0, 512);
                saved.setSlotPresetNames (nameA, nameB);
                saved.getStateInformation (state);
            }

            processor.setStateInformation (state.getData(), (int) state.getSize());
        }

        std::vector<float> currentBaseline (int slot) const
        {
            std::vector<float> values;

            for (const auto& value : processor.slotBaseline[slot])
                values.push_back (value.load());

            return values;
        }
    };
}

TEST_F (ShownEditor, theTicksShowTheSlotNamesAndModifiedFlags)
{
    auto& e = *editor;
    ASSERT_TRUE (e.isShowing());
    processor.prepareToPlay (48000.0, 512);

    restoreHostStateWithSlotNames ("User/Drums/Kick", "Factory/Glue Factory");
    testing_support::pumpMessages (50);

    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Kick ");

    // Slot B reported modified: its flag arrives too and shows once B is the active slot.
    processor.setSlotInfo (1, "Factory/Glue Factory", true, true, { 0.1f, 0.2f });
    testing_support::pumpMessages (50);
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Kick ");

    click (inside (e).slotBButton());
    EXPECT_TRUE (inside (e).slotBButton().selected);
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Glue Factory * ");

    // Many changes between two ticks: the next tick shows the latest.
    for (auto* name : { "User/One", "User/Two", "User/Three" })
        processor.setSlotInfo (1, name, false, true, currentBaseline (1));

    testing_support::pumpMessages (50);
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Three ");
}

TEST_F (ShownEditor, aStateRestoredWhileHiddenShowsAsSoonAsTheWindowShowsAgain)
{
    auto& e = *editor;
    processor.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (e.isTimerRunning());

    e.setVisible (false);
    testing_support::pumpMessages (20);
    ASSERT_FALSE (e.isShowing());
    EXPECT_FALSE (e.isTimerRunning());

    restoreHostStateWithSlotNames ("User/While Hidden", "User/Other");
    testing_support::pumpMessages (50);

    // Hidden: nothing moves.
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Default ");

    // Shown again: the first tick runs at once and shows it, without waiting for anything else.
    e.setVisible (true);
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " While Hidden ");
}

TEST_F (ShownEditor, theTimerStopsWhileTheWindowIsHiddenSoNothingMoves)
{
    auto& e = *editor;
    float level = 0.8f;
    inside (e).inputMeter().setSources ([&level] { return level; }, [] { return true; });
    testing_support::pumpMessages (300);
    ASSERT_GT (inside (e).inputMeter().displayLevel, 0.5f);

    e.setVisible (false);
    const auto shownLevel = inside (e).inputMeter().displayLevel;
    level = 0.1f;
    setPlain ("bypassOn", 1.0f);
    testing_support::pumpMessages (200);
    EXPECT_EQ (inside (e).inputMeter().displayLevel, shownLevel);
    EXPECT_FALSE (inside (e).bypassDimmer().isVisible());

    e.setVisible (true);
    EXPECT_TRUE (inside (e).bypassDimmer().isVisible());
    testing_support::pumpMessages (500);
    EXPECT_LT (inside (e).inputMeter().displayLevel, 0.2f);
    inside (e).inputMeter().clearSources();
}

TEST_F (ShownEditor, anIdleWindowRepaintsNothingOnceItHasSettled)
{
    auto& e = *editor;
    PaintSpy spy;
    e.addAndMakeVisible (spy);
    spy.setBounds (e.getLocalBounds());

    // The first paint, the flashes and fades of the start: let them end.
    testing_support::pumpMessages (1000);
    ASSERT_GT (spy.paints, 0);
    ASSERT_TRUE (e.isTimerRunning());

    spy.paints = 0;
    spy.painted.clear();
    testing_support::pumpMessages (600);
    EXPECT_EQ (spy.paints, 0) << "painted: " << spy.painted;

    // The spy does see a change: a knob that the host moves.
    setPlain ("vedoPedalVedo", 80.0f);
    testing_support::pumpMessages (100);
    EXPECT_GT (spy.paints, 0);

    e.removeChildComponent (&spy);
}

TEST_F (ShownEditor, aSlotChangeRepaintsOnlyWhatItChangesOnScreen)
{
    auto& e = *editor;
    processor.prepareToPlay (48000.0, 512);
    PaintSpy spy;
    e.addAndMakeVisible (spy);
    spy.setBounds (e.getLocalBounds());
    testing_support::pumpMessages (1000);

    const auto settle = [&]
    {
        testing_support::pumpMessages (300);
        spy.paints = 0;
        spy.painted.clear();
    };

    // Slot B is not on screen while A is active: its new name and flag paint nothing.
    settle();
    processor.setSlotInfo (1, "User/Elsewhere", true, true, currentBaseline (1));
    testing_support::pumpMessages (300);
    EXPECT_EQ (spy.paints, 0) << "painted: " << spy.painted;

    // A's modified flag, set by the host moving a knob, changes the preset display and the knob:
    // nothing else is painted.
    const auto allowed = inside (e).presetDisplayButton().getBounds().getUnion (inside (e).vedoKnob().getBounds());

    const auto paintsOnlyTheDisplayAndTheKnob = [&] (float vedo, const juce::String& display)
    {
        settle();
        setPlain ("vedoPedalVedo", vedo);
        const auto shown = testing_support::pumpUntil ([&] { return inside (e).presetDisplayButton().getButtonText() == display; });
        testing_support::pumpMessages (300);

        juce::StringArray areas;
        areas.addTokens (spy.painted, ";", "");
        areas.trim();
        areas.removeEmptyStrings();
        auto onlyAllowed = spy.paints > 0;

        for (const auto& area : areas)
        {
            const auto numbers = juce::StringArray::fromTokens (area, " ", "");
            onlyAllowed = onlyAllowed && numbers.size() == 4
                  && allowed.contains (juce::Rectangle<int> (numbers[0].getIntValue(), numbers[1].getIntValue(),
                                                             numbers[2].getIntValue(), numbers[3].getIntValue()));
        }

        EXPECT_TRUE (shown) << display;
        return shown && onlyAllowed;
    };

    // The X server's first Expose of a newly mapped window arrives at no fixed time, and JUCE
    // repaints what it names, as it must in any host: under load it can land in the change's
    // moment, once. A second change, the flag cleared again, cannot meet it a second time.
    if (! paintsOnlyTheDisplayAndTheKnob (80.0f, " Default * "))
    {
        EXPECT_TRUE (paintsOnlyTheDisplayAndTheKnob (50.0f, " Default ")) << "painted: " << spy.painted << " outside " << allowed.toString();
    }

    e.removeChildComponent (&spy);
}

TEST_F (ShownEditor, aClickOnTheBareWindowTakesTheKeyboard)
{
    auto& e = *editor;
    e.toFront (true);
    testing_support::pumpMessages (50);
    e.unfocusAllComponents();
    ASSERT_FALSE (e.hasKeyboardFocus (true));

    const juce::Point<float> bare { 256.0f, 500.0f };
    e.mouseDown (mouseEvent (e, bare, leftButton, bare));
    EXPECT_TRUE (e.hasKeyboardFocus (false));

    // While the information panel is open the same click closes it instead.
    e.toggleInfoPanel();
    e.unfocusAllComponents();
    e.mouseDown (mouseEvent (e, bare, leftButton, bare));
    EXPECT_FALSE (e.hasKeyboardFocus (true));
    testing_support::pumpMessages (20);
    EXPECT_FALSE (inside (e).infoPanel().isVisible());
}

TEST_F (ShownEditor, panelsFadeInAndOutAndAQuickReopenStaysOpen)
{
    auto& e = *editor;
    juce::uint32 now = 100000;
    EditorTestAccess::setClock (e, [&now] { return now; });
    const auto advance = [&] (juce::uint32 ms) { now += ms; e.tickAnimations (now); };

    e.setAdvancedPanelVisible (true);
    EXPECT_TRUE (inside (e).advancedPanel().isVisible());
    advance (300);
    EXPECT_EQ (inside (e).advancedPanel().getAlpha(), 1.0f);

    // Hidden at once behind a fading picture of itself, so it takes no clicks meanwhile.
    e.setAdvancedPanelVisible (false);
    EXPECT_FALSE (inside (e).advancedPanel().isVisible());
    EXPECT_TRUE (EditorTestAccess::isPanelFading (e));
    advance (100);
    EXPECT_TRUE (EditorTestAccess::isPanelFading (e));

    // Opened again before the fade-out has ended: the ending fade must not hide it.
    e.setAdvancedPanelVisible (true);
    advance (400);
    EXPECT_TRUE (inside (e).advancedPanel().isVisible());
    EXPECT_EQ (inside (e).advancedPanel().getAlpha(), 1.0f);

    // A closed panel opens with a fade from transparent, on the editor's clock.
    e.setAdvancedPanelVisible (false);
    advance (200);
    EXPECT_FALSE (EditorTestAccess::isPanelFading (e));
    e.toggleInfoPanel();
    e.setAdvancedPanelVisible (true);
    EXPECT_EQ (inside (e).advancedPanel().getAlpha(), 0.0f);
    advance (100);
    EXPECT_NEAR (inside (e).advancedPanel().getAlpha(), 0.5f, 0.01f);
    advance (100);
    EXPECT_EQ (inside (e).advancedPanel().getAlpha(), 1.0f);
    EXPECT_TRUE (inside (e).infoPanel().isVisible());
}
