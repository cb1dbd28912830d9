// States that come from outside (a preset file, a pasted slot, a host state's slots) give the
// plug-in their parameters and nothing else: whatever else they carry stays out of the live state
// and the slots, so that every state the plug-in writes afterwards is one it reads back, and every
// route reads a stored value by the same rule.

#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"
#include "engine/PlainParameters.h"
#include "engine/VortaneAudioProcessor.h"
#include "support/BinaryXml.h"
#include "support/FactoryPresets.h"
#include "support/HostState.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // A state of the plug-in's own fourteen parameters is well under a kilobyte.
    constexpr size_t ownStateBytes = 2048;

    constexpr float presetInput = 7.0f;

    /** The fourteen PARAMs of a preset (Input `input`, the rest at their defaults), with
        `extraRoot` inside the root's start tag and `extraChildren` after the PARAMs. */
    juce::String presetText (const juce::String& extraRoot, const juce::String& extraChildren,
                             const juce::String& input = "7.0")
    {
        auto text = PresetManager::getFactoryPresetXml ("Default.qel");
        text = text.replace ("<PARAM id=\"inputGain\" value=\"0.0\"/>", "<PARAM id=\"inputGain\" value=\"" + input + "\"/>");
        text = text.replace ("<VORTANEParamsV1>", "<VORTANEParamsV1" + extraRoot + ">");
        return text.replace ("</VORTANEParamsV1>", extraChildren + "</VORTANEParamsV1>");
    }

    /** The kinds of foreign text that JUCE's writer writes several times larger than it reads. */
    struct Bloat
    {
        const char* what;
        juce::String extraRoot, extraChildren;
    };

    std::vector<Bloat> bloats()
    {
        constexpr int characters = 250000;
        const auto quotes = juce::String::repeatedString ("\"", characters);
        const auto accents = juce::String::repeatedString (juce::String::charToString ((juce::juce_wchar) 0xe9), characters);

        return {
            { "a child element whose text is quotes",         {}, "<META note='" + quotes + "'/>" },
            { "a child element whose text is accented",       {}, "<META note='" + accents + "'/>" },
            { "a root attribute named after a parameter",     " hpfHz='" + quotes + "'", {} },
        };
    }

    /** A processor on the test's preset store, prepared, so that both slots hold a state. */
    struct Incoming : ::testing::Test
    {
        Incoming()
        {
            EXPECT_TRUE (testing_support::writeFactoryPresets (*p.presetManager));
            p.prepareToPlay (48000.0, 128);
        }

        ~Incoming() override
        {
            for (const auto& file : userFiles)
                file.deleteFile();
        }

        /** A user preset with this text, under a name of its own: other test processes share the store. */
        juce::String writeUserPreset (const juce::String& stem, const juce::String& text)
        {
            const auto name = stem + " " + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
            const auto file = p.presetManager->getUserPresetFile (name);
            EXPECT_TRUE (file.replaceWithText (text, false, false, "\n"));
            userFiles.add (file);
            return "User/" + name;
        }

        /** Every state the processor holds and writes is of its own size. */
        void expectOnlyOwnStates (VortaneAudioProcessor& processor)
        {
            for (int slot = 0; slot < 2; ++slot)
            {
                juce::MemoryBlock stored;
                EXPECT_TRUE (processor.readSlotState (slot, stored)) << "slot " << slot;
                EXPECT_LT (stored.getSize(), ownStateBytes) << "slot " << slot;
            }

            const auto live = processor.valueTreeState.copyState();
            EXPECT_EQ (live.getNumProperties(), 0);
            EXPECT_EQ (live.getNumChildren(), 14);
        }

        VortaneAudioProcessor p;
        juce::Array<juce::File> userFiles;
    };

    /** The routes by which a state from outside reaches a slot; each leaves `slot` holding it. */
    struct Route
    {
        const char* what;
        int slot;
        std::function<bool (Incoming&, const juce::String& documentText)> takeIn;
    };

    const Route routes[] {
        { "a preset loaded into the playing slot", 0, [] (Incoming& t, const juce::String& text)
          {
              return t.p.loadPresetIntoSlot (0, t.writeUserPreset ("Bloated", text)).result == PresetLoadResult::loaded;
          } },
        { "a preset loaded into the other slot", 1, [] (Incoming& t, const juce::String& text)
          {
              return t.p.loadPresetIntoSlot (1, t.writeUserPreset ("Bloated", text)).result == PresetLoadResult::loaded;
          } },
        { "a slot state pasted into the other slot", 1, [] (Incoming& t, const juce::String& text)
          {
              SlotContents contents;
              contents.state = testing_support::inBinaryXmlWrapper (text);
              contents.presetName = "User/Pasted";
              return t.p.writeSlotContents (1, contents);
          } },
        { "a host state's slot B", 1, [] (Incoming& t, const juce::String& text)
          {
              // Without a baseline of B's, the values it stores become one when it is first played.
              const auto state = testing_support::editedState (testing_support::saveState (t.p), [&text] (juce::XmlElement& root)
              {
                  testing_support::setSlotText (root, "STATE_B", testing_support::inBinaryXmlWrapper (text).toBase64Encoding());
                  root.setAttribute ("slotHasBaselineB", 0);
              });

              testing_support::restoreState (t.p, state);
              return t.p.getActiveSlot() == 0;
          } },
    };

    /** Both slots reset, A playing, then the text taken in by the route. */
    bool takeInAfresh (Incoming& t, const Route& route, const juce::String& text)
    {
        t.p.selectSlotA();
        t.p.resetSlotToDefaults (0);
        t.p.resetSlotToDefaults (1);
        return route.takeIn (t, text);
    }
}

//==================================================================================================
TEST_F (Incoming, aStateCarryingALargeForeignPartKeepsOnlyItsParametersAndTheProjectSavesWhole)
{
    for (const auto& bloat : bloats())
    {
        const auto text = presetText (bloat.extraRoot, bloat.extraChildren);

        for (const auto& route : routes)
        {
            SCOPED_TRACE (juce::String (route.what) + ", " + bloat.what);
            ASSERT_TRUE (takeInAfresh (*this, route, text));
            expectOnlyOwnStates (p);

            // A switch away and back: the slot that took the state in plays it.
            const auto other = 1 - route.slot;
            route.slot == 0 ? p.selectSlotB() : p.selectSlotA();
            EXPECT_EQ (p.getActiveSlot(), other);
            route.slot == 0 ? p.selectSlotA() : p.selectSlotB();
            ASSERT_EQ (p.getActiveSlot(), route.slot) << "the switch to the slot that took the state in failed";
            EXPECT_FLOAT_EQ (plainOf (p, ParamIds::inputGain), presetInput);
            EXPECT_FALSE (p.slotDirty[route.slot].load());

            // The project reopens in a new instance as it was left.
            const auto saved = testing_support::saveState (p);
            VortaneAudioProcessor reopened;
            testing_support::restoreState (reopened, saved);
            EXPECT_EQ (reopened.getActiveSlot(), route.slot);
            EXPECT_FLOAT_EQ (plainOf (reopened, ParamIds::inputGain), presetInput);
            expectOnlyOwnStates (reopened);

            // And a copy of the slot is taken.
            EXPECT_TRUE (p.copySlot (route.slot, other));
        }
    }
}

TEST_F (Incoming, aPresetHoldingBypassTwiceNeverSwitchesIt)
{
    struct Case { const char* first; const char* second; bool bypassed; };
    const Case cases[] { { "0", "0", true }, { "1", "0", true }, { "0", "1", false }, { "1", "1", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("bypass elements ") + c.first + ", " + c.second + (c.bypassed ? ", bypassed" : ", not bypassed"));
        setPlain (p, ParamIds::bypassOn, c.bypassed ? 1.0f : 0.0f);

        auto text = presetText ({}, juce::String ("<PARAM id=\"bypassOn\" value=\"") + c.second + "\"/>");
        text = text.replace ("<PARAM id=\"bypassOn\" value=\"0.0\"/>", juce::String ("<PARAM id=\"bypassOn\" value=\"") + c.first + "\"/>");
        const auto name = writeUserPreset ("Twice", text);

        struct Edits final : juce::AudioProcessorParameter::Listener
        {
            void parameterValueChanged (int, float) override { ++count; }
            void parameterGestureChanged (int, bool) override {}
            int count = 0;
        } edits;

        p.getBypassParameter()->addListener (&edits);
        EXPECT_EQ (p.loadPresetIntoSlot (p.getActiveSlot(), name).result, PresetLoadResult::loaded);
        p.getBypassParameter()->removeListener (&edits);

        EXPECT_EQ (plainOf (p, ParamIds::bypassOn), c.bypassed ? 1.0f : 0.0f);
        EXPECT_EQ (edits.count, 0) << "the host got an edit of bypass";
        EXPECT_FLOAT_EQ (plainOf (p, ParamIds::inputGain), presetInput);
    }
}

TEST_F (Incoming, everyRouteReadsAStoredValueByOneRule)
{
    // Files whose input gain stands in more than one place; each one plays `plays` by whichever
    // route it is loaded, and the slot that holds it is unmodified until the user moves something.
    struct Case { const char* what; const char* input; juce::String extraRoot, extraChildren; float plays; };
    const Case cases[] {
        { "two PARAMs, 0 then 6",                 "0", {}, "<PARAM id=\"inputGain\" value=\"6\"/>",                 6.0f },
        { "two PARAMs, 6 then no number",         "6", {}, "<PARAM id=\"inputGain\" value=\"loud\"/>",              0.0f },
        { "a root attribute 0 beside PARAM 6",    "6", " inputGain=\"0\"", {},                                         6.0f },
        { "an element of another type after it",  "6", {}, "<OTHER id=\"inputGain\" value=\"-3\"/>",                  -3.0f },
        { "the id only on a deeper element",      "6", {}, "<OTHER><PARAM id=\"inputGain\" value=\"-3\"/></OTHER>",   6.0f },
    };

    for (const auto& c : cases)
    {
        const auto text = presetText (c.extraRoot, c.extraChildren, c.input);

        for (const auto& route : routes)
        {
            SCOPED_TRACE (juce::String (route.what) + ", " + c.what);
            ASSERT_TRUE (takeInAfresh (*this, route, text));
            route.slot == 0 ? p.selectSlotA() : p.selectSlotB();
            ASSERT_EQ (p.getActiveSlot(), route.slot);

            EXPECT_FLOAT_EQ (plainOf (p, ParamIds::inputGain), c.plays);
            EXPECT_FALSE (p.slotDirty[route.slot].load()) << "the slot shows modified while it plays what was loaded";
            setPlain (p, ParamIds::inputGain, c.plays + 1.0f);
            EXPECT_TRUE (p.slotDirty[route.slot].load());
            setPlain (p, ParamIds::inputGain, c.plays);
            EXPECT_FALSE (p.slotDirty[route.slot].load());
        }
    }
}
