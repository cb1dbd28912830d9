// Loading, saving and deleting the preset of an A/B slot: each one operation of the processor on
// the slot it is given, tested without a window.

#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"
#include "engine/ProcessorTestAccess.h"
#include "engine/VortaneAudioProcessor.h"
#include "support/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using Access = VortaneAudioProcessorTestAccess;

    /** Counts the edits of one parameter that reach the host. */
    struct EditCounter final : juce::AudioProcessorParameter::Listener
    {
        explicit EditCounter (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~EditCounter() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float) override { ++edits; }
        void parameterGestureChanged (int, bool) override { ++gestures; }

        juce::AudioProcessorParameter& parameter;
        int edits = 0, gestures = 0;
    };

    /** A processor on the test's preset store, prepared, so that both slots hold a state; slot A
        is active. Its user presets carry a name of their own, since other test processes share the
        store, and are deleted afterwards. */
    struct SlotPresets : ::testing::Test
    {
        SlotPresets()
        {
            EXPECT_TRUE (testing_support::writeFactoryPresets (*p.presetManager));
            p.prepareToPlay (48000.0, 128);
        }

        ~SlotPresets() override
        {
            for (const auto& name : userNames)
                p.presetManager->getUserPresetFile (name).deleteFile();
        }

        juce::String uniqueUserName (const juce::String& stem)
        {
            userNames.add (stem + " " + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
            return userNames.strings.getLast();
        }

        juce::String nameOf (int slot) const
        {
            juce::String names[2];
            p.getSlotPresetNames (names[0], names[1]);
            return names[slot];
        }

        void setPlain (const char* id, float value)
        {
            auto* parameter = p.valueTreeState.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }

        float plain (const char* id) const { return p.valueTreeState.getRawParameterValue (id)->load(); }

        /** A parameter's plain value as the slot stores it; NaN when it stores none. */
        double stored (int slot, const char* id)
        {
            juce::ValueTree tree;

            if (! p.readSlotTree (slot, tree))
                return std::numeric_limits<double>::quiet_NaN();

            return ParameterState::readStoredValue (tree, id).value_or (std::numeric_limits<double>::quiet_NaN());
        }

        std::vector<float> baselineOf (int slot) const
        {
            std::vector<float> values;

            for (int i = 0; i < VortaneAudioProcessor::numSlotParams; ++i)
                values.push_back (p.slotBaseline[slot][i].load());

            return values;
        }

        static juce::ValueTree factoryTree (const juce::String& fileName)
        {
            return juce::ValueTree::fromXml (PresetManager::getFactoryPresetXml (fileName));
        }

        VortaneAudioProcessor p;
        juce::StringArray userNames;
    };

    constexpr float glueVedo = 64.0f;
}

//==================================================================================================
TEST_F (SlotPresets, aLoadIntoEitherSlotNamesItAndMakesItsValuesTheBaselineAndNeverEditsBypass)
{
    struct Case { int slot; bool bypassed; };
    const Case cases[] { { 0, true }, { 0, false }, { 1, true }, { 1, false } };

    const auto glueBaseline = p.baselineFromState (factoryTree ("Glue Factory.qel"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("slot ") + (c.slot == 0 ? "A (active)" : "B") + (c.bypassed ? ", bypassed" : ""));
        // Both slots go back to Default at the start of each case, so a Glue Factory load from the
        // previous case cannot carry over.
        p.loadPresetIntoSlot (0, "Factory/Default");
        p.loadPresetIntoSlot (1, "Factory/Default");
        // Bypass is set before the EditCounter exists, so this setup edit is not counted as a
        // bypass edit made by the load.
        setPlain (ParamIds::bypassOn, c.bypassed ? 1.0f : 0.0f);
        // Vedo at 77 against A's Default baseline makes A dirty. The assertion below checks that
        // there really is an edit for the load to either drop or leave alone.
        setPlain (ParamIds::pedalVedo, 77.0f);
        ASSERT_TRUE (p.slotDirty[0].load());

        EditCounter bypass (*p.getBypassParameter());
        const auto outcome = p.loadPresetIntoSlot (c.slot, "  Factory/Glue Factory ");

        EXPECT_EQ (outcome.result, PresetLoadResult::loaded);
        EXPECT_EQ (outcome.presetName, "Factory/Glue Factory");
        EXPECT_FALSE (outcome.hasMessage());
        EXPECT_EQ (bypass.edits, 0) << "a load sent the host a bypass edit";
        EXPECT_EQ (bypass.gestures, 0);
        EXPECT_EQ (plain (ParamIds::bypassOn), c.bypassed ? 1.0f : 0.0f);

        EXPECT_EQ (nameOf (c.slot), "Factory/Glue Factory");
        EXPECT_EQ (nameOf (1 - c.slot), "Factory/Default");
        EXPECT_TRUE (p.slotHasBaseline[c.slot].load());
        EXPECT_FALSE (p.slotDirty[c.slot].load());
        // The slot's stored tree must hold the preset's vedo, whether or not that slot is the one
        // playing.
        EXPECT_NEAR (stored (c.slot, ParamIds::pedalVedo), glueVedo, 1.0e-3);

        // Baseline entries are normalised values in the order of ParamIds::compared. That is why
        // the failure message names each entry by its id.
        for (int i = 0; i < VortaneAudioProcessor::numSlotParams; ++i)
            EXPECT_NEAR (baselineOf (c.slot)[(size_t) i], glueBaseline[(size_t) i], 1.0e-6f) << ParamIds::compared[(size_t) i];

        // The other slot stores the preset and leaves what plays alone, edit and all.
        EXPECT_NEAR (plain (ParamIds::pedalVedo), c.slot == 0 ? glueVedo : 77.0f, 1.0e-3f);
        // A load into A replaces what plays, so A is clean. A load into B leaves A playing 77
        // against its Default baseline, so A stays dirty.
        EXPECT_EQ (p.slotDirty[0].load(), c.slot == 1);

        p.selectSlotB();
        // 50 is Default's vedo. B plays the preset only when the load went into B.
        EXPECT_NEAR (plain (ParamIds::pedalVedo), c.slot == 1 ? glueVedo : 50.0f, 1.0e-3f);
        EXPECT_FALSE (p.slotDirty[1].load()) << "B holds what its baseline says";
        // Bypass is not part of a slot, so switching keeps whatever the case set.
        EXPECT_EQ (plain (ParamIds::bypassOn), c.bypassed ? 1.0f : 0.0f);
        // Switching back to A puts the next case on the active slot that its setup expects.
        p.selectSlotA();
    }
}

TEST_F (SlotPresets, aBypassedPedalStaysBitExactDryThroughAnyNumberOfLoads)
{
    // The two routes are a direct file load through the preset store, and a slot load aimed at
    // whichever slot is active. Both must leave a bypassed pedal untouched.
    struct Case
    {
        const char* what;
        std::function<void (VortaneAudioProcessor&, const juce::String&)> load;
    };

    const Case cases[] {
        { "the preset store's file load", [] (VortaneAudioProcessor& processor, const juce::String& name)
          { processor.presetManager->loadPresetFile (processor.presetManager->resolvePresetFile (name)); } },
        { "a load into the slot that plays", [] (VortaneAudioProcessor& processor, const juce::String& name)
          { processor.loadPresetIntoSlot (processor.getActiveSlot(), name); } },
    };

    // Twenty loads cycle through these four presets (load % 4), so each preset is loaded five
    // times and the loads alternate between different states.
    const juce::StringArray presets { "Factory/Glue Factory", "Factory/Whisper Smasher", "Factory/Drumzilla Hug", "Factory/Default" };

    // The buffer is two channels of 128 samples, the block size the fixture prepared with.
    juce::AudioBuffer<float> input (2, 128);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (channel, i, 0.5f * (float) std::sin (0.05 * i + channel));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Bypass is turned on before the counter is made, so only bypass edits caused by the loads
        // are counted.
        setPlain (ParamIds::bypassOn, 1.0f);
        EditCounter bypass (*p.getBypassParameter());
        juce::MidiBuffer midi;
        int blocksNotDry = 0, blocks = 0;

        // The footswitch's own ramp to dry first.
        for (int block = 0; block < 100; ++block)
        {
            // processBlock works in place, so every block gets a fresh copy of the input to
            // compare against.
            auto buffer = input;
            p.processBlock (buffer, midi);
        }

        // After each load, four blocks are processed and counted, which gives 80 blocks per case.
        for (int load = 0; load < 20; ++load)
        {
            c.load (p, presets[load % presets.size()]);

            for (int block = 0; block < 4; ++block, ++blocks)
            {
                auto buffer = input;
                p.processBlock (buffer, midi);

                bool dry = true;

                for (int channel = 0; channel < 2; ++channel)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        dry = dry && juce::exactlyEqual (buffer.getSample (channel, i), input.getSample (channel, i));

                blocksNotDry += dry ? 0 : 1;
            }
        }

        // The failure message gives the total number of blocks, so one stray block is visible out
        // of the 80.
        EXPECT_EQ (blocksNotDry, 0) << "of " << blocks << " blocks";
        EXPECT_EQ (bypass.edits, 0);
        EXPECT_EQ (plain (ParamIds::bypassOn), 1.0f);
    }
}

TEST_F (SlotPresets, aLoadThatFindsNothingOrAGonePresetOrABrokenFileSaysSoAndChangesNothingElse)
{
    // The "gone" name is reserved but never written, so it names a user preset that does not
    // exist. The fixture still deletes its file afterwards.
    const auto gone = uniqueUserName ("Gone");
    const auto broken = uniqueUserName ("Broken");
    // The text is cut off partway through, so the file exists but cannot be parsed as a preset.
    ASSERT_TRUE (p.presetManager->getUserPresetFile (broken).replaceWithText ("<VORTANEParamsV1><PARAM"));

    // An empty loaded name means the slot keeps the name it had. An empty message means the
    // outcome must carry no title either.
    struct Case
    {
        juce::String name;
        MissingPreset whenMissing;
        PresetLoadResult result;
        juce::String loaded, message;
    };

    // With fallBack, both a missing preset and a blank name load Factory/Default. With report, a
    // missing preset gives notFound. A file that exists but cannot be read gives unreadable even
    // under fallBack.
    const Case cases[] {
        { "User/" + gone,   MissingPreset::fallBack, PresetLoadResult::loaded,     "Factory/Default", {} },
        { "   ",            MissingPreset::fallBack, PresetLoadResult::loaded,     "Factory/Default", {} },
        { "User/" + gone,   MissingPreset::report,   PresetLoadResult::notFound,   {},
          "\"User/" + gone + "\" was not found. The preset list has been refreshed." },
        { "User/" + broken, MissingPreset::fallBack, PresetLoadResult::unreadable, {},
          "\"User/" + broken + "\" could not be loaded. The file is not a readable preset." },
    };

    for (const auto& c : cases)
    {
        // Slot 0 is active throughout, so every case is tried once on the slot that plays and once
        // on the one that does not.
        for (const auto slot : { 0, 1 })
        {
            SCOPED_TRACE (c.name + " into slot " + juce::String (slot));
            // Both slots hold Glue Factory, and A carries a vedo edit at 77. A load that wrongly
            // reaches the live state therefore shows up as a changed vedo.
            p.loadPresetIntoSlot (0, "Factory/Glue Factory");
            p.loadPresetIntoSlot (1, "Factory/Glue Factory");
            setPlain (ParamIds::pedalVedo, 77.0f);
            // The live tree is kept as XML so that every parameter can be compared, not only vedo.
            const auto liveBefore = p.valueTreeState.copyState().toXmlString();

            const auto outcome = p.loadPresetIntoSlot (slot, c.name, c.whenMissing);
            EXPECT_EQ (outcome.result, c.result);
            EXPECT_EQ (outcome.message, c.message);
            EXPECT_EQ (outcome.title, c.message.isEmpty() ? juce::String() : juce::String ("Load Preset"));

            // Only a successful load into the active slot may change what plays. In that case vedo
            // becomes Default's 50.
            const bool loadedIntoActive = c.result == PresetLoadResult::loaded && slot == 0;
            EXPECT_EQ (nameOf (slot), c.loaded.isEmpty() ? juce::String ("Factory/Glue Factory") : c.loaded);
            EXPECT_EQ (nameOf (1 - slot), "Factory/Glue Factory");
            EXPECT_NEAR (plain (ParamIds::pedalVedo), loadedIntoActive ? 50.0f : 77.0f, 1.0e-3f);

            // In every other case the whole live tree must match its XML from before the load,
            // bypass and the 77 edit included.
            if (! loadedIntoActive)
            {
                EXPECT_EQ (p.valueTreeState.copyState().toXmlString(), liveBefore);
            }
        }
    }
}

TEST_F (SlotPresets, withNoPresetFileAnywhereTheSlotKeepsItsValuesUnderTheFallbacksName)
{
    // A store of its own, emptied: the processor's is shared with other test processes.
    const auto appData = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getNonexistentChildFile ("vortane-empty-store", "", false);
    // The guard removes the temporary store even when the ASSERT below ends the test early.
    const juce::ScopeGuard removeStore { [appData] { appData.deleteRecursively(); } };
    // The replacement manager shares the processor's parameter state and load gate but uses its
    // own directory. The two short strings are passed as they stand.
    p.presetManager = std::make_unique<PresetManager> (p.valueTreeState, appData, "q", "v", Access::chainLoadGate (p), nullptr);
    // Deleting the preset root leaves neither the preset asked for nor the Default fallback on
    // disk.
    ASSERT_TRUE (p.presetManager->getPresetRoot().deleteRecursively());

    setPlain (ParamIds::pedalVedo, 77.0f);
    const auto before = p.valueTreeState.copyState().toXmlString();
    // With nothing at all to load, the result is nothingToLoad and carries no message. The slot
    // takes the fallback's name while its live values stay exactly as they were.
    const auto outcome = p.loadPresetIntoSlot (0, "Factory/Glue Factory");

    EXPECT_EQ (outcome.result, PresetLoadResult::nothingToLoad);
    EXPECT_FALSE (outcome.hasMessage());
    EXPECT_EQ (nameOf (0), "Factory/Default");
    EXPECT_EQ (p.valueTreeState.copyState().toXmlString(), before);
}

//==================================================================================================
TEST_F (SlotPresets, aSaveWritesTheSettingsAskedAboutNamesTheSlotAndLoadsNothingOverWhatPlays)
{
    // The save is asked for on slot A at vedo 30; what happens to the slots before the answer.
    struct Case
    {
        // The meanwhile step runs after the settings have been captured and before the save, to
        // model the slots changing between the question and the answer.
        const char* what;
        std::function<void (SlotPresets&)> meanwhile;
        // liveVedo is 77 when the host edit is what plays, 30 when A still plays unchanged, and 50
        // when B, on Default, is active.
        float liveVedo;       // what plays after the answer
        bool savedSlotDirty;  // A against its new baseline
    };

    // A becomes dirty against its new baseline of 30 only in the two cases where vedo moved to 77.
    const Case cases[] {
        { "nothing",                          [] (SlotPresets&) {},                                           30.0f, false },
        { "the host moves vedo to 77",        [] (SlotPresets& t) { t.setPlain (ParamIds::pedalVedo, 77.0f); }, 77.0f, true },
        { "B becomes active",                 [] (SlotPresets& t) { t.p.selectSlotB(); },                       50.0f, false },
        { "vedo moves to 77, then B plays",   [] (SlotPresets& t) { t.setPlain (ParamIds::pedalVedo, 77.0f); t.p.selectSlotB(); },
          50.0f, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts on A with Glue Factory and B on Default. This undoes the previous
        // case's slot switch and saved name.
        p.selectSlotA();
        p.loadPresetIntoSlot (0, "Factory/Glue Factory");
        p.loadPresetIntoSlot (1, "Factory/Default");
        // Bypass on and vedo at 30 are captured in the tree passed to the save. The file must
        // therefore carry bypass even though slots do not.
        setPlain (ParamIds::bypassOn, 1.0f);
        setPlain (ParamIds::pedalVedo, 30.0f);
        const auto asked = p.valueTreeState.copyState();
        // Every case saves under a fresh name, which the fixture deletes afterwards.
        const auto name = uniqueUserName ("Saved");

        c.meanwhile (*this);
        // The counter starts after the meanwhile step, so only bypass edits made by the save are
        // counted.
        EditCounter bypass (*p.getBypassParameter());
        // The save writes the captured tree, not the current live state, which may have moved to
        // 77 or switched to B.
        const auto outcome = p.saveSlotAsPreset (0, name, asked);

        EXPECT_EQ (outcome.result, PresetSaveCode::saved);
        EXPECT_EQ (outcome.presetName, "User/" + name);
        EXPECT_FALSE (outcome.hasMessage());

        // The file holds what was asked about, its bypass element as the live tree had it.
        const auto file = juce::parseXML (p.presetManager->getUserPresetFile (name));
        // parseXML returns null for an unreadable file. ASSERT stops the case before the lookups
        // below dereference a child.
        ASSERT_NE (file, nullptr);
        // The file has 30 even when the host moved vedo to 77 before the save.
        EXPECT_NEAR (file->getChildByAttribute ("id", ParamIds::pedalVedo)->getDoubleAttribute ("value"), 30.0, 1.0e-3);
        ASSERT_NE (file->getChildByAttribute ("id", ParamIds::bypassOn), nullptr);
        EXPECT_EQ (file->getChildByAttribute ("id", ParamIds::bypassOn)->getDoubleAttribute ("value"), 1.0);

        // What plays is whatever the meanwhile step left behind. The save only writes the file and
        // adopts it as A's name and baseline.
        EXPECT_NEAR (plain (ParamIds::pedalVedo), c.liveVedo, 1.0e-3f) << "the save loaded something over what plays";
        EXPECT_EQ (plain (ParamIds::bypassOn), 1.0f);
        EXPECT_EQ (bypass.edits, 0);

        EXPECT_EQ (nameOf (0), "User/" + name);
        EXPECT_EQ (nameOf (1), "Factory/Default");
        // The vectors are compared exactly, because A's baseline must be the normalised values of
        // the saved tree itself.
        EXPECT_EQ (baselineOf (0), p.baselineFromState (asked));
        // A's flag is judged from A's own values, 30 or 77 against the new baseline of 30, even
        // while B is the slot that plays.
        EXPECT_EQ (p.slotDirty[0].load(), c.savedSlotDirty);

        // Back on A, the flag is the same judged from what A plays.
        p.selectSlotA();
        EXPECT_EQ (p.slotDirty[0].load(), c.savedSlotDirty);
    }
}

TEST_F (SlotPresets, aSaveThatFailsNamesNoSlotAndSaysWhy)
{
    struct Case { juce::String name; PresetSaveCode code; const char* title; };
    // The cases are a name inside the Factory folder, a blank name, and a path that climbs out of
    // the user folder. Each must be refused as invalidName.
    const Case cases[] {
        { "Factory/Mine", PresetSaveCode::invalidName, "Invalid Name" },
        { "   ",          PresetSaveCode::invalidName, "Invalid Name" },
        { "../outside",   PresetSaveCode::invalidName, "Invalid Name" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto outcome = p.saveSlotAsPreset (0, c.name, p.valueTreeState.copyState());
        EXPECT_EQ (outcome.result, c.code);
        EXPECT_EQ (outcome.title, c.title);
        // The message must be the text that describeSaveFailure gives for the same code, cast to
        // int.
        EXPECT_EQ (outcome.message, describeSaveFailure ((int) c.code).message);
        // A failed save leaves A with the name the prepared processor gave it.
        EXPECT_EQ (nameOf (0), "Factory/Default");
    }
}

TEST_F (SlotPresets, aSaveOverThePresetTheOtherSlotHoldsMakesTheFileItsBaselineAndKeepsWhatItPlays)
{
    // Both slots hold one preset at input 3. The other slot may have moved to 9 meanwhile; the
    // saving slot moves to 9 and saves over the preset while A plays.
    struct Case { int saving; float otherPlays; };
    // Each case pairs the saving slot with the value the other slot plays: either the file's old
    // 3, or 9, the same value the saving slot is about to save.
    const Case cases[] { { 0, 3.0f }, { 0, 9.0f }, { 1, 3.0f }, { 1, 9.0f } };
    constexpr float saved = 9.0f;

    for (const auto& c : cases)
    {
        const auto other = 1 - c.saving;
        SCOPED_TRACE (juce::String ("saving from ") + (c.saving == 0 ? "A" : "B") + ", the other slot at " + juce::String (c.otherPlays));

        // select switches to the slot given by index: 0 for A, 1 for B.
        const auto select = [this] (int slot) { slot == 0 ? p.selectSlotA() : p.selectSlotB(); };
        // A at input 3 is saved under a new name and then loaded into B, so both slots hold the
        // same preset with a baseline of 3.
        p.selectSlotA();
        setPlain (ParamIds::inputGain, 3.0f);
        const auto name = uniqueUserName ("Held");
        ASSERT_EQ (p.saveSlotAsPreset (0, name, p.valueTreeState.copyState()).result, PresetSaveCode::saved);
        ASSERT_EQ (p.loadPresetIntoSlot (1, "User/" + name).result, PresetLoadResult::loaded);

        // The other slot is edited first, then the saving slot is set to 9, and A is left active.
        // When B saves, its values are therefore only stored, not live.
        select (other);
        setPlain (ParamIds::inputGain, c.otherPlays);
        select (c.saving);
        setPlain (ParamIds::inputGain, saved);
        p.selectSlotA();

        // The settings come from the saving slot's stored tree, so a save from inactive B writes
        // B's 9 and not what A plays.
        juce::ValueTree settings;
        ASSERT_TRUE (p.readSlotTree (c.saving, settings));
        ASSERT_EQ (p.saveSlotAsPreset (c.saving, name, settings).result, PresetSaveCode::saved);

        // Both slots now name the rewritten file. Each must keep what it plays while being judged
        // against the file's new value.
        for (const auto slot : { c.saving, other })
        {
            SCOPED_TRACE (slot == c.saving ? "the saving slot" : "the other slot");
            const auto plays = slot == c.saving ? saved : c.otherPlays;
            select (slot);

            EXPECT_EQ (nameOf (slot), "User/" + name);
            EXPECT_FLOAT_EQ (plain (ParamIds::inputGain), plays) << "the save changed what the slot plays";
            // The file now holds 9. Example: the other slot playing 3 is dirty even though it did
            // not save, and at 9 it is clean.
            EXPECT_EQ (p.slotDirty[slot].load(), ! juce::exactlyEqual (plays, saved)) << "the slot is not judged against the file";

            // Its baseline is the file's: at the saved value it shows unmodified, elsewhere modified.
            setPlain (ParamIds::inputGain, 3.0f);
            EXPECT_TRUE (p.slotDirty[slot].load());
            setPlain (ParamIds::inputGain, saved);
            EXPECT_FALSE (p.slotDirty[slot].load());
        }
    }
}

//==================================================================================================
TEST_F (SlotPresets, aDeleteRemovesTheFileAskedAboutAndResetsOnlyTheSlotsThatHoldIt)
{
    // The aHolds and bHolds flags say which slots name the preset when the delete is answered.
    // bActive puts B in play, with an edit.
    struct Case
    {
        const char* what;
        bool aHolds, bHolds, bActive;
    };

    // The question is always asked from A; what holds the preset and plays when it is answered.
    const Case cases[] {
        { "A holds it and plays",                              true,  false, false },
        { "A holds it, B plays after a host restore",          true,  false, true },
        { "both hold it, B plays",                             true,  true,  true },
        { "A was loaded with another preset since",            false, false, false },
        { "only B holds it, and plays",                        false, true,  true },
    };

    // Every case saves, and then deletes, a preset with a fresh name.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        p.selectSlotA();
        const auto name = uniqueUserName ("Kick");
        const auto path = "User/" + name;

        // The preset at vedo 20; B on the Glue Factory with an edit.
        p.loadPresetIntoSlot (1, "Factory/Glue Factory");
        p.loadPresetIntoSlot (0, "Factory/Whisper Smasher");
        setPlain (ParamIds::pedalVedo, 20.0f);
        // The save names A "User/<name>" with vedo 20 as its baseline.
        ASSERT_EQ (p.saveSlotAsPreset (0, name, p.valueTreeState.copyState()).result, PresetSaveCode::saved);
        // checkSlotPresetDelete only reports whether A's preset could be deleted. The file must
        // still be there for the delete below.
        ASSERT_EQ (p.checkSlotPresetDelete (0).result, PresetDeleteResult::deleted);

        // Reloading Whisper Smasher into A covers the case where the preset was asked about from A
        // but A has since stopped naming it.
        if (! c.aHolds)
            p.loadPresetIntoSlot (0, "Factory/Whisper Smasher");

        if (c.bHolds)
            p.loadPresetIntoSlot (1, path);

        // The pedalOutput edit on B gives B a dirty flag and live values that a wrong reset would
        // visibly change.
        if (c.bActive)
        {
            p.selectSlotB();
            setPlain (ParamIds::pedalOutput, 3.0f);
        }

        const auto liveBefore = p.valueTreeState.copyState().toXmlString();
        // The names and dirty flags are kept so that slots which do not hold the preset can be
        // checked for no change at all.
        const auto namesBefore = juce::StringArray { nameOf (0), nameOf (1) };
        const auto dirtyBefore = std::vector<bool> { p.slotDirty[0].load(), p.slotDirty[1].load() };

        // The path is passed in explicitly. The file is deleted even when A no longer names it.
        const auto outcome = p.deleteSlotPreset (0, path);

        EXPECT_EQ (outcome.result, PresetDeleteResult::deleted);
        EXPECT_FALSE (outcome.hasMessage());
        EXPECT_FALSE (p.presetManager->getUserPresetFile (name).exists());

        const bool holds[] { c.aHolds, c.bHolds };
        const auto active = p.getActiveSlot();

        for (int slot = 0; slot < 2; ++slot)
        {
            SCOPED_TRACE ("slot " + juce::String (slot));
            // Each holder falls back to Factory/Default, and every other slot keeps its name.
            EXPECT_EQ (nameOf (slot), holds[slot] ? juce::String ("Factory/Default") : namesBefore[slot]);

            if (holds[slot])
            {
                // A holder is reset to Default's state, clean against its new baseline, with the
                // stored vedo at Default's 50.
                EXPECT_FALSE (p.slotDirty[slot].load());
                EXPECT_NEAR (stored (slot, ParamIds::pedalVedo), 50.0, 1.0e-3);
            }
            else
            {
                EXPECT_EQ (p.slotDirty[slot].load(), dirtyBefore[(size_t) slot]);
            }
        }

        // When the slot that plays does not hold the preset, the live tree must match its XML from
        // before the delete.
        if (! holds[active])
        {
            EXPECT_EQ (p.valueTreeState.copyState().toXmlString(), liveBefore) << "what plays changed";
        }
    }
}

TEST_F (SlotPresets, aDeleteThatCannotHappenSaysWhyAndChangesNothing)
{
    // The name is reserved but never saved, so its file does not exist.
    const auto gone = "User/" + uniqueUserName ("Gone");

    struct Case { juce::String name; PresetDeleteResult result; juce::String message; };
    // A path that climbs out of User into Factory is still treated as a factory preset. A user
    // name with no file gives notFound.
    const Case cases[] {
        { "Factory/Default",         PresetDeleteResult::factoryPreset, "Factory presets cannot be deleted." },
        { "User/../Factory/Default", PresetDeleteResult::factoryPreset, "Factory presets cannot be deleted." },
        { gone,                      PresetDeleteResult::notFound,      "\"" + gone + "\" was not found. The preset list has been refreshed." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Setting the name directly makes A name the preset without loading anything, so the vedo
        // edit stays live.
        p.setSlotPresetName (0, c.name);
        setPlain (ParamIds::pedalVedo, 77.0f);

        // Elements of a braced list are evaluated left to right, so the check runs before the
        // delete. Both must give the same refusal.
        for (const auto& outcome : { p.checkSlotPresetDelete (0), p.deleteSlotPreset (0, c.name) })
        {
            EXPECT_EQ (outcome.result, c.result);
            EXPECT_EQ (outcome.title, "Delete Preset");
            EXPECT_EQ (outcome.message, c.message);
        }

        EXPECT_EQ (nameOf (0), c.name);
        EXPECT_NEAR (plain (ParamIds::pedalVedo), 77.0f, 1.0e-3f);
        // The Default factory file must still exist after the path that climbs into Factory was
        // refused.
        EXPECT_TRUE (p.presetManager->resolvePresetFile ("Factory/Default").existsAsFile());
    }
}

//==================================================================================================
TEST_F (SlotPresets, storedValuesBecomeABaselineAsTheStateWouldLoad)
{
    // The parameters' own conversions give the normalised values that the baseline must hold.
    auto& vedo = *p.valueTreeState.getParameter (ParamIds::pedalVedo);
    auto& limiter = *p.valueTreeState.getParameter (ParamIds::limiterMode);
    // indexOf returns the position of the id in ParamIds::compared, or compared.size() when the id
    // is not listed.
    const auto indexOf = [] (const char* id)
    {
        for (size_t i = 0; i < ParamIds::compared.size(); ++i)
            if (juce::String (ParamIds::compared[i]) == id)
                return i;

        return ParamIds::compared.size();
    };

    const auto vedoIndex = indexOf (ParamIds::pedalVedo);
    const auto limiterIndex = indexOf (ParamIds::limiterMode);

    // expectedVedo is normalised. 64 converts through vedo's range, out-of-range numbers clamp to
    // 0 or 1, and text with no number, NaN, or no element at all give vedo's default.
    struct Case { const char* value; float expectedVedo; };
    const Case cases[] {
        { "64",    vedo.convertTo0to1 (64.0f) },
        { "1e9",   1.0f },                        // above the range: its top
        { "-1e9",  0.0f },
        { "loud",  vedo.getDefaultValue() },      // no number: the default it would load with
        { "nan",   vedo.getDefaultValue() },
        { nullptr, vedo.getDefaultValue() },      // no element
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value == nullptr ? "missing" : c.value);
        // Every tree carries a limiter element at 2, so each case also checks a second parameter's
        // conversion next to vedo.
        juce::String xml ("<VORTANEParamsV1><PARAM id=\"limiterButton\" value=\"2\"/>");

        if (c.value != nullptr)
            xml << "<PARAM id=\"vedoPedalVedo\" value=\"" << c.value << "\"/>";

        const auto baseline = p.baselineFromState (juce::ValueTree::fromXml (xml + "</VORTANEParamsV1>"));
        // The baseline must have one entry per slot parameter even though the tree lists at most
        // two of them.
        ASSERT_EQ (baseline.size(), (size_t) VortaneAudioProcessor::numSlotParams);
        EXPECT_FLOAT_EQ (baseline[vedoIndex], c.expectedVedo);
        EXPECT_FLOAT_EQ (baseline[limiterIndex], limiter.convertTo0to1 (2.0f));
    }
}
