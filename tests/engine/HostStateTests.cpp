/*
 * Checks how the processor saves its host state and reads it back. The state is a binary-wrapped
 * XML document. Its root carries, as attributes, the active slot, the shortcuts flag, bypass, and
 * each slot's preset name, dirty flag and baseline. Its STATE_A and STATE_B children hold each
 * slot's parameter state as text. The testing_support helpers save one processor, restore into
 * another and edit the saved document between the two, and Snapshot compares the results. The
 * tests cover a full round trip, the exact document layout, data that must change nothing,
 * fallback from an unusable active slot, lenient baseline parsing, bypass kept outside the slots,
 * and preset names that must still let the state be saved and reopened.
 */
#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"
#include "engine/PlainParameters.h"
#include "engine/VortaneAudioProcessor.h"
#include "support/BinaryXml.h"
#include "support/HostState.h"
#include "support/ProcessorSnapshot.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    using testing_support::editedState;
    using testing_support::restoreState;
    using testing_support::saveState;
    using testing_support::setSlotText;

    /** Everything that a host state restores, for comparing instances. */
    struct Snapshot : testing_support::ProcessorSnapshot
    {
        using ProcessorSnapshot::ProcessorSnapshot;

        void expectEqualTo (const Snapshot& other) const
        {
            // Lists every difference on its own line and compares the list with the empty string,
            // so one failure prints all differing fields rather than stopping at the first.
            EXPECT_EQ (differencesFrom (other).joinIntoString ("\n"), juce::String());
        }
    };

    /** Slot B active and edited, slot A named and dirty, shortcuts off. */
    void makeDistinctSlots (VortaneAudioProcessor& p)
    {
        // Slot B is filled first; in an instance that was never prepared it is empty, as the
        // document test shows. The edits that follow go to slot A, which is active at the start.
        p.resetSlotToDefaults (1);
        setPlain (p, ParamIds::inputGain, 4.5f);
        setPlain (p, ParamIds::hpfHz, 120.0f);
        p.setSlotPresetAndBaseline (0, "User/Snare");
        // Edited after the preset name and baseline were set, which leaves slot A dirty.
        setPlain (p, ParamIds::pedalVedo, 30.0f);

        p.selectSlotB();
        setPlain (p, ParamIds::globalMix, 55.0f);
        setPlain (p, ParamIds::channelMode, 1.0f);
        p.setSlotPresetAndBaseline (1, "User/Tom");
        // Edited after B's baseline, so B is dirty too. Bypass is set while B is active, though no
        // slot stores it.
        setPlain (p, ParamIds::delayMs, 1.25f);
        setPlain (p, ParamIds::bypassOn, 1.0f);

        p.uiShortcutsEnabled = false;
    }
}

//==================================================================================================
TEST (HostState, roundTripIntoAFreshInstanceReproducesBothSlots)
{
    VortaneAudioProcessor original;
    makeDistinctSlots (original);
    // Both slots dirty and B active, so the round trip has non-default values to carry.
    ASSERT_FALSE (original.isStateA);
    ASSERT_TRUE (original.slotDirty[0]);
    ASSERT_TRUE (original.slotDirty[1]);

    const auto state = saveState (original);
    VortaneAudioProcessor restored;
    restoreState (restored, state);

    // Compared with B active. Selecting A afterwards checks that A's values also came through the
    // document, not only the live slot's.
    Snapshot (restored).expectEqualTo (Snapshot (original));
    EXPECT_FLOAT_EQ (plainOf (restored, ParamIds::bypassOn), 1.0f);
    EXPECT_FLOAT_EQ (plainOf (restored, ParamIds::delayMs), 1.25f);

    restored.selectSlotA();
    EXPECT_FLOAT_EQ (plainOf (restored, ParamIds::inputGain), 4.5f);
    EXPECT_FLOAT_EQ (plainOf (restored, ParamIds::pedalVedo), 30.0f);
    EXPECT_TRUE (restored.slotDirty[0]);
}

TEST (HostState, documentHoldsItsAttributesInOrderAndBothSlotTexts)
{
    VortaneAudioProcessor p;   // never prepared: slot B is still empty
    p.setSlotInfo (0, "Factory/Default", false, true, { 0.3f });

    const auto state = saveState (p);
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    // The tag is written in exactly this case; reading accepts any case, as a later test shows.
    EXPECT_EQ (xml->getTagName(), "VORTANEStateV1");

    // Attributes are written in this fixed order: per-slot values come in A, B pairs, and
    // pluginVersion is last.
    const juce::StringArray expectedOrder { "isStateA", "uiShortcutsEnabled", "bypassOn", "slotPresetA", "slotPresetB",
                                            "slotDirtyA", "slotDirtyB", "slotHasBaselineA", "slotHasBaselineB",
                                            "slotBaselineA01", "slotBaselineB01", "pluginVersion" };
    juce::StringArray order;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        order.add (xml->getAttributeName (i));
    EXPECT_EQ (order, expectedOrder);

    EXPECT_EQ (xml->getStringAttribute ("isStateA"), "1");
    EXPECT_EQ (xml->getStringAttribute ("bypassOn"), "0");
    EXPECT_EQ (xml->getStringAttribute ("slotPresetB"), "Factory/Default");
    EXPECT_EQ (xml->getStringAttribute ("slotHasBaselineA"), "1");
    EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), "1.2.3");
    // Thirteen baseline values, each written with nine decimals: the float nearest 0.3 prints as
    // 0.300000012, and the rest are zero.
    EXPECT_EQ (xml->getStringAttribute ("slotBaselineA01"),
               "0.300000012" + juce::String::repeatedString (",0.000000000", 12));

    // Two children, A then B. B's text "0." is a block of size zero in JUCE's size-dot-base64
    // form, since B was never filled.
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "STATE_A");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "STATE_B");
    EXPECT_EQ (xml->getChildElement (1)->getAllSubText(), "0.");

    // Slot A's text is the live state.
    juce::MemoryBlock blobA, live;
    // With A active, its text must decode to exactly the bytes of the live parameter state.
    ASSERT_TRUE (blobA.fromBase64Encoding (xml->getChildElement (0)->getAllSubText()));
    p.captureParameterState (live);
    EXPECT_TRUE (blobA == live);
}

TEST (HostState, rootTagIsComparedWithoutCase)
{
    VortaneAudioProcessor original;
    makeDistinctSlots (original);
    // Only the root tag is lowercased. B becoming active and its mix returning show that the
    // restore was applied.
    const auto state = editedState (saveState (original), [] (juce::XmlElement& root) { root.setTagName ("vortanestatev1"); });

    VortaneAudioProcessor restored;
    restoreState (restored, state);

    EXPECT_FALSE (restored.isStateA);
    EXPECT_FLOAT_EQ (plainOf (restored, ParamIds::globalMix), 55.0f);
}

TEST (HostState, unusableDataChangesNothing)
{
    VortaneAudioProcessor source;
    makeDistinctSlots (source);
    const auto good = saveState (source);

    juce::MemoryBlock parameterState;
    source.captureParameterState (parameterState);

    // Appends zero bytes after the document, so the XML is unchanged and only the block size
    // differs; the size limit is thus tested apart from the content.
    auto padded = [&good] (size_t size)
    {
        auto block = good;
        block.setSize (size, true);
        return block;
    };

    // Slot A's text is unparsable, slot B is removed, and A's name and baseline attributes are
    // changed as well. Any part applied before the failure would therefore show in the snapshot.
    const auto bothSlotsBroken = editedState (good, [] (juce::XmlElement& root)
    {
        root.setAttribute ("slotPresetA", "User/Other");
        root.setAttribute ("slotHasBaselineA", 1);
        root.setAttribute ("slotBaselineA01", "1,1,1");
        setSlotText (root, "STATE_A", "12.garbage");
        root.removeChildElement (root.getChildByName ("STATE_B"), true);
    });

    struct Case { const char* what; juce::MemoryBlock data; };

    const Case cases[] {
        { "empty", {} },
        { "parameter state instead of a host state", parameterState },
        { "one byte over 4 MiB", padded (0x400001) },
        { "not a wrapper", juce::MemoryBlock ("VORTANEStateV1", 14) },
        { "both slot blobs unusable", bothSlotsBroken },
    };

    for (const auto& c : cases)
    {
        // Each case starts from an instance with visible edits, so a restore that touched anything
        // would differ from the snapshot taken before it.
        VortaneAudioProcessor p;
        p.resetSlotToDefaults (1);
        setPlain (p, ParamIds::outputGain, -3.0f);
        p.setSlotPresetName (0, "User/Mine");
        const Snapshot before (p);

        restoreState (p, c.data);

        SCOPED_TRACE (c.what);
        Snapshot (p).expectEqualTo (before);
    }

    // The size limit is inclusive: the same document padded to exactly 4 MiB is read.
    VortaneAudioProcessor p;
    // 0x400000 is exactly 4 MiB; B being active after the restore shows that the document was
    // read.
    restoreState (p, padded (0x400000));
    EXPECT_FALSE (p.isStateA);
}

TEST (HostState, anUnusableActiveSlotGivesWayToTheOther)
{
    VortaneAudioProcessor source;
    makeDistinctSlots (source);   // B active

    const auto state = editedState (saveState (source), [] (juce::XmlElement& root)
    {
        // B is active in the saved state, but its text cannot be decoded, so the restore must fall
        // back to A.
        setSlotText (root, "STATE_B", "40.notAValidBlobAtAll");
    });

    VortaneAudioProcessor p;
    setPlain (p, ParamIds::bypassOn, 1.0f);
    restoreState (p, state);

    EXPECT_TRUE (p.isStateA);
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::inputGain), 4.5f);
    // Bypass still comes from the document even though the active slot was given up.
    EXPECT_FLOAT_EQ (plainOf (p, ParamIds::bypassOn), 1.0f);
    EXPECT_TRUE (p.slotDirty[0]);

    juce::MemoryBlock blobB;
    // B holds no readable state after the fallback.
    EXPECT_FALSE (p.readSlotState (1, blobB));
}

TEST (HostState, baselinesAreReadBestEffortAndKeptInRange)
{
    VortaneAudioProcessor source;
    const auto good = saveState (source);

    struct Case { juce::String text; std::vector<float> expected; };

    // Empty fields read as 0. Values below 0 or above 1 are held at the ends, while NaN, values
    // past the float range, text and exponents that overflow an int read as 0. An empty list gives
    // all zeros, and entries past the slot's parameter count are dropped.
    const Case cases[] {
        { "0.5,,0.25", { 0.5f, 0.0f, 0.25f } },
        { "-2,7,nan,1e40,abc,0.125", { 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.125f } },
        { "1e3946875000,0.5e-3946875000,0.75", { 0.0f, 0.0f, 0.75f } },   // exponents past an int
        { "", {} },
        { "0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.1,0.9", std::vector<float> (13, 0.1f) },
    };

    for (const auto& c : cases)
    {
        VortaneAudioProcessor p;
        restoreState (p, editedState (good, [&c] (juce::XmlElement& root)
        {
            root.setAttribute ("slotBaselineB01", c.text);
            root.setAttribute ("slotHasBaselineB", 1);
        }));

        for (int i = 0; i < VortaneAudioProcessor::numSlotParams; ++i)
        {
            // Indices beyond a case's list must be 0.
            const auto expected = (size_t) i < c.expected.size() ? c.expected[(size_t) i] : 0.0f;
            EXPECT_FLOAT_EQ (p.slotBaseline[1][i], expected) << c.text << " [" << i << "]";
        }
    }
}

TEST (HostState, missingBaselineIsTakenFromTheRestoredValues)
{
    VortaneAudioProcessor source;
    setPlain (source, ParamIds::outputGain, 6.0f);

    // With A's dirty flag and baseline gone, the restore has to build A's baseline from the values
    // it restored.
    const auto state = editedState (saveState (source), [] (juce::XmlElement& root)
    {
        for (auto* name : { "slotDirtyA", "slotHasBaselineA", "slotBaselineA01" })
            root.removeAttribute (name);
    });

    VortaneAudioProcessor p;
    restoreState (p, state);

    EXPECT_TRUE (p.slotHasBaseline[0]);
    EXPECT_FALSE (p.slotDirty[0]);
    // (6 - (-30)) / 60 = 0.6, the normalised value of 6 dB.
    EXPECT_FLOAT_EQ (p.slotBaseline[0][1], 0.6f);   // outputGain 6 dB in -30..30
}

TEST (HostState, bypassTravelsWithTheStateButInNoSlot)
{
    // All four combinations of saved and live bypass.
    for (const bool savedOn : { true, false })
    {
        for (const bool liveOn : { true, false })
        {
            SCOPED_TRACE (juce::String ("saved ") + (savedOn ? "on" : "off") + ", live " + (liveOn ? "on" : "off"));

            VortaneAudioProcessor source;
            makeDistinctSlots (source);
            setPlain (source, ParamIds::bypassOn, savedOn ? 1.0f : 0.0f);
            const auto state = saveState (source);

            VortaneAudioProcessor restored;
            setPlain (restored, ParamIds::bypassOn, liveOn ? 1.0f : 0.0f);
            restoreState (restored, state);
            // The saved value replaces the live one in every combination.
            EXPECT_FLOAT_EQ (plainOf (restored, ParamIds::bypassOn), savedOn ? 1.0f : 0.0f);

            // A state from before the bypass was stored leaves the live value as it is.
            VortaneAudioProcessor older;
            setPlain (older, ParamIds::bypassOn, liveOn ? 1.0f : 0.0f);
            restoreState (older, editedState (state, [] (juce::XmlElement& root) { root.removeAttribute ("bypassOn"); }));
            // B being active shows that the rest of the document was applied even without the
            // bypass attribute.
            EXPECT_FALSE (older.isStateA) << "the state was applied";
            EXPECT_FLOAT_EQ (plainOf (older, ParamIds::bypassOn), liveOn ? 1.0f : 0.0f);

            // Neither slot text carries it, and switching slots afterwards keeps it.
            const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
            ASSERT_NE (xml, nullptr);

            for (auto* slot : { "STATE_A", "STATE_B" })
            {
                juce::MemoryBlock blob;
                // Each slot's text must decode to a parameter tree with exactly the slot's
                // parameter count and no bypass entry.
                decodeSlotText (blob, xml->getChildElementAllSubText (slot, {}));
                const auto tree = ParameterState::readBlobTree (blob, ParameterState::stateType);
                ASSERT_TRUE (tree.isValid()) << slot;
                EXPECT_EQ (tree.getNumChildren(), VortaneAudioProcessor::numSlotParams) << slot;
                EXPECT_FALSE (tree.getChildWithProperty ("id", ParamIds::bypassOn).isValid()) << slot;
            }

            // Switching to A afterwards leaves bypass at the restored value, since no slot carries
            // it.
            restored.selectSlotA();
            EXPECT_FLOAT_EQ (plainOf (restored, ParamIds::bypassOn), savedOn ? 1.0f : 0.0f);
        }
    }
}


TEST (HostState, aSlotKeepsEveryNameAPresetCanHaveAndOneNoPresetCouldHaveStillLetsTheProjectSaveWhole)
{
    // A name is written back as JUCE writes attributes, a quote as six bytes: a name of quotes
    // that fills the 4 MiB a state may have would come out far larger, and the project would not
    // reopen. The document stands here as another writer may have put it, quotes unescaped.
    const auto folder = juce::String::repeatedString ("d", 240);
    const auto longest = PresetLibrary::maxSlotNameLength;

    struct Case { const char* what; juce::String name; bool kept; };
    const Case cases[] {
        { "a preset five folders deep",          "User/" + folder + "/" + folder + "/" + folder + "/" + folder + "/" + folder + "/Deep", true },
        { "the longest path of quotes",          juce::String::repeatedString ("\"", longest), true },
        { "the longest path of emoji",           juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"), longest), true },
        { "longer than any path",                juce::String::repeatedString ("\"", longest + 1), false },
        { "quotes that fill the state",          juce::String::repeatedString ("\"", 3500000), false },
    };

    VortaneAudioProcessor source;
    makeDistinctSlots (source);   // B active
    // The saved document as one line without a header, so its attribute can be replaced as plain
    // text.
    const auto text = testing_support::readState (saveState (source))->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The slot A attribute is swapped for a single-quoted one, so the quotes inside the name
        // stand unescaped in the document.
        const auto state = testing_support::inBinaryXmlWrapper (text.replace ("slotPresetA=\"User/Snare\"", "slotPresetA='" + c.name + "'"));
        // As raw text, 3,500,000 quotes still fit under the limit. Written back, each becomes six
        // bytes, 21,000,000 in all, far past the limit, so such a name must be refused.
        ASSERT_LE (state.getSize(), VortaneAudioProcessor::maxHostStateBytes);

        VortaneAudioProcessor restored;
        restoreState (restored, state);
        ASSERT_FALSE (restored.isStateA) << "the state was not restored";

        juce::String nameA, nameB;
        restored.getSlotPresetNames (nameA, nameB);
        // Kept names come back unchanged; a refused one falls back to Factory/Default, while B's
        // name is untouched.
        EXPECT_TRUE (nameA == (c.kept ? c.name : juce::String ("Factory/Default"))) << nameA.length() << " characters";
        EXPECT_EQ (nameB, "User/Tom");

        const auto resaved = saveState (restored);
        // Even the longest kept name of quotes, escaped on save, must leave a state within the
        // limit.
        EXPECT_LE (resaved.getSize(), VortaneAudioProcessor::maxHostStateBytes);

        VortaneAudioProcessor reopened;
        restoreState (reopened, resaved);
        // Reopening the resaved state gives an equal instance, so the project saves and reopens
        // whole.
        Snapshot (reopened).expectEqualTo (Snapshot (restored));
    }
}
