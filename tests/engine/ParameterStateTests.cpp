#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"
#include "engine/PlainParameters.h"
#include "engine/ProcessorTestAccess.h"
#include "engine/VortaneAudioProcessor.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    juce::MemoryBlock bytesOf (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        for (auto v : values)
        {
            const auto byte = (char) v;
            block.append (&byte, 1);
        }

        return block;
    }

    juce::MemoryBlock blobOf (const juce::String& xmlText)
    {
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), blob);
        return blob;
    }

    int countParams (const juce::ValueTree& tree, const juce::String& id = {})
    {
        int n = 0;

        for (const auto& child : tree)
            if (child.hasType ("PARAM") && (id.isEmpty() || child["id"].toString() == id))
                ++n;

        return n;
    }
}

//==================================================================================================
TEST (Base64Text, decodesJuceOwnFormatWithinTheSlotLimits)
{
    struct Case { const char* text; std::vector<int> bytes; };

    const Case cases[] {
        { "3.gI1X",         { 'a', 'b', 'c' } },
        { "5.gI1X",         { 'a', 'b', 'c', 0, 0 } },     // declared size wins, missing bits are 0
        { "  3.gI1X \n",    { 'a', 'b', 'c' } },           // trimmed
        { "3.gI 1X",        { 'a', 'b', 'c' } },           // a blank uses no bits
        { "1.+C",           { 0xff } },
        { "3.gI1X=",        { 'a', 'b', 'c' } },           // bits past the end are dropped
        { "gI1X",           {} },                          // no dot
        { "0.",             {} },                          // nothing declared
        { "-5.gI1X",        {} },
        { "1048577.A",      {} },                          // more than a slot may hold
        { "99999999999999999999.A", {} },                  // would overflow the count
        { "",               {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        juce::MemoryBlock decoded { 7, true };   // stale content must not survive a failure
        decodeSlotText (decoded, c.text);

        juce::MemoryBlock expected;

        for (auto b : c.bytes)
        {
            const auto byte = (char) b;
            expected.append (&byte, 1);
        }

        EXPECT_EQ (decoded, expected);
    }

    // "=" lies inside the decoder's character range: it counts as 0 and uses six bits.
    juce::MemoryBlock shifted;
    decodeSlotText (shifted, "3.=gI1X");
    EXPECT_EQ (shifted.getSize(), 3u);
    EXPECT_NE (shifted, bytesOf ({ 'a', 'b', 'c' }));

    // Longer than any slot text may be, whatever it declares.
    juce::MemoryBlock tooLong;
    decodeSlotText (tooLong, "1." + juce::String::repeatedString ("A", ParameterState::maxSlotTextChars));
    EXPECT_TRUE (tooLong.isEmpty());
}

TEST (Base64Text, roundTripsThroughJuceEncoding)
{
    EXPECT_EQ (bytesOf ({ 'a', 'b', 'c' }).toBase64Encoding(), "3.gI1X");
    EXPECT_EQ (juce::MemoryBlock().toBase64Encoding(), "0.");

    juce::MemoryBlock random;
    juce::Random rng (42);

    for (int i = 0; i < 1000; ++i)
    {
        const auto byte = (char) rng.nextInt (256);
        random.append (&byte, 1);
    }

    juce::MemoryBlock decoded;
    decodeSlotText (decoded, random.toBase64Encoding());
    EXPECT_EQ (decoded, random);
}

//==================================================================================================
TEST (Blob, readsOnlyWellFormedWrappers)
{
    const auto good = blobOf ("<VORTANEParamsV1><PARAM id=\"inputGain\" value=\"1.5\"/></VORTANEParamsV1>");
    ASSERT_GE (good.getSize(), 9u);
    EXPECT_EQ (good[0], 'V');
    EXPECT_EQ (good[3], '!');
    EXPECT_NE (ParameterState::readBlob (good), nullptr);

    auto badMagic = good;
    badMagic[0] = 'X';
    EXPECT_EQ (ParameterState::readBlob (badMagic), nullptr);

    for (auto lengthWord : { 0, -1 })
    {
        auto badLength = good;
        badLength.copyFrom (&lengthWord, 4, 4);
        EXPECT_EQ (ParameterState::readBlob (badLength), nullptr) << lengthWord;
    }

    EXPECT_EQ (ParameterState::readBlob (bytesOf ({ 'V', 'C', '2', '!' })), nullptr);
    EXPECT_EQ (ParameterState::readBlob ({}), nullptr);

    EXPECT_TRUE (ParameterState::readBlobTree (good, "VORTANEParamsV1").isValid());
    EXPECT_FALSE (ParameterState::readBlobTree (good, "VORTANEStateV1").isValid());
}

TEST (Blob, stripSlotPropertiesRemovesOnlyTheTwoRootProperties)
{
    auto blob = blobOf ("<VORTANEParamsV1 isStateA=\"1\" presetName=\"x\" other=\"kept\">"
                        "<PARAM id=\"bypassOn\" value=\"1\"/></VORTANEParamsV1>");
    stripSlotProperties (blob);

    const auto tree = ParameterState::readBlobTree (blob, "VORTANEParamsV1");
    ASSERT_TRUE (tree.isValid());
    EXPECT_FALSE (tree.hasProperty ("isStateA"));
    EXPECT_FALSE (tree.hasProperty ("presetName"));
    EXPECT_EQ (tree["other"].toString(), "kept");
    EXPECT_EQ (countParams (tree, "bypassOn"), 1);

    auto garbage = bytesOf ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 });
    const auto before = garbage;
    stripSlotProperties (garbage);
    EXPECT_EQ (garbage, before);
}

TEST (StateTree, paramHelpersWorkOnDirectChildrenById)
{
    juce::ValueTree from ("VORTANEParamsV1");
    from.appendChild (juce::ValueTree ("PARAM", { { "id", "bypassOn" }, { "value", 1.0 } }), nullptr);

    juce::ValueTree to ("VORTANEParamsV1");
    to.setProperty ("isStateA", true, nullptr).setProperty ("presetName", "x", nullptr);
    to.appendChild (juce::ValueTree ("PARAM", { { "id", "bypassOn" }, { "value", 0.0 } }), nullptr);
    to.appendChild (juce::ValueTree ("PARAM", { { "id", "inputGain" }, { "value", 3.0 } }), nullptr);
    to.appendChild (juce::ValueTree ("PARAM", { { "id", "bypassOn" }, { "value", 0.0 } }), nullptr);

    EXPECT_TRUE (copyParamById (from, to, "bypassOn"));
    EXPECT_EQ (countParams (to, "bypassOn"), 1);
    EXPECT_EQ (to.getChild (to.getNumChildren() - 1)["id"].toString(), "bypassOn");
    EXPECT_EQ ((double) to.getChild (to.getNumChildren() - 1)["value"], 1.0);

    EXPECT_FALSE (copyParamById (from, to, "inputGain"));   // missing in the source: removed here
    EXPECT_EQ (countParams (to, "inputGain"), 0);

    removeTransientProperties (to);
    EXPECT_EQ (to.getNumProperties(), 0);
    EXPECT_EQ (countParams (to), 0);
}

TEST (StateTree, aStoredValueIsReadAsTheParameterTreeWouldTakeItWithTheHardenedNumberReader)
{
    struct Case { const char* what; const char* document; std::optional<double> expected; };

    const Case cases[] {
        { "a PARAM child",                   R"(<S><PARAM id="hpfHz" value="120.5"/></S>)",                          120.5 },
        { "the last child of the id",        R"(<S><PARAM id="hpfHz" value="5"/><PARAM id="hpfHz" value="6"/></S>)", 6.0 },
        { "the last decides, number or not", R"(<S><PARAM id="hpfHz" value="5"/><PARAM id="hpfHz" value="x"/></S>)", std::nullopt },
        { "another element with the id",     R"(<S><PARAM id="hpfHz" value="5"/><OTHER id="hpfHz" value="9"/></S>)", 9.0 },
        { "a property of the root",          R"(<S hpfHz="80"/>)",                                                    std::nullopt },
        { "a root property beside the PARAM", R"(<S hpfHz="80"><PARAM id="hpfHz" value="7"/></S>)",                   7.0 },
        { "a property further down",         R"(<S><A><B hpfHz="-3e2"/></A></S>)",                                   std::nullopt },
        { "a PARAM deeper down",             R"(<S><A><PARAM id="hpfHz" value="9"/></A></S>)",                        std::nullopt },
        { "a text with a unit after it",     R"(<S><PARAM id="hpfHz" value="  6dB"/></S>)",                            6.0 },
        { "a decimal comma",                 R"(<S><PARAM id="hpfHz" value="50,5"/></S>)",                            50.0 },
        { "a long exponent is infinite, not a number", R"(<S><PARAM id="hpfHz" value="1e99999999999"/></S>)",      std::nullopt },
        { "a long negative exponent is zero",  R"(<S><PARAM id="hpfHz" value="1e-99999999999"/></S>)",             0.0 },
        { "no number at all",                R"(<S><PARAM id="hpfHz" value="loud"/></S>)",                           std::nullopt },
        { "a blank text",                    R"(<S><PARAM id="hpfHz" value="  "/></S>)",                              std::nullopt },
        { "not a number",                    R"(<S><PARAM id="hpfHz" value="nan"/></S>)",                             std::nullopt },
        { "infinity",                        R"(<S><PARAM id="hpfHz" value="-inf"/></S>)",                            std::nullopt },
        { "a PARAM without a value",         R"(<S><PARAM id="hpfHz"/></S>)",                                         std::nullopt },
        { "a PARAM of another id",           R"(<S><PARAM id="lpfHz" value="9"/></S>)",                               std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto xml = juce::parseXML (c.document);
        ASSERT_NE (xml, nullptr) << c.what;
        EXPECT_EQ (ParameterState::readStoredValue (juce::ValueTree::fromXml (*xml), "hpfHz"), c.expected) << c.what;
    }

    // Numbers that a tree holds as numbers, not texts.
    juce::ValueTree tree ("S");
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "bypassOn" }, { "value", true } }), nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "inputGain" }, { "value", 4 } }), nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "outputGain" }, { "value", std::numeric_limits<double>::infinity() } }), nullptr);
    EXPECT_EQ (ParameterState::readStoredValue (tree, "bypassOn"), 1.0);
    EXPECT_EQ (ParameterState::readStoredValue (tree, "inputGain"), 4.0);
    EXPECT_EQ (ParameterState::readStoredValue (tree, "outputGain"), std::nullopt);
    EXPECT_EQ (ParameterState::readStoredValue (juce::ValueTree(), "inputGain"), std::nullopt);
}

TEST (StateTree, aStateFromOutsideIsRebuiltFromItsParametersAlone)
{
    // Every parameter once, in a shuffled order and in shapes the parameter tree reads, among
    // things of every other kind that a document may carry.
    juce::String document ("<VORTANEParamsV1 isStateA=\"1\" presetName=\"Kick\" inputGain=\"9\" note=\"x\">"
                           "<META note=\"x\"><PARAM id=\"outputGain\" value=\"9\"/></META>"
                           "<PARAM id=\"unknownThing\" value=\"1\"/>");

    for (int i = (int) ParamIds::all.size(); --i >= 0;)
        document << "<PARAM id=\"" << ParamIds::all[(size_t) i] << "\" value=\"" << i << ".5\" extra=\"y\"><CHILD/></PARAM>";

    document << "<OTHER id=\"globalMix\" value=\"77\"/><PARAM id=\"lpfHz\" value=\"loud\"/></VORTANEParamsV1>";

    const auto xml = juce::parseXML (document);
    ASSERT_NE (xml, nullptr);
    const auto stored = juce::ValueTree::fromXml (*xml);
    const auto rebuilt = ParameterState::rebuildFromParameters (stored);

    EXPECT_TRUE (rebuilt.hasType (ParameterState::stateType));
    EXPECT_EQ (rebuilt.getNumProperties(), 0);

    juce::StringArray ids;

    for (const auto& child : rebuilt)
    {
        EXPECT_TRUE (child.hasType ("PARAM"));
        EXPECT_EQ (child.getNumProperties(), child.hasProperty ("value") ? 2 : 1);
        EXPECT_EQ (child.getNumChildren(), 0);
        EXPECT_TRUE (! child.hasProperty ("value") || child.getProperty ("value").isDouble());
        ids.add (child.getProperty ("id").toString());
        EXPECT_EQ (ParameterState::readStoredValue (rebuilt, ids.strings.getLast()), ParameterState::readStoredValue (stored, ids.strings.getLast()));
    }

    // In the order of the deciding elements: the shuffled PARAMs, then the two elements at the
    // end. lpfHz's holds no number: it stays, without a value, so that it takes its default.
    juce::StringArray expected;

    for (int i = (int) ParamIds::all.size(); --i >= 0;)
        if (juce::String (ParamIds::all[(size_t) i]) != ParamIds::globalMix && juce::String (ParamIds::all[(size_t) i]) != ParamIds::lpfHz)
            expected.add (ParamIds::all[(size_t) i]);

    expected.add (ParamIds::globalMix);
    expected.add (ParamIds::lpfHz);
    EXPECT_EQ (ids, expected);
    EXPECT_FALSE (rebuilt.getChildWithProperty ("id", ParamIds::lpfHz).hasProperty ("value"));

    // Rebuilding a rebuilt state changes nothing, and a parameter no child names stays out.
    EXPECT_TRUE (ParameterState::rebuildFromParameters (rebuilt).isEquivalentTo (rebuilt));
    juce::ValueTree one ("Other");
    one.appendChild (juce::ValueTree ("PARAM", { { "id", ParamIds::hpfHz }, { "value", 80.0 } }), nullptr);
    EXPECT_EQ (ParameterState::rebuildFromParameters (one).getNumChildren(), 1);
    EXPECT_EQ (ParameterState::readStoredValue (rebuilt, ParamIds::globalMix), 77.0);
    EXPECT_EQ (ParameterState::readStoredValue (rebuilt, ParamIds::inputGain), 1.5);

    // Not even the type of what came in: a rebuilt state is always a parameter state.
    EXPECT_TRUE (ParameterState::rebuildFromParameters (juce::ValueTree ("Other")).hasType (ParameterState::stateType));
}

//==================================================================================================
TEST (ParameterStateOfProcessor, captureHoldsThirteenParamsAndNoTransientItems)
{
    VortaneAudioProcessor processor;
    processor.valueTreeState.state.setProperty ("presetName", "Factory/Default", nullptr);

    juce::MemoryBlock blob;
    processor.captureParameterState (blob);
    ASSERT_TRUE (processor.isValidSlotBlob (blob));

    const auto tree = ParameterState::readBlobTree (blob, "VORTANEParamsV1");
    EXPECT_EQ (countParams (tree), 13);
    EXPECT_EQ (countParams (tree, "bypassOn"), 0);
    EXPECT_FALSE (tree.hasProperty ("presetName"));
    EXPECT_FALSE (tree.hasProperty ("isStateA"));
}

TEST (ParameterStateOfProcessor, applyTakesStoredValuesKeepsLiveBypassAndDefaultsMissingOnes)
{
    VortaneAudioProcessor source;
    setPlain (source, "inputGain", 6.0f);
    setPlain (source, "hpfHz", 120.0f);
    setPlain (source, "limiterButton", 2.0f);
    setPlain (source, "bypassOn", 0.0f);

    juce::MemoryBlock blob;
    source.captureParameterState (blob);

    // Drop the globalMix element: applying must give that parameter its default.
    auto tree = ParameterState::readBlobTree (blob, "VORTANEParamsV1");
    removeParamById (tree, "globalMix");
    ASSERT_TRUE (stateTreeToBlob (tree, blob));

    VortaneAudioProcessor target;
    setPlain (target, "bypassOn", 1.0f);
    setPlain (target, "globalMix", 40.0f);

    ASSERT_TRUE (target.applyParameterState (blob));
    EXPECT_FLOAT_EQ (plainOf (target, "inputGain"), 6.0f);
    EXPECT_NEAR (plainOf (target, "hpfHz"), 120.0f, 0.01f);
    EXPECT_FLOAT_EQ (plainOf (target, "limiterButton"), 2.0f);
    EXPECT_FLOAT_EQ (plainOf (target, "bypassOn"), 1.0f);
    EXPECT_FLOAT_EQ (plainOf (target, "globalMix"), 100.0f);
}

TEST (ParameterStateOfProcessor, applyReadsValuesAsPresetsDoSoThatNoneIsNotFinite)
{
    // Each over a setting that is neither the expected value nor the default.
    struct Case { const char* id; const char* value; float expected; };
    const Case cases[] {
        { "hpfHz",           "nan",           10.0f },     // the default
        { "inputGain",       "inf",           0.0f },
        { "outputGain",      "-inf",          0.0f },
        { "vedoPedalVedo",   "1e3946875000",  50.0f },
        { "vedoPedalVedo",   "2e-3946875000", 0.0f },
        { "globalMix",       "75 %",          75.0f },
    };

    VortaneAudioProcessor processor;

    // The parameter tree reads a value from any element that carries the parameter's id.
    for (const juce::String element : { "PARAM", "P-ARAM" })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (element + " " + c.id + " = " + c.value);
            auto* parameter = processor.valueTreeState.getParameter (c.id);
            parameter->setValueNotifyingHost (0.77f);

            ASSERT_TRUE (processor.applyParameterState (blobOf ("<VORTANEParamsV1><" + element + " id=\"" + c.id
                                                                + "\" value=\"" + c.value + "\"/></VORTANEParamsV1>")));
            EXPECT_FLOAT_EQ (plainOf (processor, c.id), c.expected);
            EXPECT_TRUE (std::isfinite (parameter->getValue()));
        }
    }
}

TEST (ParameterStateOfProcessor, refusedBlobsChangeNothingButStillNotify)
{
    VortaneAudioProcessor processor;
    setPlain (processor, "inputGain", -4.0f);

    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    // The edit flips the slot's modified flag, whose change message the processor's timer sends
    // later: deliver it now, or it may arrive after the listener is added.
    VortaneAudioProcessorTestAccess::deliverSlotChangeMessages (processor);
    testing_support::pumpMessages (20);
    processor.addChangeListener (&counter);

    const juce::MemoryBlock refused[] {
        {},
        juce::MemoryBlock (VortaneAudioProcessor::maxSlotBlobBytes + 1, true),
        bytesOf ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }),
        blobOf ("<VORTANEStateV1 isStateA=\"1\"/>"),
    };

    for (const auto& blob : refused)
    {
        EXPECT_FALSE (processor.isValidSlotBlob (blob));
        EXPECT_FALSE (processor.applyParameterState (blob));
        EXPECT_FLOAT_EQ (plainOf (processor, "inputGain"), -4.0f);
    }

    testing_support::pumpMessages (30);
    EXPECT_EQ (counter.count, 1);   // coalesced, but sent
    processor.removeChangeListener (&counter);
}

TEST (ParameterStateOfProcessor, writeDefaultValuesReachesNestedParamsAndKeepsUnknownIds)
{
    VortaneAudioProcessor processor;

    juce::ValueTree tree ("VORTANEParamsV1");
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "lpfHz" }, { "value", 500.0 } }), nullptr);
    tree.appendChild (juce::ValueTree ("PARAM", { { "id", "mystery" }, { "value", 7.0 } }), nullptr);
    juce::ValueTree nested ("GROUP");
    nested.appendChild (juce::ValueTree ("PARAM", { { "id", "vedoPedalSensitivity" }, { "value", 9.0 } }), nullptr);
    tree.appendChild (nested, nullptr);

    writeDefaultValuesToTree (tree, processor.valueTreeState);

    EXPECT_NEAR ((double) tree.getChild (0)["value"], 20000.0, 0.01);
    EXPECT_EQ ((double) tree.getChild (1)["value"], 7.0);
    EXPECT_NEAR ((double) tree.getChild (2).getChild (0)["value"], 5.0, 1.0e-6);
    EXPECT_EQ (tree.getNumChildren(), 3);
}
