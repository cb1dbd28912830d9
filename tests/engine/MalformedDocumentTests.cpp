#include "editor/SlotClipboard.h"
#include "engine/HostileDocuments.h"
#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"
#include "engine/PlainParameters.h"
#include "engine/PresetManager.h"
#include "engine/VortaneAudioProcessor.h"
#include "support/BinaryXml.h"
#include "support/HostState.h"
#include "support/ProcessorSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>

namespace
{
    struct Document
    {
        juce::String name;
        juce::MemoryBlock bytes;
        juce::String prolog;   // the header and DTD, for a document that declares one
    };

    juce::MemoryBlock bytesOf (const std::string& text) { return { text.data(), text.size() }; }

    /** The documents in tests/engine/malformed, byte for byte: inputs on which a reader hung or
        read past the end of a buffer, and on which a stored copy read differently from the
        original. Two more are made here, too large to keep as files: a document nested deeper
        than the parser's recursion survives, and one with more attributes than JUCE's quadratic
        attribute handling gets through in minutes. */
    std::vector<Document> malformedDocuments()
    {
        std::vector<Document> documents;

        for (const auto& file : juce::File (VORTANE_MALFORMED_DOCUMENTS).findChildFiles (juce::File::findFiles, false, "*.xml"))
        {
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            documents.push_back ({ file.getFileName(), bytes, {} });
        }

        std::string deep = "<VORTANEParamsV1>", attributes = "<VORTANEParamsV1";

        for (int i = 0; i < 20000; ++i)
            deep += "<PARAM>";

        for (int i = 0; i < 20000; ++i)
            deep += "</PARAM>";

        for (int i = 0; i < 90000; ++i)
            attributes += " a" + std::to_string (i) + "=\"\"";

        documents.push_back ({ "deeply nested", bytesOf (deep + "</VORTANEParamsV1>"), {} });
        documents.push_back ({ "many attributes", bytesOf (attributes + "><PARAM id=\"inputGain\" value=\"3\"/></VORTANEParamsV1>"), {} });
        return documents;
    }

    juce::MemoryBlock withBothSlotTexts (const juce::MemoryBlock& state, const juce::String& text)
    {
        return testing_support::editedState (state, [&text] (juce::XmlElement& root) { testing_support::setBothSlotTexts (root, text); });
    }

    /** The malformed documents and the hostile ones, which declare a DTD: the refusal of a
        declaration is checked before any parsing, and the parser must never see one. */
    std::vector<Document> refusedDocuments()
    {
        auto documents = malformedDocuments();

        for (const auto& hostile : HostileDocuments::all())
            documents.push_back ({ hostile.name, bytesOf (hostile.text.toStdString()), HostileDocuments::prologOf (hostile) });

        return documents;
    }

    const char* const plainDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- a comment -->\n"
                                      "<VORTANEParamsV1>\n  <PARAM id=\"inputGain\" value=\"7\"/>\n</VORTANEParamsV1>\n";
}

//==================================================================================================
TEST (MalformedDocuments, everyReaderRefusesThemAndChangesNothing)
{
    ASSERT_GE (HostileDocuments::all().size(), 4u) << HostileDocuments::folder().getFullPathName();

    VortaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    setPlain (processor, ParamIds::inputGain, -4.0f);
    processor.setSlotPresetName (0, "User/Kept");

    const auto goodState = testing_support::saveState (processor);
    const auto goodText = testing_support::readState (goodState)->toString (juce::XmlElement::TextFormat().withoutHeader().singleLine());
    const auto presetFile = processor.presetManager->getUserFolder().getChildFile ("Malformed.qel");

    // Each reader of a document from outside, and whether it took the document.
    struct Reader
    {
        const char* name;
        bool readsAParameterState;   // the document itself, rather than within a host state
        std::function<bool (const Document&, const juce::MemoryBlock& blob)> read;
    };

    const std::vector<Reader> readers {
        { "the parameter-state reader", true, [] (auto&, auto& blob) { return ParameterState::readBlob (blob) != nullptr; } },
        { "the slot check",             true, [&] (auto&, auto& blob) { return processor.isValidSlotBlob (blob); } },
        { "applying a slot state",      true, [&] (auto&, auto& blob) { return processor.applyParameterState (blob); } },
        { "storing the active slot",    true, [&] (auto&, auto& blob) { return processor.writeSlotState (0, blob); } },
        { "storing the other slot",     true, [&] (auto&, auto& blob) { return processor.writeSlotState (1, blob); } },
        { "the slot clipboard's paste", true, [&] (auto&, auto& blob) { return isPastableSlotState (blob, processor.valueTreeState.state.getType()); } },
        { "a preset file",              true, [&] (auto& document, auto&)
            {
                EXPECT_TRUE (presetFile.replaceWithData (document.bytes.getData(), document.bytes.getSize()));
                return processor.presetManager->loadPresetFile (presetFile);
            } },
        // In both slots of a state that is otherwise fine, as the host state itself, and a
        // document's DTD in front of a state that is otherwise fine.
        { "both slot texts of a host state", false, [&] (auto&, auto& blob)
            {
                testing_support::restoreState (processor, withBothSlotTexts (goodState, blob.toBase64Encoding()));
                return false;
            } },
        { "the host state", false, [&] (auto&, auto& blob) { testing_support::restoreState (processor, blob); return false; } },
        { "its DTD around a host state", false, [&] (auto& document, auto&)
            {
                if (document.prolog.isNotEmpty())
                    testing_support::restoreState (processor, testing_support::inBinaryXmlWrapper (document.prolog + goodText));

                return false;
            } },
    };

    for (const auto& document : refusedDocuments())
    {
        const auto blob = testing_support::inBinaryXmlWrapper (document.bytes);

        for (const auto& reader : readers)
        {
            SCOPED_TRACE (document.name + ", " + reader.name);
            const testing_support::ProcessorSnapshot before (processor);

            EXPECT_FALSE (reader.read (document, blob));
            EXPECT_EQ (testing_support::ProcessorSnapshot (processor).differencesFrom (before).joinIntoString ("\n"), juce::String());
        }
    }

    // The same forms without a declaration are read: the refusal is of the declaration, not of
    // the form or the wrapper.
    const auto plainBlob = testing_support::inBinaryXmlWrapper (plainDocument);
    const Document plain { "plain", bytesOf (plainDocument), {} };

    for (const auto& reader : readers)
    {
        if (reader.readsAParameterState)
        {
            EXPECT_TRUE (reader.read (plain, plainBlob)) << reader.name;
        }
    }

    EXPECT_FLOAT_EQ (plainOf (processor, ParamIds::inputGain), 7.0f);

    testing_support::restoreState (processor, testing_support::inBinaryXmlWrapper (goodText));
    EXPECT_FLOAT_EQ (plainOf (processor, ParamIds::inputGain), -4.0f);
}

TEST (MalformedDocuments, onlyStrictUtf8IsReadAsText)
{
    struct Case { const char* name; std::string bytes; const char* text; };
    const Case cases[] {
        { "ascii",                 "<A/>",                            "<A/>" },
        { "two to four bytes",     "K\xc3\xbc" "che \xe2\x9c\x93 \xf0\x9f\xa5\x81", "K\xc3\xbc" "che \xe2\x9c\x93 \xf0\x9f\xa5\x81" },
        { "ends at a zero byte",   std::string ("ab\0cd", 5),         "ab" },
        { "lone continuation",     "a\x80",                           nullptr },
        { "cut short",             "a\xc3",                           nullptr },
        { "cut short by a zero",   std::string ("a\xe2\x82\0b", 5),   nullptr },
        { "not a continuation",    "<A i\xe8}\xd1",                   nullptr },
        { "overlong",              "\xc0\xaf",                        nullptr },
        { "overlong three bytes",  "\xe0\x80\xaf",                    nullptr },
        { "surrogate",             "\xed\xa0\x80",                    nullptr },
        { "beyond U+10FFFF",       "\xf4\x90\x80\x80",                nullptr },
        { "invalid first byte",    "\xff\xfe",                        nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto text = ParameterState::textOfUtf8 (c.bytes.data(), c.bytes.size());
        EXPECT_EQ (text, c.text == nullptr ? juce::String() : juce::String::fromUTF8 (c.text));
    }

    // Files may also be UTF-16 or carry a UTF-8 byte-order mark, as JUCE reads them.
    const std::string utf16 ("\xff\xfe<\0A\0/\0>\0", 10), utf8Marked ("\xef\xbb\xbf<A/>");
    EXPECT_EQ (ParameterState::textOfFile (utf16.data(), utf16.size()), "<A/>");
    EXPECT_EQ (ParameterState::textOfFile (utf8Marked.data(), utf8Marked.size()), "<A/>");
    EXPECT_EQ (ParameterState::textOfFile ("\xe8}\xd1", 3), juce::String());
}

TEST (MalformedDocuments, parseRefusesWhatThePlugInNeverWrites)
{
    struct Case { const char* text; bool read; };
    const Case cases[] {
        { "<A b=\"1\"/>",                                                        true },
        { "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<A b=\"1\"/>\r\n",     true },
        { "<!-- a comment -->\n<A><B c=\"2\"/></A>\n",                           true },
        { "<A><?target data?>text</A>",                                          false },
        { "<?xml version=\"1.0\"?><?target?><A/>",                               false },
        { "<A b=\"1\" b=\"2\"/>",                                                false },
        { "<A><B c=\"1\" c=\"1\"/></A>",                                         false },
        { "<A>&#x",                                                              false },
        { "<A/>trailing text",                                                   false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParameterState::parseDocument (c.text) != nullptr, c.read) << c.text;
}

TEST (MalformedDocuments, numbersWithExponentsBeyondEveryDoubleReadAsWhatTheyStandFor)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case { const char* text; std::optional<double> number; };
    const Case cases[] {
        { "1e3946875000",       inf },
        { "-2.5E+99999999999",  -inf },
        { "1e-3946875000",      0.0 },
        { "1e0000000000002",    100.0 },   // leading zeros of an exponent do not count
        { "  2.5e3dB",          2500.0 },
        { "-.5",                -0.5 },
        { "dB",                 std::nullopt },
        { "",                   std::nullopt },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ParameterState::readLeadingNumber (c.text), c.number) << c.text;

    EXPECT_TRUE (std::isnan (*ParameterState::readLeadingNumber ("nan")));
}
