/*
 * Tests A/B slot switching, copying, resetting, the stored slot state, the cleaning of slot names
 * and info, and dirty tracking, all on a processor with no preset store in play. SlotFixture
 * resets both slots to defaults, delivers the change messages left over from setup, and zeroes its
 * counter. deliveredChanges then reports only the broadcasts caused by a test's own steps. The
 * file-local helpers read a slot's stored PARAM values and names, while the free setPlain and
 * plainOf helpers edit and read live plain values. The compare-text tests check that the
 * String-free displayedValuesDiffer agrees with formatValueForCompare, which dirty tracking relies
 * on. The hold tests inject millisecondCounter to set the clock.
 */
#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"
#include "engine/PlainParameters.h"
#include "engine/VortaneAudioProcessor.h"
#include "engine/ProcessorTestAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>


namespace
{
    using Access = VortaneAudioProcessorTestAccess;

    // The counter counts change broadcasts from the processor as they are delivered.
    struct ChangeCounter final : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    };

    /** The "value" of the PARAM element with this id in a slot's stored state; NaN when absent. */
    double storedValue (VortaneAudioProcessor& p, int slot, const char* id)
    {
        juce::ValueTree tree;

        if (! p.readSlotTree (slot, tree))
            return std::numeric_limits<double>::quiet_NaN();

        // The stored tree is searched child by child for the PARAM whose id matches. Its "value"
        // property is converted to double.
        for (const auto& child : tree)
            if (child.getProperty ("id").toString() == id)
                return child.getProperty ("value");

        return std::numeric_limits<double>::quiet_NaN();
    }

    juce::String nameOf (const VortaneAudioProcessor& p, int slot)
    {
        juce::String a, b;
        p.getSlotPresetNames (a, b);
        return slot == 0 ? a : b;
    }

    /** A processor whose two slots both hold the default state, slot A active with a clean baseline. */
    struct SlotFixture : ::testing::Test
    {
        // Both slots are reset and the pending messages delivered before the count is zeroed, so
        // setup broadcasts are never charged to a test.
        SlotFixture()
        {
            p.resetSlotToDefaults (0);
            p.resetSlotToDefaults (1);
            p.addChangeListener (&changes);
            Access::deliverSlotChangeMessages (p);
            changes.count = 0;
        }

        // The listener is removed in the destructor body, before the members are destroyed, so the
        // processor never keeps a pointer to a counter that has gone.
        ~SlotFixture() override { p.removeChangeListener (&changes); }

        int deliveredChanges()
        {
            // Queued slot change messages are delivered synchronously, and exchange returns the
            // count while resetting it to zero for the next check.
            Access::deliverSlotChangeMessages (p);
            return std::exchange (changes.count, 0);
        }

        VortaneAudioProcessor p;
        ChangeCounter changes;
    };
}

//==================================================================================================
TEST_F (SlotFixture, switchingKeepsUnsavedEditsOfBothSlotsAndNeverTouchesBypass)
{
    // A gets a bypass edit and two slot edits before the switch.
    setPlain (p, ParamIds::bypassOn, 1.0f);
    setPlain (p, ParamIds::inputGain, 3.0f);
    setPlain (p, ParamIds::hpfHz, 150.0f);

    p.selectSlotB();
    ASSERT_FALSE (p.isStateA);
    // B still holds the defaults: input 0 dB and high-pass at 10 Hz. Bypass stays on because it is
    // not part of a slot.
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::inputGain), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::hpfHz), 10.0f);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::bypassOn), 1.0f);
    EXPECT_GE (deliveredChanges(), 1);

    // Turning bypass off while on B must carry over to A, because bypass follows its last edit and
    // not the slot.
    setPlain (p, ParamIds::outputGain, -4.0f);
    setPlain (p, ParamIds::bypassOn, 0.0f);

    p.selectSlotA();
    ASSERT_TRUE (p.isStateA);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::inputGain), 3.0f);
    EXPECT_NEAR (plainOf (p, ParamIds::hpfHz), 150.0f, 0.01f);
    // outputGain is 0 because B's -4 edit stays in B.
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::outputGain), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::bypassOn), 0.0f);
    // A's edits are measured against its default baseline, so A is dirty.
    EXPECT_TRUE (p.slotDirty[0]);

    p.selectSlotB();
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::outputGain), -4.0f);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::inputGain), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::bypassOn), 0.0f);
    EXPECT_TRUE (p.slotDirty[1]);
}

TEST_F (SlotFixture, selectingTheActiveSlotDoesNothing)
{
    setPlain (p, ParamIds::inputGain, 2.0f);
    deliveredChanges();

    // Selecting A while A is active changes nothing: it sends no broadcast and writes nothing into
    // B.
    p.selectSlotA();

    EXPECT_TRUE (p.isStateA);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::inputGain), 2.0f);
    EXPECT_EQ (deliveredChanges(), 0);
    // B's stored input remains 0, so A's edit of 2 did not reach the inactive slot.
    EXPECT_FLOAT_EQ ((float) storedValue (p, 1, ParamIds::inputGain), 0.0f);
}

TEST (Slots, switchingToAnEmptySlotKeepsTheCurrentOne)
{
    // Without prepareToPlay, slot B holds no state. selectSlotB refuses the switch, and A remains
    // active with its edit.
    VortaneAudioProcessor p;   // no prepareToPlay: slot B has never been filled
    setPlain (p, ParamIds::inputGain, 5.0f);

    p.selectSlotB();

    EXPECT_TRUE (p.isStateA);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::inputGain), 5.0f);
}

//==================================================================================================
TEST_F (SlotFixture, copyFromTheActiveSlotTakesTheLastMoveAndTheSlotData)
{
    // A is named and its baseline captured. The vedo edit at 72 then makes A dirty.
    p.setSlotPresetAndBaseline (0, "User/Snare");
    setPlain (p, ParamIds::pedalVedo, 72.0f);   // not yet flushed into the tree's state
    ASSERT_TRUE (p.slotDirty[0]);

    // Copying a slot onto itself is expected to succeed.
    ASSERT_TRUE (p.copySlot (0, 0));
    // The copy takes A's live values, including 72, which is not yet in its stored state. It also
    // copies A's name, dirty flag and baseline into B.
    ASSERT_TRUE (p.copyActiveSlotToOther());

    EXPECT_NEAR (storedValue (p, 1, ParamIds::pedalVedo), 72.0, 1e-4);
    EXPECT_EQ (nameOf (p, 1), "User/Snare");
    EXPECT_TRUE (p.slotDirty[1]);
    EXPECT_TRUE (p.slotHasBaseline[1]);

    for (int i = 0; i < VortaneAudioProcessor::numSlotParams; ++i)
        EXPECT_FLOAT_EQ (p.slotBaseline[1][i], p.slotBaseline[0][i]) << i;

    EXPECT_TRUE (p.isStateA);
    // The copy leaves A active and playing 72.
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::pedalVedo), 72.0f);
}

TEST_F (SlotFixture, copyIntoTheActiveSlotChangesWhatIsHeardButNotBypass)
{
    // Bypass is turned on first so the check can show that the copy into A left it alone. B then
    // gets a mix of 40.
    setPlain (p, ParamIds::bypassOn, 1.0f);
    p.selectSlotB();
    setPlain (p, ParamIds::globalMix, 40.0f);
    p.selectSlotA();

    // Copying B into the active A makes B's mix of 40 live.
    ASSERT_TRUE (p.copySlot (1, 0));

    EXPECT_TRUE (p.isStateA);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::globalMix), 40.0f);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::bypassOn), 1.0f);
}

TEST (Slots, copyFromAnEmptySlotFailsAndChangesNothing)
{
    // Without prepareToPlay, B is empty, so copying from it fails and A keeps its name.
    VortaneAudioProcessor p;
    p.setSlotPresetName (0, "User/Kick");

    EXPECT_FALSE (p.copySlot (1, 0));
    EXPECT_EQ (nameOf (p, 0), "User/Kick");
}

//==================================================================================================
TEST_F (SlotFixture, resetOfTheInactiveSlotLeavesTheLiveParametersAlone)
{
    // A plays input at 6 and B stores low-pass at 5000. A is named by index while B is active. A
    // is then made active again.
    setPlain (p, ParamIds::inputGain, 6.0f);
    p.selectSlotB();
    setPlain (p, ParamIds::lpfHz, 5000.0f);
    p.setSlotPresetName (0, "User/Room");
    p.selectSlotA();

    // Resetting the inactive B rewrites only B's stored state, baseline and name.
    ASSERT_TRUE (p.resetSlotToDefaults (1));

    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::inputGain), 6.0f);
    EXPECT_EQ (nameOf (p, 0), "User/Room");
    EXPECT_EQ (nameOf (p, 1), "Factory/Default");
    // 20000 Hz is B's reset low-pass, replacing the 5000 edit.
    EXPECT_NEAR (storedValue (p, 1, ParamIds::lpfHz), 20000.0, 1e-3);
    EXPECT_TRUE (p.slotHasBaseline[1]);
    EXPECT_FALSE (p.slotDirty[1]);
    // Baseline entries are normalised. Example: 0 dB in a range of -30 to 30 gives (0 + 30) / 60 =
    // 0.5.
    EXPECT_FLOAT_EQ (p.slotBaseline[1][0], 0.5f);     // inputGain 0 dB in -30..30
    EXPECT_FLOAT_EQ (p.slotBaseline[1][11], 1.0f);    // globalMix 100 %
}

TEST_F (SlotFixture, resetOfTheActiveSlotRestoresDefaultsExceptBypass)
{
    // Bypass and two slot parameters are edited, and A is named, before the reset.
    setPlain (p, ParamIds::bypassOn, 1.0f);
    setPlain (p, ParamIds::pedalSensitivity, 9.0f);
    setPlain (p, ParamIds::limiterMode, 2.0f);
    p.setSlotPresetName (0, "User/Loud");

    ASSERT_TRUE (p.resetSlotToDefaults (0));

    // Resetting the active slot brings back sensitivity 5, limiter 0 and the Default name, with A
    // clean. Bypass stays on.
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::pedalSensitivity), 5.0f);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::limiterMode), 0.0f);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::bypassOn), 1.0f);
    EXPECT_EQ (nameOf (p, 0), "Factory/Default");
    EXPECT_FALSE (p.slotDirty[0]);
}

//==================================================================================================
TEST_F (SlotFixture, writeSlotStateStoresOnlyTheThirteenParameters)
{
    // The tree is given two extra properties, an output of 7.5, and still carries bypass, so the
    // write must strip anything that is not a slot parameter.
    auto tree = p.valueTreeState.copyState();
    tree.setProperty ("presetName", "User/Stale", nullptr);
    tree.setProperty ("isStateA", true, nullptr);
    for (auto child : tree)
        if (child.getProperty ("id").toString() == ParamIds::outputGain)
            child.setProperty ("value", 7.5, nullptr);

    juce::MemoryBlock blob;
    // The tree is serialised into the blob format that writeSlotState accepts.
    ASSERT_TRUE (stateTreeToBlob (tree, blob));   // still carries bypassOn
    ASSERT_TRUE (p.writeSlotState (1, blob));

    juce::ValueTree stored;
    ASSERT_TRUE (p.readSlotTree (1, stored));
    // Only the slot parameters survive: the extra properties and the bypass element are dropped.
    EXPECT_EQ (stored.getNumChildren(), VortaneAudioProcessor::numSlotParams);
    EXPECT_FALSE (stored.hasProperty ("presetName"));
    EXPECT_FALSE (stored.hasProperty ("isStateA"));
    EXPECT_TRUE (std::isnan (storedValue (p, 1, ParamIds::bypassOn)));
    EXPECT_DOUBLE_EQ (storedValue (p, 1, ParamIds::outputGain), 7.5);
    // Writing the inactive slot's stored state leaves the live output at 0.
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::outputGain), 0.0f);

    // An empty blob and bytes that are not a blob are both rejected, and B keeps the 7.5 it stored
    // before.
    EXPECT_FALSE (p.writeSlotState (1, {}));
    EXPECT_FALSE (p.writeSlotState (1, juce::MemoryBlock ("not a blob", 10)));
    EXPECT_DOUBLE_EQ (storedValue (p, 1, ParamIds::outputGain), 7.5);
}

TEST_F (SlotFixture, slotInfoAndNamesAreCleanedOnTheWayIn)
{
    // The name is trimmed, and baseline values are clamped into 0 to 1. Example: -1 becomes 0, 2
    // becomes 1, and NaN becomes 0.
    p.setSlotInfo (1, "  User/Tom  ", true, false, { 0.25f, -1.0f, 2.0f, std::nanf (""), 0.75f });

    EXPECT_EQ (nameOf (p, 1), "User/Tom");
    EXPECT_FALSE (p.slotHasBaseline[1]);
    EXPECT_FALSE (p.slotDirty[1]);   // no baseline, so nothing to be dirty against

    // The entries after the five given are zero-initialised, so slots with no given value are
    // expected at 0.
    const float expected[VortaneAudioProcessor::numSlotParams] { 0.25f, 0.0f, 1.0f, 0.0f, 0.75f };
    for (int i = 0; i < VortaneAudioProcessor::numSlotParams; ++i)
        EXPECT_FLOAT_EQ (p.slotBaseline[1][i], expected[i]) << i;

    // The same name with different flags is used here only to check that the dirty flag can be
    // set.
    p.setSlotInfo (1, "User/Tom", true, true, {});
    EXPECT_TRUE (p.slotDirty[1]);

    // A blank name falls back to Factory/Default. Out-of-range indices are clamped: 7 names B and
    // -3 names A.
    p.setSlotPresetName (1, "   ");
    EXPECT_EQ (nameOf (p, 1), "Factory/Default");
    p.setSlotPresetName (7, "User/High");
    p.setSlotPresetName (-3, "User/Low");
    EXPECT_EQ (nameOf (p, 1), "User/High");
    EXPECT_EQ (nameOf (p, 0), "User/Low");

    // The two-name setter cleans each name in the same way: an empty name gives the fallback, and
    // spaces are trimmed.
    p.setSlotPresetNames ("", " User/B ");
    EXPECT_EQ (nameOf (p, 0), "Factory/Default");
    EXPECT_EQ (nameOf (p, 1), "User/B");
}

TEST_F (SlotFixture, aLoadedPresetNamesTheActiveSlotAndBecomesItsBaseline)
{
    // B is made active and given a delay edit, and the broadcasts are delivered before the load so
    // that the count below covers only the load.
    p.selectSlotB();
    setPlain (p, ParamIds::delayMs, 2.5f);
    deliveredChanges();

    // The load names the active slot and takes its live values as the new baseline, which leaves B
    // clean.
    Access::callSlotPresetLoaded (p, "User/Kick");

    EXPECT_EQ (nameOf (p, 1), "User/Kick");
    EXPECT_EQ (nameOf (p, 0), "Factory/Default");
    EXPECT_TRUE (p.slotHasBaseline[1]);
    EXPECT_FALSE (p.slotDirty[1]);
    // Index 10 holds the delay, normalised in the same way as the live value of 2.5, which is 2.5
    // / 6.
    EXPECT_FLOAT_EQ (p.slotBaseline[1][10], 2.5f / 6.0f);
    EXPECT_EQ (deliveredChanges(), 1);
}

//==================================================================================================
TEST (SlotCompareText, formatsAsTheControlsShowThem)
{
    struct Case { const char* id; float value; const char* text; };

    // Gains print with two decimals, frequencies and mix as whole numbers, and switches as
    // integers. An unknown id uses two decimals.
    const Case cases[] {
        { "inputGain", 0.004f, "0.00" },
        { "inputGain", -12.345f, "-12.35" },
        { "vedoPedalVedo", 50.0f, "50.00" },
        { "hpfHz", 200.4f, "200" },
        { "hpfHz", 200.6f, "201" },
        { "lpfHz", 2.5f, "2" },          // halves go to the even neighbour
        { "globalMix", 3.5f, "4" },
        { "limiterButton", 2.0f, "2" },
        { "channelMode", 1.0f, "1" },
        { "unknownId", 1.0f, "1.00" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (VortaneAudioProcessor::formatValueForCompare (c.id, c.value), c.text) << c.id << " " << c.value;
}

TEST (SlotCompareText, stringFreeComparisonAgreesWithTheTexts)
{
    // The audio thread compares without Strings; it must decide exactly as the texts do, including
    // at rounding boundaries and around negative zero.
    juce::Random random (7);
    // The edge values include both zeros and values that sit exactly on, or within rounding of,
    // the last printed digit. Every pair of them is compared.
    const float edges[] { 0.0f, -0.0f, -0.004f, 0.004f, 0.005f, -0.005f, 0.015f, 2.675f, 1.005f,
                          199.5f, 200.5f, -29.995f, 29.995f, 0.125f, 0.375f };

    // The ids cover both the two-decimal format and the whole-number format.
    for (auto* id : { "inputGain", "vedoPedalOutput", "msDelayForPhase", "hpfHz", "globalMix", "channelMode" })
    {
        for (auto a : edges)
            for (auto b : edges)
                EXPECT_EQ (VortaneAudioProcessor::displayedValuesDiffer (id, a, b),
                           VortaneAudioProcessor::formatValueForCompare (id, a) != VortaneAudioProcessor::formatValueForCompare (id, b))
                    << id << " " << a << " " << b;

        // The fixed seed makes the run reproducible. Each b lies within 0.015 of a, so many pairs
        // fall on either side of a rounding step. ASSERT stops at the first disagreement.
        for (int i = 0; i < 20000; ++i)
        {
            const auto a = random.nextFloat() * 60.0f - 30.0f;
            const auto b = a + (random.nextFloat() - 0.5f) * 0.03f;
            ASSERT_EQ (VortaneAudioProcessor::displayedValuesDiffer (id, a, b),
                       VortaneAudioProcessor::formatValueForCompare (id, a) != VortaneAudioProcessor::formatValueForCompare (id, b))
                << id << " " << a << " " << b;
        }
    }
}

TEST_F (SlotFixture, dirtyFlagFollowsMovesThatShowOnTheControls)
{
    // Each case gives a baseline value, a move away from it, and whether that move shows on the
    // control.
    struct Case { const char* id; float baseline; float moved; bool dirty; };

    const Case cases[] {
        { ParamIds::inputGain, 0.0f, 0.004f, false },
        { ParamIds::inputGain, 0.0f, 0.02f, true },
        { ParamIds::hpfHz, 200.0f, 200.4f, false },
        { ParamIds::hpfHz, 200.0f, 200.6f, true },
        { ParamIds::limiterMode, 0.0f, 1.0f, true },
        { ParamIds::bypassOn, 0.0f, 1.0f, false },
    };

    for (const auto& c : cases)
    {
        // The baseline is captured at the case's starting value, and pending broadcasts are
        // delivered so the count only covers the move.
        setPlain (p, c.id, c.baseline);
        p.captureSlotBaseline (0);
        deliveredChanges();

        setPlain (p, c.id, c.moved);
        EXPECT_EQ (p.slotDirty[0].load(), c.dirty) << c.id << " " << c.moved;
        // A broadcast is sent only when the flag flips. A move too small to change the text sends
        // none.
        EXPECT_EQ (deliveredChanges(), c.dirty ? 1 : 0) << c.id;

        // Moving back clears the flag. It broadcasts a second time only if the move had set the
        // flag.
        setPlain (p, c.id, c.baseline);
        EXPECT_FALSE (p.slotDirty[0]) << c.id;
        EXPECT_EQ (deliveredChanges(), c.dirty ? 1 : 0) << c.id << " moving back";
    }
}

TEST_F (SlotFixture, noDirtyFlagWhileAStateIsBeingApplied)
{
    // The blob is captured with output at 8, and the baseline with output at 0. Applying the blob
    // would therefore differ from the baseline.
    setPlain (p, ParamIds::outputGain, 8.0f);
    juce::MemoryBlock louder;
    p.captureParameterState (louder);
    setPlain (p, ParamIds::outputGain, 0.0f);
    p.captureSlotBaseline (0);

    // Every parameter notification of the apply arrives while the load runs.
    ASSERT_TRUE (p.applyParameterState (louder));
    // The output becomes 8 through the apply, yet A stays clean, because the apply's own
    // notifications are not judged.
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::outputGain), 8.0f);
    EXPECT_FALSE (p.slotDirty[0]);

    {
        // The scoped Load holds the gate, so the edit of 9 made inside the braces is ignored. The
        // flag is not rechecked when the scope ends.
        const StateLoadGate::Load load (Access::chainLoadGate (p));
        setPlain (p, ParamIds::inputGain, 9.0f);
    }

    EXPECT_FALSE (p.slotDirty[0]);
}

TEST_F (SlotFixture, holdIgnoresChangesOnlyUntilItEndsWhereverTheCounterStands)
{
    // A hold of 0 means no hold. Otherwise an edit is ignored only while now is before holdUntil,
    // with the comparison made across wrap-around.
    struct Case { juce::uint32 now; juce::uint32 holdUntil; bool ignored; };

    const Case cases[] {
        { 0x80000010u, 0u, false },                        // past 2^31 with no hold set
        { 0x80000010u, 0x80000010u + 200u, true },
        { 0x80000010u, 0x80000010u - 1u, false },
        { 0xfffffff0u, 0xfffffff0u + 200u, true },         // the hold wraps past 2^32
        { 0x000000c0u, 0xfffffff0u + 200u, false },
        { 1000u, 1100u, true },
    };

    for (const auto& c : cases)
    {
        // The injected counter fixes the clock at the case's now value for every check in the
        // case.
        p.millisecondCounter = [now = c.now] { return now; };
        setPlain (p, ParamIds::pedalOutput, 0.0f);
        p.captureSlotBaseline (0);
        // The hold is set after the capture, so the capture cannot overwrite it. It is cleared at
        // the end of the case so it does not affect the next one.
        Access::setSlotDirtyCheckHold (p, c.holdUntil);

        setPlain (p, ParamIds::pedalOutput, 5.0f);
        EXPECT_EQ (p.slotDirty[0].load(), ! c.ignored) << std::hex << c.now << " " << c.holdUntil;

        Access::setSlotDirtyCheckHold (p, 0);
    }
}

TEST_F (SlotFixture, captureHoldsOnlyWhileItRuns)
{
    p.millisecondCounter = [] { return 0x90000000u; };
    Access::setSlotDirtyCheckHold (p, 0);

    // With the clock fixed, a capture must leave the hold at 0 rather than holding edits off for a
    // while after it.
    p.captureSlotBaseline (0);
    EXPECT_EQ (Access::getSlotDirtyCheckHold (p), 0u);

    setPlain (p, ParamIds::pedalSensitivity, 7.0f);   // same millisecond as the capture
    // The edit comes at the same injected millisecond as the capture and still marks A dirty.
    EXPECT_TRUE (p.slotDirty[0]);
}
