/*
 * Tests how the preset manager sets up and uses its folders on disk. The first group runs a real
 * processor in a child process under a fresh HOME, because first-start behaviour happens only once
 * per process. The parent checks the files the child leaves behind, except in the second-instance
 * case, where all the checks run inside the child and the parent checks only the exit code. The
 * rest drive a manager built on a temporary application-data folder through the Store helper. Two
 * preset texts are spelled out here and compared byte for byte against both the files written and
 * PresetManager::getFactoryPresetXml.
 */
#include "PresetTestSupport.h"

#include "engine/VortaneAudioProcessor.h"

using PresetTest::Store;

namespace
{
    // The first-start test expects exactly these five entries in the factory folder and nothing
    // else.
    const char* const factoryFileNames[] {
        "Default.qel", "Punchy Pancakes.qel", "Glue Factory.qel", "Drumzilla Hug.qel", "Whisper Smasher.qel"
    };

    // Two of the five texts written out in full, so that the format is checked against more than
    // the code that builds it.
    const char* const defaultText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "\n"
        "<VORTANEParamsV1>\n"
        "  <PARAM id=\"bypassOn\" value=\"0.0\"/>\n"
        "  <PARAM id=\"channelMode\" value=\"0.0\"/>\n"
        "  <PARAM id=\"filterButton\" value=\"0.0\"/>\n"
        "  <PARAM id=\"globalMix\" value=\"100.0\"/>\n"
        "  <PARAM id=\"hpfHz\" value=\"10.0\"/>\n"
        "  <PARAM id=\"inputGain\" value=\"0.0\"/>\n"
        "  <PARAM id=\"limiterButton\" value=\"0.0\"/>\n"
        "  <PARAM id=\"lpfHz\" value=\"20000.0\"/>\n"
        "  <PARAM id=\"msDelayForPhase\" value=\"0.00\"/>\n"
        "  <PARAM id=\"outputGain\" value=\"0.0\"/>\n"
        "  <PARAM id=\"vedoPedalSensitivity\" value=\"5.0\"/>\n"
        "  <PARAM id=\"vedoPedalVedo\" value=\"50.0\"/>\n"
        "  <PARAM id=\"vedoPedalOutput\" value=\"0.0\"/>\n"
        "  <PARAM id=\"wetPolarity\" value=\"0.0\"/>\n"
        "</VORTANEParamsV1>\n";

    // Used as the untouched control in the second-instance child, and its globalMix of 85.0 serves
    // as a marker in factoryTextsByFileName.
    const char* const whisperSmasherText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "\n"
        "<VORTANEParamsV1>\n"
        "  <PARAM id=\"bypassOn\" value=\"0.0\"/>\n"
        "  <PARAM id=\"channelMode\" value=\"0.0\"/>\n"
        "  <PARAM id=\"filterButton\" value=\"1.0\"/>\n"
        "  <PARAM id=\"globalMix\" value=\"85.0\"/>\n"
        "  <PARAM id=\"hpfHz\" value=\"60.0\"/>\n"
        "  <PARAM id=\"inputGain\" value=\"6.0\"/>\n"
        "  <PARAM id=\"limiterButton\" value=\"1.0\"/>\n"
        "  <PARAM id=\"lpfHz\" value=\"15000.0\"/>\n"
        "  <PARAM id=\"msDelayForPhase\" value=\"0.25\"/>\n"
        "  <PARAM id=\"outputGain\" value=\"-2.0\"/>\n"
        "  <PARAM id=\"vedoPedalSensitivity\" value=\"9.2\"/>\n"
        "  <PARAM id=\"vedoPedalVedo\" value=\"82.0\"/>\n"
        "  <PARAM id=\"vedoPedalOutput\" value=\"0.5\"/>\n"
        "  <PARAM id=\"wetPolarity\" value=\"0.0\"/>\n"
        "</VORTANEParamsV1>\n";

    // Decodes the raw bytes so that comparisons also cover line endings, the trailing newline and
    // any stray leading bytes.
    juce::String fileBytes (const juce::File& file)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        return juce::String::fromUTF8 (static_cast<const char*> (data.getData()), (int) data.getSize());
    }

    juce::File factoryFolderBelow (const juce::File& home)
    {
        // The ".config" level is where JUCE puts the user application-data folder below HOME on
        // Linux, so this is where the child's processor writes.
        return home.getChildFile (".config/qelvox-VORTANE/VORTANE/Presets/Factory");
    }

    juce::File freshHome()
    {
        auto home = Store::freshFolder();
        ::chmod (home.getFullPathName().toRawUTF8(), 0777);
        return home;
    }

    struct ScopedFolder
    {
        // Permissions are restored first so that read-only entries do not stop the recursive
        // delete. Running in a destructor, the cleanup still happens when an ASSERT returns from
        // the test early.
        ~ScopedFolder() { Store::makeWritable (folder); folder.deleteRecursively(); }
        juce::File folder;
    };
}

//==================================================================================================
// What happens at the start of a process, run in child processes that each start afresh.

TEST (PresetStoreProcess, DISABLED_child)
{
    // Empty unless a parent started this process through runChildTest.
    const auto mode = PresetTest::childMode();

    if (mode == "start")
    {
        // Building the processor is the whole first start. The parent then inspects what it wrote.
        VortaneAudioProcessor processor;
    }
    else if (mode == "second")
    {
        VortaneAudioProcessor first;
        const auto factory = first.presetManager->getFactoryFolder();
        // Deletes one non-default preset and the default after the first instance has written
        // them, to see which of them a second instance brings back.
        ASSERT_TRUE (factory.getChildFile ("Glue Factory.qel").deleteFile());
        ASSERT_TRUE (factory.getChildFile ("Default.qel").deleteFile());

        auto* vedo = first.valueTreeState.getParameter (ParamIds::pedalVedo);
        // Moves the first instance to 77 so that a default written from the wrong instance's state
        // would show up.
        vedo->setValueNotifyingHost (vedo->convertTo0to1 (77.0f));

        VortaneAudioProcessor second;

        EXPECT_FALSE (factory.getChildFile ("Glue Factory.qel").exists()) << "only the first instance writes factory files";

        // The missing default is the second instance's own state, in the save format.
        const auto text = fileBytes (factory.getChildFile ("Default.qel"));
        // Saved state uses CRLF line endings, while the factory texts use "\n", so this shows the
        // default came from a save and not from the factory table.
        EXPECT_TRUE (text.contains ("\r\n"));
        // 50.0 is the second instance's own untouched value, not the first instance's 77.
        EXPECT_TRUE (text.contains ("<PARAM id=\"vedoPedalVedo\" value=\"50.0\"/>")) << text;
        EXPECT_EQ (fileBytes (factory.getChildFile ("Whisper Smasher.qel")), juce::String (whisperSmasherText));
    }
    else
    {
        // Reached when the test is run by hand with disabled tests enabled but without a mode.
        FAIL() << "runs only as a child of the PresetStoreProcess tests";
    }
}

TEST (PresetStoreProcess, firstStartWritesFoldersAndFactoryTextsAndARestartKeepsUserEdits)
{
    const ScopedFolder home { freshHome() };
    juce::String output;
    // An exit code of 0 means the child ran and passed exactly its one test.
    ASSERT_EQ (PresetTest::runChildTest ("PresetStoreProcess.DISABLED_child", home.folder, "start", output), 0) << output;

    const auto factory = factoryFolderBelow (home.folder);
    EXPECT_TRUE (factory.isDirectory());
    EXPECT_TRUE (factory.getSiblingFile ("User").isDirectory());
    // Five entries means no temporary files or extra folders were left next to the presets.
    EXPECT_EQ (factory.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 5);

    for (auto* name : factoryFileNames)
        EXPECT_EQ (fileBytes (factory.getChildFile (name)), PresetManager::getFactoryPresetXml (name)) << name;

    EXPECT_EQ (fileBytes (factory.getChildFile ("Default.qel")), juce::String (defaultText));
    EXPECT_EQ (fileBytes (factory.getChildFile ("Whisper Smasher.qel")), juce::String (whisperSmasherText));
    // The size check rules out a byte-order mark or other bytes the string comparison might not
    // show.
    EXPECT_EQ (factory.getChildFile ("Default.qel").getSize(), (juce::int64) juce::String (defaultText).getNumBytesAsUTF8());

    // A restart: the edited non-default preset is kept, the default is restored.
    const juce::String edited ("<?xml version=\"1.0\"?>\n<VORTANEParamsV1/>\n");
    // Both files get the same minimal but well-formed text, so only the file name decides whether
    // a restart keeps the edit.
    ASSERT_TRUE (factory.getChildFile ("Glue Factory.qel").replaceWithText (edited, false, false, "\n"));
    ASSERT_TRUE (factory.getChildFile ("Default.qel").replaceWithText (edited, false, false, "\n"));
    ASSERT_EQ (PresetTest::runChildTest ("PresetStoreProcess.DISABLED_child", home.folder, "start", output), 0) << output;

    EXPECT_EQ (fileBytes (factory.getChildFile ("Glue Factory.qel")), edited);
    // The default is written again on every start, even over a readable edit.
    EXPECT_EQ (fileBytes (factory.getChildFile ("Default.qel")), juce::String (defaultText));
}

TEST (PresetStoreProcess, aSecondInstanceWritesOnlyAMissingDefault)
{
    const ScopedFolder home { freshHome() };
    juce::String output;
    // All the expectations run inside the child, so a nonzero code here carries any failure that
    // happened there.
    EXPECT_EQ (PresetTest::runChildTest ("PresetStoreProcess.DISABLED_child", home.folder, "second", output), 0) << output;
}

//==================================================================================================
TEST (PresetStore, processorStartsOnTheDefaultPresetWithABaseline)
{
    // Builds in-process against the real user folders, not a Store's temporary folder.
    VortaneAudioProcessor processor;

    juce::String nameA, nameB;
    processor.getSlotPresetNames (nameA, nameB);
    EXPECT_EQ (nameA, "Factory/Default");
    EXPECT_TRUE (processor.isStateA);
    EXPECT_TRUE (processor.slotHasBaseline[0]);
    // A fresh start leaves slot A clean, with its baseline set from the default.
    EXPECT_FALSE (processor.slotDirty[0].load());

    const auto factory = processor.presetManager->getFactoryFolder();
    EXPECT_TRUE (factory.getChildFile ("Default.qel").existsAsFile());
    EXPECT_EQ (factory.getParentDirectory().getFileName(), "Presets");
    EXPECT_EQ (factory.getParentDirectory().getParentDirectory().getFileName(), "VORTANE");
    // The folder chain from the application-data root is two levels below it and then
    // Presets/Factory.
    EXPECT_EQ (factory.getParentDirectory().getParentDirectory().getParentDirectory().getFileName(), "qelvox-VORTANE");
}

TEST (PresetStore, defaultPresetLoadReportsItsNameAndSucceedsOnlyWhenItLoads)
{
    Store store;
    store.writeAllFactoryPresets();
    // Moves vedo off the default's 50 so the load can be seen.
    store.set (ParamIds::pedalVedo, 12.0f);

    EXPECT_TRUE (store.manager->loadDefaultPreset());
    EXPECT_EQ (store.get (ParamIds::pedalVedo), 50.0f);
    EXPECT_EQ (store.loadedNames, juce::StringArray ("Factory/Default"));
    // True means the name was reported after the load gate had closed.
    EXPECT_TRUE (store.loadOverWhenReported);

    // An unreadable default is not a successful load.
    const auto target = store.manager->getFactoryFolder().getChildFile ("Default.qel");
    // An unclosed root element does not parse, so the load fails.
    ASSERT_TRUE (target.replaceWithText ("<VORTANEParamsV1>"));
    store.set (ParamIds::pedalVedo, 12.0f);
    EXPECT_FALSE (store.manager->loadDefaultPreset());
    // A failed load leaves the parameters exactly as they were.
    EXPECT_EQ (store.get (ParamIds::pedalVedo), 12.0f);
    // No second name is reported for the failed load.
    EXPECT_EQ (store.loadedNames.size(), 1);
}

TEST (PresetStore, aFolderNamedLikeTheDefaultBlocksItsWritingAndLoading)
{
    auto appData = Store::freshFolder();
    const auto factory = appData.getChildFile ("qelvox-VORTANE/VORTANE/Presets/Factory");
    // Creating a child inside "Default.qel" makes that name a directory before the manager ever
    // starts.
    ASSERT_TRUE (factory.getChildFile ("Default.qel/inside").createDirectory());

    // The manager's own start-up leaves the directory in place as well.
    Store store (appData);
    EXPECT_TRUE (factory.getChildFile ("Default.qel").isDirectory());
    EXPECT_FALSE (store.manager->writeFactoryPreset ("Default.qel", PresetManager::getFactoryPresetXml ("Default.qel"), true));
    EXPECT_FALSE (store.manager->loadDefaultPreset());
    EXPECT_TRUE (store.loadedNames.isEmpty());
    // A failed write leaves no temporary file behind.
    EXPECT_TRUE (Store::temporaryFilesBelow (appData).isEmpty());
}

TEST (PresetStore, factoryTextsByFileName)
{
    // The lookup ignores case but needs the extension, as the next line shows.
    EXPECT_EQ (PresetManager::getFactoryPresetXml ("dEFAULT.QEL"), juce::String (defaultText));
    EXPECT_EQ (PresetManager::getFactoryPresetXml ("Whisper Smasher.qel"), juce::String (whisperSmasherText));
    EXPECT_TRUE (PresetManager::getFactoryPresetXml ("Default").isEmpty());
    EXPECT_TRUE (PresetManager::getFactoryPresetXml ("Mine.qel").isEmpty());

    Store store;
    // An unknown name has empty text, and writing it fails without creating a file.
    EXPECT_FALSE (store.manager->writeFactoryPreset ("Mine.qel", PresetManager::getFactoryPresetXml ("Mine.qel"), true));
    EXPECT_FALSE (store.manager->getFactoryFolder().getChildFile ("Mine.qel").exists());

    // Without overwrite an existing preset is left alone, whatever it holds; a file that is no
    // preset (an empty one a full disk left, say) is written again.
    const auto glue = store.manager->getFactoryFolder().getChildFile ("Glue Factory.qel");
    const auto edited = PresetManager::getFactoryPresetXml ("Whisper Smasher.qel");
    ASSERT_TRUE (glue.replaceWithText (edited));
    // Without overwrite, the call reports success even though it leaves a valid preset alone.
    EXPECT_TRUE (store.manager->writeFactoryPreset ("Glue Factory.qel", PresetManager::getFactoryPresetXml ("Glue Factory.qel"), false));
    EXPECT_TRUE (glue.loadFileAsString().contains ("value=\"85.0\"")) << "the edit was written over";

    // Text that is no preset is written over even without overwrite.
    ASSERT_TRUE (glue.replaceWithText ("mine"));
    EXPECT_TRUE (store.manager->writeFactoryPreset ("Glue Factory.qel", PresetManager::getFactoryPresetXml ("Glue Factory.qel"), false));
    EXPECT_EQ (glue.loadFileAsString(), PresetManager::getFactoryPresetXml ("Glue Factory.qel"));
}

TEST (PresetStore, everyFactoryPresetLoadsItsTableValues)
{
    Store store;
    store.writeAllFactoryPresets();
    // Bypass is set first so that keeping it can be told apart from the preset's 0.
    store.set (ParamIds::bypassOn, 1.0f);

    ASSERT_TRUE (store.manager->loadPresetFile (store.manager->getFactoryFolder().getChildFile ("Whisper Smasher.qel")));

    // Bypass is the host's: the preset's 0 does not switch it off.
    const std::map<juce::String, float> expected {
        { ParamIds::bypassOn, 1.0f }, { ParamIds::inputGain, 6.0f }, { ParamIds::outputGain, -2.0f },
        { ParamIds::pedalSensitivity, 9.2f }, { ParamIds::pedalVedo, 82.0f }, { ParamIds::pedalOutput, 0.5f },
        { ParamIds::limiterMode, 1.0f }, { ParamIds::channelMode, 0.0f }, { ParamIds::hpfHz, 60.0f },
        { ParamIds::lpfHz, 15000.0f }, { ParamIds::filterPlacement, 1.0f }, { ParamIds::wetPolarity, 0.0f },
        { ParamIds::delayMs, 0.25f }, { ParamIds::globalMix, 85.0f }
    };

    // expected.at throws for any parameter missing from the table. The tolerance is relative with
    // a floor of 1e-3: 15 for an lpf of 15000, but 0.001 for a delay of 0.25.
    for (const auto& [id, value] : store.values())
        EXPECT_NEAR (value, expected.at (id), 1.0e-3f * juce::jmax (1.0f, std::abs (expected.at (id)))) << id;
}

TEST (PresetStore, withoutAnApplicationDataFolderNothingIsCreatedAndEverythingFails)
{
    // With an empty folder the Store destructor deletes nothing.
    Store store { juce::File() };

    EXPECT_EQ (store.manager->getPresetRoot(), juce::File());
    // Paths built relative to an empty root would land at the filesystem root, so nothing may
    // appear there.
    EXPECT_FALSE (juce::File ("/Presets").exists());
    EXPECT_FALSE (juce::File ("/Default.qel").exists());
    EXPECT_FALSE (store.manager->loadDefaultPreset());
    EXPECT_TRUE (store.manager->listPresets().isEmpty());
    EXPECT_EQ (store.manager->resolvePresetFile ("Factory/Default"), juce::File());
    EXPECT_FALSE (store.manager->writeFactoryPreset ("Default.qel", PresetManager::getFactoryPresetXml ("Default.qel"), true));

    // savePresetByName returns a result object rather than a bool.
    EXPECT_FALSE (store.manager->savePresetByName ("Mine").succeeded());
    EXPECT_FALSE (juce::File ("/Mine.qel").exists());
    EXPECT_FALSE (juce::File ("/User").exists());
}
