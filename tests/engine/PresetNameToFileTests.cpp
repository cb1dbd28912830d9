// Between a preset's name and its file: every name the listing gives leads back to its own file,
// and a load, a delete, a save's rebase of the other slot and a step act on that file alone.

#include "PresetTestSupport.h"
#include "ProcessorTestAccess.h"

#include "engine/PresetFileIO.h"
#include "engine/VortaneAudioProcessor.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>

using PresetTest::Store;

namespace
{
    /** A store with presets whose files differ only in their spelling; each holds its own Input. */
    struct SpellingCase
    {
        const char* what;
        std::vector<std::pair<juce::String, float>> files;          // path below the root, Input
        std::vector<std::pair<juce::String, juce::String>> names;   // path below the root, the name it is listed by
    };

    const juce::String deepFolder = juce::String::repeatedString ("d", 240);
    const juce::String deepPath = "User/" + deepFolder + "/" + deepFolder + "/" + deepFolder + "/" + deepFolder + "/" + deepFolder + "/Deep.qel";

    const SpellingCase spellingCases[] {
        { "typed with the extension",
          { { "User/Kick.qel", 5.0f }, { "User/Kick.qel.qel", 9.5f } },
          { { "User/Kick.qel", "User/Kick" }, { "User/Kick.qel.qel", "User/Kick.qel" } } },
        { "capitals in the extension",
          { { "User/RvCaps.QEL", 3.0f }, { "User/RvCaps.qel", 9.0f } },
          { { "User/RvCaps.QEL", "User/RvCaps.QEL" }, { "User/RvCaps.qel", "User/RvCaps" } } },
        { "a trailing blank",
          { { "User/Kick .qel", 4.0f }, { "User/Kick.qel", 6.0f } },
          { { "User/Kick .qel", "User/Kick .qel" }, { "User/Kick.qel", "User/Kick" } } },
        { "a trailing blank alone",
          { { "User/Snare .qel", 4.0f } },
          { { "User/Snare .qel", "User/Snare .qel" } } },
        { "letter case only",
          { { "User/Kick.qel", 2.0f }, { "User/kick.qel", 8.0f } },
          { { "User/Kick.qel", "User/Kick" }, { "User/kick.qel", "User/kick" } } },
        { "an extension in capitals saved with one more",
          { { "User/Hat.QEL", 1.0f }, { "User/Hat.QEL.qel", 7.0f } },
          { { "User/Hat.QEL", "User/Hat.QEL" }, { "User/Hat.QEL.qel", "User/Hat.QEL.qel" } } },
        { "an extension inside a folder's name",
          { { "User/Drums.qel/Tom.QEL", 3.0f }, { "User/Drums.qel.qel", 6.0f } },
          { { "User/Drums.qel/Tom.QEL", "User/Drums.qel/Tom.QEL" }, { "User/Drums.qel.qel", "User/Drums.qel" } } },
        { "deep folders",
          { { deepPath, 7.0f } },
          { { deepPath, deepPath.dropLastCharacters (4) } } },
        { "a file in the root beside a user preset",
          { { "Loose.qel", 2.0f }, { "User/Loose.qel", 8.0f } },
          { { "Loose.qel", "Loose" }, { "User/Loose.qel", "User/Loose" } } },
    };

    /** Writes every file of the case below the root, each holding its own Input. */
    void writeCase (Store& store, const SpellingCase& c)
    {
        for (const auto& [path, input] : c.files)
        {
            const auto file = store.manager->getPresetRoot().getChildFile (path);
            ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk()) << path;
            store.set (ParamIds::inputGain, input);
            ASSERT_EQ (store.manager->savePresetFile (file).code, 0) << path;
        }

        store.set (ParamIds::inputGain, 0.0f);
    }

    juce::StringArray presetFilesBelow (const juce::File& root)
    {
        juce::StringArray paths;

        for (const auto& file : root.findChildFiles (juce::File::findFiles, true, "*"))
            if (file.getFileName().endsWithIgnoreCase (".qel"))
                paths.add (file.getRelativePathFrom (root));

        paths.sort (false);
        return paths;
    }
}

TEST (PresetNameToFile, everyListedNameLeadsToItsOwnFileForLoadAndDelete)
{
    for (const auto& c : spellingCases)
    {
        SCOPED_TRACE (c.what);

        for (const auto& [path, name] : c.names)
        {
            SCOPED_TRACE (path);
            Store store;
            writeCase (store, c);
            const auto root = store.manager->getPresetRoot();
            const auto file = root.getChildFile (path);

            // Listed under the expected name, which leads to that file and to no other; every
            // preset file of the store is listed once.
            const auto listed = store.manager->listPresets();
            EXPECT_EQ (listed.size(), presetFilesBelow (root).size()) << listed.joinIntoString (" | ");
            EXPECT_TRUE (listed.contains (name)) << listed.joinIntoString (" | ");
            EXPECT_EQ (store.manager->resolvePresetFile (name), file);
            EXPECT_EQ (store.manager->listedNameOf (file), name);

            // A load plays that file.
            const auto input = std::find_if (c.files.begin(), c.files.end(), [&] (const auto& f) { return f.first == path; })->second;
            EXPECT_TRUE (store.manager->loadPresetFile (store.manager->resolvePresetFile (name)));
            EXPECT_NEAR (store.get (ParamIds::inputGain), input, 1.0e-3f);

            // A delete removes that file alone.
            const auto before = presetFilesBelow (root);
            EXPECT_EQ (store.manager->deletePreset (name), PresetDeleteResult::deleted);
            EXPECT_FALSE (file.exists());
            auto expected = before;
            expected.removeString (file.getRelativePathFrom (root));
            EXPECT_EQ (presetFilesBelow (root), expected);
        }
    }
}

TEST (PresetNameToFile, aNameTypedWithTheExtensionIsSavedListedAndLoadedUnderItsOwnName)
{
    Store store;
    const auto user = store.manager->getUserFolder();
    juce::String error;

    store.set (ParamIds::pedalSensitivity, 5.0f);
    ASSERT_EQ (store.manager->savePresetByName (PresetManager::validatePresetName ("Kick", error)).code, 0);
    store.set (ParamIds::pedalSensitivity, 9.5f);
    const auto typed = PresetManager::validatePresetName ("Kick.qel.qel", error);
    ASSERT_EQ (typed, "Kick.qel");
    ASSERT_EQ (store.manager->savePresetByName (typed).code, 0);

    juce::StringArray listedUser;

    for (const auto& name : store.manager->listPresets())
        if (! PresetLibrary::isFactoryPreset (name))
            listedUser.add (name);

    EXPECT_EQ (listedUser, juce::StringArray ({ "User/Kick", "User/Kick.qel" }));
    EXPECT_EQ (store.manager->resolvePresetFile ("User/" + typed), user.getChildFile ("Kick.qel.qel"));

    store.set (ParamIds::pedalSensitivity, 1.0f);
    ASSERT_TRUE (store.manager->loadPresetFile (store.manager->resolvePresetFile ("User/Kick.qel")));
    EXPECT_NEAR (store.get (ParamIds::pedalSensitivity), 9.5f, 1.0e-3f);

    // Once its own file has gone, the name stands for none, not for the preset "Kick"; a short
    // name of an earlier version's project, typed with the extension, still finds it.
    user.getChildFile ("Kick.qel.qel").deleteFile();
    EXPECT_FALSE (store.manager->resolvePresetFile ("User/Kick.qel").exists());
    EXPECT_EQ (store.manager->resolvePresetFile ("Kick.qel"), user.getChildFile ("Kick.qel"));
}

TEST (PresetNameToFile, aNameWhoseFileHasGoneStandsForNoOtherFile)
{
    // Stores of files whose names differ only in how the extension is spelt. Each file in turn is
    // removed, as another window or a file manager would; its name then leads nowhere, and a
    // delete of it removes nothing.
    const std::vector<juce::StringArray> stores {
        { "User/Kick.qel", "User/Kick.qel.qel" },
        { "User/Kick.qel", "User/Kick.QEL" },
        { "User/Kick.qel", "User/Kick .qel" },
        { "User/Drums/Kick.qel", "User/Drums/Kick.qel.qel", "User/Drums/Kick .qel", "User/Drums/Kick.QEL" },
    };

    for (const auto& paths : stores)
    {
        for (const auto& removed : paths)
        {
            SCOPED_TRACE (paths.joinIntoString (" + ") + ", without " + removed);
            Store store;
            SpellingCase files { "", {}, {} };

            for (const auto& path : paths)
                files.files.push_back ({ path, 1.0f + (float) files.files.size() });

            writeCase (store, files);
            ASSERT_FALSE (testing::Test::HasFatalFailure());
            const auto root = store.manager->getPresetRoot();
            std::map<juce::String, juce::String> nameOf;

            for (const auto& path : paths)
            {
                nameOf[path] = store.manager->listedNameOf (root.getChildFile (path));
                ASSERT_TRUE (nameOf[path].isNotEmpty()) << path;
            }

            ASSERT_TRUE (root.getChildFile (removed).deleteFile());
            const auto name = nameOf[removed];
            const auto before = presetFilesBelow (root);

            EXPECT_FALSE (store.manager->presetFileExists (name)) << name << " leads to " << store.manager->resolvePresetFile (name).getFullPathName();
            EXPECT_FALSE (store.manager->resolvePresetFile (name).exists()) << name;
            EXPECT_EQ (store.manager->checkPresetDelete (name), PresetDeleteResult::notFound) << name;
            EXPECT_EQ (store.manager->deletePreset (name), PresetDeleteResult::notFound) << name;
            EXPECT_EQ (presetFilesBelow (root), before);

            for (const auto& path : paths)
            {
                if (path == removed)
                    continue;

                EXPECT_EQ (store.manager->resolvePresetFile (nameOf[path]), root.getChildFile (path)) << nameOf[path];
            }
        }
    }
}

TEST (PresetNameToFile, aDeleteConfirmedBeforeAnotherFileTookThePlaceRemovesNothing)
{
    // The user is asked about "User/Kick .qel"; before the answer, another window puts a fresh
    // preset where it was, or in the place the name leads to.
    struct Case
    {
        const char* what;
        std::function<void (Store&)> replace;
        juce::String freshFile;
        PresetDeleteResult result;
    };

    const auto glue = [] (Store& store) { return store.manager->readPresetFile (store.manager->getFactoryFolder().getChildFile ("Glue Factory.qel")); };

    const Case cases[] {
        { "a save renamed over it",
          [glue] (Store& s) { ASSERT_EQ (s.manager->savePresetFile (s.manager->getUserFolder().getChildFile ("Kick .qel"), glue (s)).code, 0); },
          "Kick .qel", PresetDeleteResult::changed },
        { "another preset renamed onto its name",
          [glue] (Store& s)
          {
              const auto user = s.manager->getUserFolder();
              ASSERT_EQ (s.manager->savePresetFile (user.getChildFile ("Snare.qel"), glue (s)).code, 0);
              ASSERT_EQ (::rename (user.getChildFile ("Snare.qel").getFullPathName().toRawUTF8(),
                                   user.getChildFile ("Kick .qel").getFullPathName().toRawUTF8()), 0);
          },
          "Kick .qel", PresetDeleteResult::changed },
        { "a save of a file that the name now leads to",
          [glue] (Store& s) { ASSERT_EQ (s.manager->savePresetByName ("Kick .qel", glue (s)).code, 0); },
          "Kick .qel.qel", PresetDeleteResult::notFound },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Store store;
        store.writeAllFactoryPresets();
        const auto user = store.manager->getUserFolder();
        ASSERT_TRUE (user.getChildFile ("Kick.qel").replaceWithText (PresetManager::getFactoryPresetXml ("Default.qel")));
        ASSERT_TRUE (user.getChildFile ("Kick .qel").replaceWithText (PresetManager::getFactoryPresetXml ("Default.qel")));

        const juce::String name ("User/Kick .qel");
        const auto asked = store.manager->resolvePresetFile (name);
        ASSERT_EQ (asked, user.getChildFile ("Kick .qel"));
        const auto identity = PresetFileIO::identityOf (asked);

        c.replace (store);
        const auto fresh = user.getChildFile (c.freshFile);
        juce::MemoryBlock freshBytes;
        ASSERT_TRUE (fresh.loadFileAsData (freshBytes));

        EXPECT_EQ (store.manager->deletePreset (name, asked, identity), c.result);

        juce::MemoryBlock after;
        EXPECT_TRUE (fresh.loadFileAsData (after));
        EXPECT_EQ (after, freshBytes) << "the fresh preset stays as it was saved";
        EXPECT_TRUE (user.getChildFile ("Kick.qel").existsAsFile());
    }

    // Unchanged, it goes.
    Store store;
    const auto kick = store.manager->getUserFolder().getChildFile ("Kick.qel");
    ASSERT_TRUE (kick.replaceWithText (PresetManager::getFactoryPresetXml ("Default.qel")));
    EXPECT_EQ (store.manager->deletePreset ("User/Kick", kick, PresetFileIO::identityOf (kick)), PresetDeleteResult::deleted);
    EXPECT_FALSE (kick.exists());
}

//==================================================================================================
// The slots: a save's rebase of the other slot and a delete's holders go by the file, not the text.

namespace
{
    /** A processor on the shared test home, its presets in a user subfolder of their own, since
        other test processes use the same store at the same time. */
    struct TwoSlots
    {
        TwoSlots()
        {
            EXPECT_TRUE (testing_support::writeFactoryPresets (*processor.presetManager));
            folder = "Spell " + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
            user = processor.presetManager->getUserFolder().getChildFile (folder);
            EXPECT_TRUE (user.createDirectory().wasOk());
        }

        ~TwoSlots() { user.deleteRecursively(); }

        void setInput (float value)
        {
            auto* p = processor.valueTreeState.getParameter (ParamIds::inputGain);
            p->setValueNotifyingHost (p->convertTo0to1 (value));
        }

        void writeUserFile (const juce::String& fileName, float input)
        {
            setInput (input);
            EXPECT_EQ (processor.presetManager->savePresetFile (user.getChildFile (fileName)).code, 0) << fileName;
        }

        /** "User/<folder>/" followed by the name. */
        juce::String inFolder (const juce::String& name) const { return PresetLibrary::userPrefix + folder + "/" + name; }

        VortaneAudioProcessor processor;
        juce::String folder;
        juce::File user;
    };
}

TEST (PresetNameToFile, theOtherSlotIsRebasedOrResetOnlyWhenItHoldsTheVeryFile)
{
    struct Case { const char* what; juce::String otherHolds, saved; bool sameFile; };
    const Case cases[] {
        { "the same file",                   "RvCaps",     "RvCaps",     true },
        { "capitals that name another",      "RvCaps.QEL", "RvCaps",     false },
        { "letter case that names another",  "rvcaps",     "RvCaps",     false },
        { "the extension as part of a name", "RvCaps",     "RvCaps.qel", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TwoSlots slots;
        slots.writeUserFile ("RvCaps.QEL", 3.0f);
        slots.writeUserFile ("rvcaps.qel", 4.0f);
        slots.writeUserFile ("RvCaps.qel", 5.0f);

        // B holds its preset as the file has it; A saves at Input 9.
        auto& p = slots.processor;
        const auto otherName = slots.inFolder (c.otherHolds);
        ASSERT_EQ (p.loadPresetIntoSlot (1, otherName).result, PresetLoadResult::loaded);
        slots.setInput (9.0f);
        ASSERT_EQ (p.saveSlotAsPreset (0, slots.folder + "/" + c.saved, p.valueTreeState.copyState()).result, PresetSaveCode::saved);

        // Rebased onto the saved file, B's Input differs from it; judged against its own, it does not.
        EXPECT_EQ (p.getEditorSnapshot().slotModified[1], c.sameFile);

        // The delete of A's preset resets B only when B holds that very file.
        const auto savedName = p.getEditorSnapshot().slotNames[0];
        EXPECT_EQ (p.presetManager->resolvePresetFile (savedName), p.presetManager->getUserPresetFile (slots.folder + "/" + c.saved));
        ASSERT_EQ (p.deleteSlotPreset (0, savedName).result, PresetDeleteResult::deleted);
        EXPECT_EQ (p.getEditorSnapshot().slotNames[1], c.sameFile ? VortaneAudioProcessor::defaultPresetName : otherName);
    }
}

//==================================================================================================
// What is not a regular file is no preset, and is judged at once.

TEST (PresetNameToFile, aFifoInTheStoreIsUnreadableAtOnce)
{
    Store store;
    store.writeAllFactoryPresets();
    const auto fifo = store.manager->getUserFolder().getChildFile ("Aaa.qel");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0644), 0);

    // One in the place of the default preset, which every instance loads as it starts.
    const auto defaultFifo = store.manager->getFactoryFolder().getChildFile ("Default.qel");
    ASSERT_TRUE (defaultFifo.deleteFile());
    ASSERT_EQ (::mkfifo (defaultFifo.getFullPathName().toRawUTF8(), 0644), 0);

    auto inquiry = std::async (std::launch::async, [&store, fifo]
    {
        const auto listed = store.manager->listPresets().contains ("User/Aaa");
        const auto read = store.manager->readPresetFile (fifo).isValid();
        const auto loaded = store.manager->loadPresetFile (store.manager->resolvePresetFile ("User/Aaa"));
        juce::MemoryBlock bytes;
        const auto raw = PresetFileIO::readRegularFile (fifo, bytes, 1 << 20);

        ParameterHost host;
        StateLoadGate gate;
        PresetManager starting (host.state, store.applicationData, "qelvox-VORTANE", "VORTANE", gate, nullptr);
        const auto startedOnDefault = starting.loadDefaultPreset();

        return std::make_tuple (listed, read, loaded, raw || startedOnDefault);
    });

    if (inquiry.wait_for (std::chrono::seconds (10)) != std::future_status::ready)
    {
        // Release each read that waits for a writer with a writer that writes nothing, then fail.
        while (inquiry.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
            for (const auto& f : { fifo, defaultFifo })
                if (const auto writer = ::open (f.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                    ::close (writer);

        FAIL() << "a read of the FIFO waited for a writer";
    }

    const auto [listed, read, loaded, readAnyway] = inquiry.get();
    EXPECT_TRUE (listed) << "listed, so that a step onto it reports it";
    EXPECT_FALSE (read);
    EXPECT_FALSE (loaded);
    EXPECT_FALSE (readAnyway);
    EXPECT_TRUE (store.loadedNames.isEmpty());

    // A FIFO in the place of a factory preset is written over like an empty one.
    const auto glue = store.manager->getFactoryFolder().getChildFile ("Glue Factory.qel");
    ASSERT_TRUE (glue.deleteFile());
    ASSERT_EQ (::mkfifo (glue.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_TRUE (store.manager->writeFactoryPreset ("Glue Factory.qel", PresetManager::getFactoryPresetXml ("Glue Factory.qel"), false));
    EXPECT_TRUE (store.manager->readPresetFile (glue).isValid());
}
