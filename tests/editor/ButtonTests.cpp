// What a click on each of the editor's buttons does; the information and advanced panels with the
// click-away closer; the links that the MANUAL and WEBSITE buttons open.

#include "editor/EditorTestSupport.h"
#include "kit/Palette.h"

#include "engine/ParameterHost.h"
#include "engine/PresetManager.h"
#include "support/FactoryPresets.h"

using namespace editortest;

namespace
{
    class Buttons : public EditorFixture
    {
    public:
        Buttons()
        {
            editor->openUrl = [this] (const juce::URL& url)
            {
                openedUrls.add (url.toString (true));
                return true;
            };
        }

        /** A left press and release at a point of the editor, delivered to `receiver` as from `source`. */
        static juce::MouseEvent pressAt (juce::Component& source, juce::Point<int> pointInSource)
        {
            return mouseEvent (source, pointInSource.toFloat(), leftButton, pointInSource.toFloat());
        }

        /** The five factory presets, or the default alone, in the processor's own store. */
        void writeFactoryPresets (bool defaultOnly = false)
        {
            const auto& root = processor.presetManager->getPresetRoot();

            for (const auto& file : root.findChildFiles (juce::File::findFiles, true, "*"))
                file.deleteFile();

            testing_support::writeFactoryPresets (*processor.presetManager, defaultOnly);
        }

        juce::StringArray openedUrls;
    };
}

//==================================================================================================
TEST_F (Buttons, everyBarButtonFlashesWhenClickedButThePresetDisplay)
{
    auto& e = *editor;

    // "<" and ">" reload the default: no toggle moves and flashes its own button meanwhile.
    writeFactoryPresets (true);

    for (BarButton* button : { &e.previousPresetButton, &e.nextPresetButton, &e.slotAButton, &e.slotBButton,
                               &e.advancedToggleButton, &e.manualButton, &e.websiteButton, &e.shortcutsButton,
                               &e.limiterModeButton, &e.polarityButton, &e.filterPlacementButton, &e.channelModeButton })
    {
        e.buttonFlash.setVisible (false);
        click (*button);
        EXPECT_TRUE (e.buttonFlash.isVisible()) << button->getButtonText();
        EXPECT_EQ (e.buttonFlash.getParentComponent(), button->getParentComponent()) << button->getButtonText();
        EXPECT_EQ (e.buttonFlash.getBounds(), button->getBounds()) << button->getButtonText();
        testing_support::pumpMessages (5);
    }

    e.buttonFlash.setVisible (false);
    e.buttonClicked (&e.presetDisplayButton);
    EXPECT_FALSE (e.buttonFlash.isVisible());
}

TEST_F (Buttons, aAndBSwitchSlotsAndShowTheSlotsPreset)
{
    auto& e = *editor;
    writeFactoryPresets();
    processor.prepareToPlay (48000.0, 512);
    e.loadPresetEntry ("Factory/Glue Factory");
    ASSERT_EQ (e.presetDisplayButton.getButtonText(), " Glue Factory ");

    click (e.slotBButton);
    EXPECT_FALSE (processor.isStateA);
    EXPECT_TRUE (e.slotBButton.selected);
    EXPECT_FALSE (e.slotAButton.selected);
    EXPECT_TRUE (processor.slotHasBaseline[1]);

    // Slot B has its own preset; loading one there leaves A's name alone.
    e.loadPresetEntry ("Factory/Punchy Pancakes");
    EXPECT_EQ (e.presetDisplayButton.getButtonText(), " Punchy Pancakes ");

    click (e.slotAButton);
    EXPECT_TRUE (processor.isStateA);
    EXPECT_TRUE (e.slotAButton.selected);
    EXPECT_FALSE (e.slotBButton.selected);
    EXPECT_EQ (e.presetDisplayButton.getButtonText(), " Glue Factory ");

    // A click on the active slot changes nothing but still flashes it.
    e.buttonFlash.setVisible (false);
    click (e.slotAButton);
    EXPECT_TRUE (processor.isStateA);
    EXPECT_TRUE (e.slotAButton.selected);
    EXPECT_TRUE (e.buttonFlash.isVisible());
    EXPECT_EQ (e.presetDisplayButton.getButtonText(), " Glue Factory ");
}

TEST_F (Buttons, shortcutsButtonTurnsTheShortcutsOffAndOn)
{
    auto& e = *editor;
    ASSERT_TRUE (processor.uiShortcutsEnabled);

    for (auto expected : { false, true })
    {
        click (e.shortcutsButton);
        EXPECT_EQ (processor.uiShortcutsEnabled.load(), expected);
        EXPECT_EQ (e.shortcutsButton.getToggleState(), expected);
        EXPECT_EQ (e.shortcutsButton.customFill, expected ? Palette::accent : Palette::charcoal);
    }
}

TEST_F (Buttons, channelModeRestylesOnceTheClickHasMovedTheParameter)
{
    auto& e = *editor;
    ASSERT_EQ (e.channelModeButton.getButtonText(), "STEREO");

    recorder.clear();
    click (e.channelModeButton);
    EXPECT_EQ (plain ("channelMode"), 1.0f);
    EXPECT_TRUE (recorder.isOneGesture ("channelMode"));

    testing_support::pumpMessages (5);
    EXPECT_EQ (e.channelModeButton.getButtonText(), "DUAL MONO");

    // A posted restyle that arrives after the window has closed does nothing.
    click (e.channelModeButton);
    editor.reset();
    testing_support::pumpMessages (5);
}

TEST (LimiterCycle, aPlainNumberParameterCyclesByItsRoundedValueAndAMissingOneMovesNothing)
{
    // A host whose "limiterButton" is a plain number from 0 to 3, not a choice.
    ParameterHost host { { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "limiterButton", 1 },
                                                                         "Limiter", 0.0f, 3.0f, 3.0f) } };

    auto& value = *host.state.getRawParameterValue ("limiterButton");

    // 3 counts as 2 ("Aggro"), so the next mode is 0; 1.4 rounds to 1, so the next is 2.
    EXPECT_EQ (VortaneAudioProcessorEditor::cycleChoiceParameter (host.state, "limiterButton"), 0);
    EXPECT_EQ (value.load(), 0.0f);

    auto* parameter = host.state.getParameter ("limiterButton");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (1.4f));
    EXPECT_EQ (VortaneAudioProcessorEditor::cycleChoiceParameter (host.state, "limiterButton"), 2);
    EXPECT_EQ (value.load(), 2.0f);

    // No parameter: the cycle answers "Safe" and changes nothing.
    EXPECT_EQ (VortaneAudioProcessorEditor::cycleChoiceParameter (host.state, "missing"), 1);
    EXPECT_EQ (value.load(), 2.0f);
}

//==================================================================================================
TEST_F (Buttons, plusTogglesTheAdvancedPanelAboveTheDimmer)
{
    auto& e = *editor;
    ASSERT_FALSE (e.advancedPanel.isVisible());

    click (e.advancedToggleButton);
    EXPECT_TRUE (e.advancedPanel.isVisible());
    EXPECT_EQ (e.advancedToggleButton.getButtonText(), "-");

    click (e.advancedToggleButton);
    EXPECT_FALSE (e.advancedPanel.isVisible());
    EXPECT_EQ (e.advancedToggleButton.getButtonText(), "+");

    // The panel and the header stay above the dimmer.
    setPlain ("bypassOn", 1.0f);
    e.timerCallback();
    EXPECT_GT (e.getIndexOfChildComponent (&e.advancedPanel), e.getIndexOfChildComponent (&e.bypassDimmer));
    EXPECT_GT (e.getIndexOfChildComponent (&e.slotAButton), e.getIndexOfChildComponent (&e.bypassDimmer));
}

TEST_F (Buttons, theHitboxTogglesTheInformationPanelAndAClickAwayClosesItOnce)
{
    auto& e = *editor;
    ASSERT_FALSE (e.infoPanel.isVisible());

    click (e.panelToggleHitbox);
    EXPECT_TRUE (e.infoPanel.isVisible());
    EXPECT_TRUE (e.closerRegistered);

    // A click inside the panel or on the hit-box is no click away.
    for (auto point : { e.infoPanel.getBounds().getCentre(), e.infoPanel.getPosition(),
                        e.panelToggleHitbox.getBounds().getCentre() })
        EXPECT_FALSE (e.isClickOutsideInfoPanel (e.localPointToGlobal (point))) << point.toString();

    for (auto point : { e.infoPanel.getBounds().getBottomRight(), juce::Point<int> (400, 300), juce::Point<int> (150, 20) })
        EXPECT_TRUE (e.isClickOutsideInfoPanel (e.localPointToGlobal (point))) << point.toString();

    // A click on the bare window reaches both the editor and its global closer: one close.
    const auto away = pressAt (e, { 400, 480 });
    e.mouseDown (away);
    e.mouseCloser.mouseDown (away);
    EXPECT_TRUE (e.infoPanel.isVisible());   // closes after the click, not during it
    testing_support::pumpMessages (10);
    EXPECT_FALSE (e.infoPanel.isVisible());
    EXPECT_FALSE (e.closerRegistered);

    // The hit-box opens it again, and closes it through its own click.
    click (e.panelToggleHitbox);
    EXPECT_TRUE (e.infoPanel.isVisible());
    click (e.panelToggleHitbox);
    testing_support::pumpMessages (10);
    EXPECT_FALSE (e.infoPanel.isVisible());

    // A click away on another control closes the panel as well.
    click (e.panelToggleHitbox);
    e.mouseCloser.mouseDown (pressAt (e.vedoKnob, e.vedoKnob.getLocalBounds().getCentre()));
    testing_support::pumpMessages (10);
    EXPECT_FALSE (e.infoPanel.isVisible());

    // Closed already when the posted close arrives: it stays closed.
    click (e.panelToggleHitbox);
    e.mouseCloser.mouseDown (pressAt (e, { 300, 300 }));
    e.toggleInfoPanel();
    testing_support::pumpMessages (10);
    EXPECT_FALSE (e.infoPanel.isVisible());
}

TEST_F (Buttons, anOpenDialogKeepsTheInformationPanelOpen)
{
    auto& e = *editor;
    e.toggleInfoPanel();
    ASSERT_TRUE (e.infoPanel.isVisible());

    e.dialogCount = 1;
    EXPECT_FALSE (e.isClickOutsideInfoPanel (e.localPointToGlobal (juce::Point<int> (400, 300))));
    e.mouseCloser.mouseDown (pressAt (e, { 400, 300 }));
    testing_support::pumpMessages (10);
    EXPECT_TRUE (e.infoPanel.isVisible());
    e.dialogCount = 0;
}

TEST_F (Buttons, manualAndWebsiteOpenTheirAddressesThroughTheLinkSeam)
{
    click (editor->manualButton);
    click (editor->websiteButton);

    ASSERT_EQ (openedUrls.size(), 2);
    EXPECT_EQ (openedUrls[0], "https://www.qelvox.com/vortane/manual");
    EXPECT_EQ (openedUrls[1], "https://www.qelvox.com");

    // Without a seam a click opens nothing and does not fail.
    editor->openUrl = nullptr;
    click (editor->manualButton);
    EXPECT_EQ (openedUrls.size(), 2);
}
