// Writes that fail: a preset or factory file is replaced only by one written whole, and otherwise
// stays byte for byte, with the failure reported. A full or quota-limited file system is stood in
// for by a file size limit in a child process: a write past it is cut short or refused, as there.

#include "PresetTestSupport.h"

#include "engine/VortaneAudioProcessor.h"

#include <csignal>
#include <sys/resource.h>

using PresetTest::Store;

namespace
{
    const char* const factoryFileNames[] {
        "Default.qel", "Punchy Pancakes.qel", "Glue Factory.qel", "Drumzilla Hug.qel", "Whisper Smasher.qel"
    };

    juce::File presetRootBelow (const juce::File& home)
    {
        return home.getChildFile (".config/qelvox-VORTANE/VORTANE/Presets");
    }

    juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return data;
    }

    struct Home
    {
        Home()
        {
            folder = Store::freshFolder();
            presetRootBelow (folder).getChildFile ("Factory").createDirectory();
            presetRootBelow (folder).getChildFile ("User").createDirectory();
        }

        ~Home() { folder.deleteRecursively(); }

        juce::File factory (const char* name) const { return presetRootBelow (folder).getChildFile ("Factory").getChildFile (name); }
        juce::File user (const char* name) const    { return presetRootBelow (folder).getChildFile ("User").getChildFile (name); }

        /** Runs the child below in a process of its own on this home; its output, with the line
            "save: <code> <message>" of a save. */
        juce::String runChild (const juce::String& mode) const
        {
            juce::String output;
            const auto exitCode = PresetTest::runChildTest ("PresetWriteFaults.DISABLED_child", folder, mode, output);
            EXPECT_EQ (exitCode, 0) << output;
            return output;
        }

        juce::File folder;
    };

    /** Every factory file holds its text byte for byte. */
    ::testing::AssertionResult factoryFilesHoldTheirTexts (const Home& home)
    {
        for (auto* name : factoryFileNames)
        {
            const auto text = PresetManager::getFactoryPresetXml (name);

            if (bytesOf (home.factory (name)) != juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()))
                return ::testing::AssertionFailure() << name << " holds " << home.factory (name).getSize() << " bytes";
        }

        return ::testing::AssertionSuccess();
    }
}

//==================================================================================================
// Run in a child process by the tests below: "<file size limit in bytes or none> <action>".

TEST (PresetWriteFaults, DISABLED_child)
{
    const auto words = juce::StringArray::fromTokens (PresetTest::childMode(), " ", "");
    ASSERT_EQ (words.size(), 2) << "runs only as a child of the PresetWriteFaults tests";

    if (words[0] != "none")
    {
        // As a full disk or a quota would, a write past the limit is cut short or fails.
        std::signal (SIGXFSZ, SIG_IGN);
        const rlimit limit { (rlim_t) words[0].getLargeIntValue(), (rlim_t) words[0].getLargeIntValue() };
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limit), 0);
    }

    // A processor starts as a host starts it: the first of the process writes the factory presets.
    VortaneAudioProcessor processor;

    if (words[1] == "start")
        return;

    auto* sensitivity = processor.valueTreeState.getParameter (ParamIds::pedalSensitivity);
    sensitivity->setValueNotifyingHost (sensitivity->convertTo0to1 (9.5f));
    const auto saved = processor.presetManager->savePresetByName (words[1]);
    std::cout << "save: " << saved.code << " " << saved.message << std::endl;
}

//==================================================================================================
TEST (PresetWriteFaults, aSaveThatCannotBeWrittenWholeKeepsTheOldFileAndSaysSo)
{
    struct Case { const char* what; const char* limit; const char* name; bool existing; };
    const Case cases[] {
        { "a short write over a preset",       "100", "Keep",  true },
        { "a full file system over a preset",  "0",   "Keep",  true },
        { "a full file system, a new preset",  "0",   "Fresh", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const Home home;
        const auto target = home.user ((juce::String (c.name) + ".qel").toRawUTF8());
        juce::MemoryBlock before;

        if (c.existing)
        {
            // Saved by a child without a limit: a preset of the usual size, well over 100 bytes.
            ASSERT_TRUE (home.runChild ("none Keep").contains ("save: 0"));
            before = bytesOf (target);
            ASSERT_GT (before.getSize(), 600u);
        }

        const auto output = home.runChild (juce::String (c.limit) + " " + c.name);
        EXPECT_TRUE (output.contains ("save: 5 Failed while writing temporary preset file.")) << output;

        EXPECT_EQ (target.existsAsFile(), c.existing);
        EXPECT_TRUE (bytesOf (target) == before) << "the old file is not as it was";
        EXPECT_TRUE (Store::temporaryFilesBelow (home.folder).isEmpty());
    }
}

TEST (PresetWriteFaults, factoryPresetsAreNeverEmptiedAndThoseLeftEmptyOrDamagedAreWrittenAgain)
{
    const Home home;

    // A start on a full file system writes no factory file at all rather than an empty one.
    home.runChild ("0 start");

    for (auto* name : factoryFileNames)
        EXPECT_FALSE (home.factory (name).exists()) << name;

    EXPECT_TRUE (Store::temporaryFilesBelow (home.folder).isEmpty());

    // Once there is room, the next start writes them.
    home.runChild ("none start");
    EXPECT_TRUE (factoryFilesHoldTheirTexts (home));

    // Further starts on a full file system keep them, Default included, which a start rewrites.
    home.runChild ("0 start");
    home.runChild ("100 start");
    EXPECT_TRUE (factoryFilesHoldTheirTexts (home));

    // What an earlier version left after a full disk (empty files), or damage, is written again;
    // an edit that is a preset is the user's and stays.
    ASSERT_TRUE (home.factory ("Glue Factory.qel").replaceWithText ({}));
    ASSERT_TRUE (home.factory ("Drumzilla Hug.qel").replaceWithText ("<VORTANEParamsV1>"));
    ASSERT_TRUE (home.factory ("Punchy Pancakes.qel").replaceWithText ({}));
    ASSERT_TRUE (home.factory ("Whisper Smasher.qel").replaceWithText (PresetManager::getFactoryPresetXml ("Glue Factory.qel")));
    const auto edit = bytesOf (home.factory ("Whisper Smasher.qel"));

    home.runChild ("none start");

    for (auto* name : { "Default.qel", "Punchy Pancakes.qel", "Glue Factory.qel", "Drumzilla Hug.qel" })
        EXPECT_EQ (home.factory (name).loadFileAsString(), PresetManager::getFactoryPresetXml (name)) << name;

    EXPECT_TRUE (bytesOf (home.factory ("Whisper Smasher.qel")) == edit);
}

TEST (PresetWriteFaults, aNameThatFitsAsAFileFitsAsItsTemporaryFile)
{
    Store store;

    // 240 bytes in UTF-8, 244 with the extension: within the 255 bytes of a file name.
    const auto typed = juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"), 60);
    juce::String error;
    const auto name = PresetManager::validatePresetName (typed, error);
    ASSERT_EQ (name, typed) << error;

    store.set (ParamIds::inputGain, 7.0f);
    const auto saved = store.manager->savePresetByName (name);
    ASSERT_EQ (saved.code, 0) << saved.message;

    EXPECT_TRUE (store.manager->listPresets().contains ("User/" + name));
    store.set (ParamIds::inputGain, 0.0f);
    EXPECT_TRUE (store.manager->loadPresetFile (store.manager->resolvePresetFile ("User/" + name)));
    EXPECT_NEAR (store.get (ParamIds::inputGain), 7.0f, 1.0e-3f);

    // Saved over, through a temporary file of its own.
    store.set (ParamIds::inputGain, 2.0f);
    EXPECT_EQ (store.manager->savePresetByName (name).code, 0);
    EXPECT_TRUE (Store::temporaryFilesBelow (store.applicationData).isEmpty());
}
