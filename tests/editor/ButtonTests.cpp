// What a click on each of the editor's buttons does; the information and advanced panels with the
// click-away closer; the links that the MANUAL and WEBSITE buttons open.

#include "editor/EditorTestSupport.h"
#include "editor/dialog/QelDialog.h"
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
            inside (*editor).openUrl() = [this] (const juce::URL& url)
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

    const auto in = inside (e);
    for (BarButton* button : { &in.previousPresetButton(), &in.nextPresetButton(), &in.slotAButton(), &in.slotBButton(),
                               &in.advancedToggleButton(), &in.manualButton(), &in.websiteButton(), &in.shortcutsButton(),
                               &in.limiterModeButton(), &in.polarityButton(), &in.filterPlacementButton(), &in.channelModeButton() })
    {
        inside (e).buttonFlash().setVisible (false);
        click (*button);
        EXPECT_TRUE (inside (e).buttonFlash().isVisible()) << button->getButtonText();
        EXPECT_EQ (inside (e).buttonFlash().getParentComponent(), button->getParentComponent()) << button->getButtonText();
        EXPECT_EQ (inside (e).buttonFlash().getBounds(), button->getBounds()) << button->getButtonText();
        testing_support::pumpMessages (5);
    }

    inside (e).buttonFlash().setVisible (false);
    e.buttonClicked (&inside (e).presetDisplayButton());
    EXPECT_FALSE (inside (e).buttonFlash().isVisible());
}

TEST_F (Buttons, aAndBSwitchSlotsAndShowTheSlotsPreset)
{
    auto& e = *editor;
    writeFactoryPresets();
    processor.prepareToPlay (48000.0, 512);
    e.loadPresetEntry ("Factory/Glue Factory");
    ASSERT_EQ (inside (e).presetDisplayButton().getButtonText(), " Glue Factory ");

    click (inside (e).slotBButton());
    EXPECT_FALSE (processor.isStateA);
    EXPECT_TRUE (inside (e).slotBButton().selected);
    EXPECT_FALSE (inside (e).slotAButton().selected);
    EXPECT_TRUE (processor.slotHasBaseline[1]);

    // Slot B has its own preset; loading one there leaves A's name alone.
    e.loadPresetEntry ("Factory/Punchy Pancakes");
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Punchy Pancakes ");

    click (inside (e).slotAButton());
    EXPECT_TRUE (processor.isStateA);
    EXPECT_TRUE (inside (e).slotAButton().selected);
    EXPECT_FALSE (inside (e).slotBButton().selected);
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Glue Factory ");

    // A click on the active slot changes nothing but still flashes it.
    inside (e).buttonFlash().setVisible (false);
    click (inside (e).slotAButton());
    EXPECT_TRUE (processor.isStateA);
    EXPECT_TRUE (inside (e).slotAButton().selected);
    EXPECT_TRUE (inside (e).buttonFlash().isVisible());
    EXPECT_EQ (inside (e).presetDisplayButton().getButtonText(), " Glue Factory ");
}

TEST_F (Buttons, shortcutsButtonTurnsTheShortcutsOffAndOn)
{
    auto& e = *editor;
    ASSERT_TRUE (processor.uiShortcutsEnabled);

    for (auto expected : { false, true })
    {
        click (inside (e).shortcutsButton());
        EXPECT_EQ (processor.uiShortcutsEnabled.load(), expected);
        EXPECT_EQ (inside (e).shortcutsButton().getToggleState(), expected);
        EXPECT_EQ (inside (e).shortcutsButton().customFill, expected ? Palette::accent : Palette::charcoal);
    }
}

TEST_F (Buttons, channelModeRestylesOnceTheClickHasMovedTheParameter)
{
    auto& e = *editor;
    ASSERT_EQ (inside (e).channelModeButton().getButtonText(), "STEREO");

    recorder.clear();
    click (inside (e).channelModeButton());
    EXPECT_EQ (plain ("channelMode"), 1.0f);
    EXPECT_TRUE (recorder.isOneGesture ("channelMode"));

    testing_support::pumpMessages (5);
    EXPECT_EQ (inside (e).channelModeButton().getButtonText(), "DUAL MONO");

    // A posted restyle that arrives after the window has closed does nothing.
    click (inside (e).channelModeButton());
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
    ASSERT_FALSE (inside (e).advancedPanel().isVisible());

    click (inside (e).advancedToggleButton());
    EXPECT_TRUE (inside (e).advancedPanel().isVisible());
    EXPECT_EQ (inside (e).advancedToggleButton().getButtonText(), "-");

    click (inside (e).advancedToggleButton());
    EXPECT_FALSE (inside (e).advancedPanel().isVisible());
    EXPECT_EQ (inside (e).advancedToggleButton().getButtonText(), "+");

    // The panel and the header stay above the dimmer.
    setPlain ("bypassOn", 1.0f);
    e.timerCallback();
    EXPECT_GT (e.getIndexOfChildComponent (&inside (e).advancedPanel()), e.getIndexOfChildComponent (&inside (e).bypassDimmer()));
    EXPECT_GT (e.getIndexOfChildComponent (&inside (e).slotAButton()), e.getIndexOfChildComponent (&inside (e).bypassDimmer()));
}

TEST_F (Buttons, theHitboxTogglesTheInformationPanelAndAClickAwayClosesItOnce)
{
    auto& e = *editor;
    ASSERT_FALSE (inside (e).infoPanel().isVisible());

    click (inside (e).panelToggleHitbox());
    EXPECT_TRUE (inside (e).infoPanel().isVisible());
    EXPECT_TRUE (inside (e).closerRegistered());

    // A click inside the panel or on the hit-box is no click away.
    for (auto point : { inside (e).infoPanel().getBounds().getCentre(), inside (e).infoPanel().getPosition(),
                        inside (e).panelToggleHitbox().getBounds().getCentre() })
        EXPECT_FALSE (e.isClickOutsideInfoPanel (e.localPointToGlobal (point))) << point.toString();

    for (auto point : { inside (e).infoPanel().getBounds().getBottomRight(), juce::Point<int> (400, 300), juce::Point<int> (150, 20) })
        EXPECT_TRUE (e.isClickOutsideInfoPanel (e.localPointToGlobal (point))) << point.toString();

    // A click on the bare window reaches both the editor and its global closer: one close.
    const auto away = pressAt (e, { 400, 480 });
    e.mouseDown (away);
    inside (e).mouseCloser().mouseDown (away);
    EXPECT_TRUE (inside (e).infoPanel().isVisible());   // closes after the click, not during it
    testing_support::pumpMessages (10);
    EXPECT_FALSE (inside (e).infoPanel().isVisible());
    EXPECT_FALSE (inside (e).closerRegistered());

    // The hit-box opens it again, and closes it through its own click.
    click (inside (e).panelToggleHitbox());
    EXPECT_TRUE (inside (e).infoPanel().isVisible());
    click (inside (e).panelToggleHitbox());
    testing_support::pumpMessages (10);
    EXPECT_FALSE (inside (e).infoPanel().isVisible());

    // A click away on another control closes the panel as well.
    click (inside (e).panelToggleHitbox());
    inside (e).mouseCloser().mouseDown (pressAt (inside (e).vedoKnob(), inside (e).vedoKnob().getLocalBounds().getCentre()));
    testing_support::pumpMessages (10);
    EXPECT_FALSE (inside (e).infoPanel().isVisible());

    // Closed already when the posted close arrives: it stays closed.
    click (inside (e).panelToggleHitbox());
    inside (e).mouseCloser().mouseDown (pressAt (e, { 300, 300 }));
    e.toggleInfoPanel();
    testing_support::pumpMessages (10);
    EXPECT_FALSE (inside (e).infoPanel().isVisible());
}

TEST_F (Buttons, anOpenDialogKeepsTheInformationPanelOpen)
{
    auto& e = *editor;
    e.toggleInfoPanel();
    ASSERT_TRUE (inside (e).infoPanel().isVisible());

    QelDialog::showConfirmDialog (&e, "Delete Preset", "Sure?", "Delete", "Cancel", [] (int) {});
    ASSERT_EQ (inside (e).dialogCount(), 1);
    EXPECT_FALSE (e.isClickOutsideInfoPanel (e.localPointToGlobal (juce::Point<int> (400, 300))));
    inside (e).mouseCloser().mouseDown (pressAt (e, { 400, 300 }));
    testing_support::pumpMessages (10);
    EXPECT_TRUE (inside (e).infoPanel().isVisible());
}

TEST_F (Buttons, manualAndWebsiteOpenTheirAddressesThroughTheLinkSeam)
{
    click (inside (*editor).manualButton());
    click (inside (*editor).websiteButton());

    ASSERT_EQ (openedUrls.size(), 2);
    EXPECT_EQ (openedUrls[0], "https://www.qelvox.com/vortane/manual");
    EXPECT_EQ (openedUrls[1], "https://www.qelvox.com");

    // Without a seam a click opens nothing and does not fail.
    inside (*editor).openUrl() = nullptr;
    click (inside (*editor).manualButton());
    EXPECT_EQ (openedUrls.size(), 2);
}
