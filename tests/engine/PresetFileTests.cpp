#include "PresetTestSupport.h"

#include "engine/VortaneAudioProcessor.h"

using PresetTest::Store;

namespace
{
    void setUnusualValues (Store& store)
    {
        store.set (ParamIds::bypassOn, 1.0f);
        store.set (ParamIds::inputGain, -7.25f);
        store.set (ParamIds::outputGain, 3.5f);
        store.set (ParamIds::pedalSensitivity, 2.75f);
        store.set (ParamIds::pedalVedo, 12.5f);
        store.set (ParamIds::pedalOutput, -9.0f);
        store.set (ParamIds::limiterMode, 2.0f);
        store.set (ParamIds::channelMode, 1.0f);
        store.set (ParamIds::hpfHz, 123.0f);
        store.set (ParamIds::lpfHz, 4567.0f);
        store.set (ParamIds::filterPlacement, 1.0f);
        store.set (ParamIds::wetPolarity, 1.0f);
        store.set (ParamIds::delayMs, 3.21f);
        store.set (ParamIds::globalMix, 42.0f);
    }

    void setDefaults (Store& store)
    {
        for (auto* id : PresetTest::allParameterIds)
        {
            auto* parameter = store.host.state.getParameter (id);
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
        }
    }

    juce::File writePreset (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, "\n");
        return file;
    }

    // Exercises a read-only user folder; needs a user without root's file permissions.
    void checkReadOnlyUserFolder (const juce::File& appData)
    {
        Store store (appData);
        ASSERT_EQ (store.manager->savePresetByName ("Kept").code, 0);
        const auto kept = store.manager->getUserPresetFile ("Kept");
        const auto keptText = kept.loadFileAsString();

        const auto userPath = store.manager->getUserFolder().getFullPathName();
        ASSERT_EQ (::chmod (kept.getFullPathName().toRawUTF8(), 0444), 0);
        ASSERT_EQ (::chmod (userPath.toRawUTF8(), 0555), 0);

        store.set (ParamIds::pedalVedo, 3.0f);

        for (auto* name : { "Kept", "New One" })
        {
            const auto result = store.manager->savePresetByName (name);
            EXPECT_EQ (result.code, 3) << name;
            EXPECT_EQ (result.message, "Write access denied for preset target.") << name;
        }

        EXPECT_EQ (kept.loadFileAsString(), keptText);
        EXPECT_FALSE (store.manager->getUserPresetFile ("New One").exists());
        EXPECT_TRUE (Store::temporaryFilesBelow (appData).isEmpty());

        ::chmod (userPath.toRawUTF8(), 0755);
    }
}

//==================================================================================================
TEST (PresetFiles, saveThenLoadRestoresEveryParameterAndTheFileKeepsBypassWhichALoadLeavesAlone)
{
    Store store;
    setUnusualValues (store);
    const auto saved = store.values();

    const auto result = store.manager->savePresetByName ("Round Trip");
    ASSERT_EQ (result.code, 0) << result.message;
    EXPECT_TRUE (result.message.isEmpty());

    const auto file = store.manager->getUserPresetFile ("Round Trip");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<VORTANEParamsV1>\r\n  <PARAM ")) << text;
    EXPECT_FALSE (text.contains ("isStateA"));
    EXPECT_FALSE (text.contains ("presetName"));

    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 14);

    for (auto* id : PresetTest::allParameterIds)
        EXPECT_NE (xml->getChildByAttribute ("id", id), nullptr) << id;

    EXPECT_EQ (xml->getChildByAttribute ("id", ParamIds::bypassOn)->getDoubleAttribute ("value"), 1.0);

    setDefaults (store);
    ASSERT_TRUE (store.manager->loadPresetFile (file));

    for (const auto& [id, value] : store.values())
    {
        if (id != ParamIds::bypassOn)
        {
            EXPECT_NEAR (value, saved.at (id), 1.0e-4f * juce::jmax (1.0f, std::abs (saved.at (id)))) << id;
        }
    }

    EXPECT_EQ (store.get (ParamIds::bypassOn), 0.0f) << "bypass is the host's: a load leaves it as it was";
    EXPECT_EQ (store.loadedNames, juce::StringArray ("User/Round Trip"));
    EXPECT_TRUE (Store::temporaryFilesBelow (store.applicationData).isEmpty());
}

TEST (PresetFiles, saveKeepsRootPropertiesOutOfTheFile)
{
    Store store;
    store.host.state.state.setProperty ("isStateA", true, nullptr);
    store.host.state.state.setProperty ("presetName", "User/Old", nullptr);

    ASSERT_EQ (store.manager->savePresetByName ("Clean").code, 0);
    const auto text = store.manager->getUserPresetFile ("Clean").loadFileAsString();
    EXPECT_FALSE (text.contains ("isStateA"));
    EXPECT_FALSE (text.contains ("presetName"));
}

TEST (PresetFiles, aPresetSavedByOneProcessorLoadsInAnother)
{
    const auto name = "Shared " + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());

    VortaneAudioProcessor first;
    auto* vedo = first.valueTreeState.getParameter (ParamIds::pedalVedo);
    vedo->setValueNotifyingHost (vedo->convertTo0to1 (66.0f));
    ASSERT_EQ (first.presetManager->savePresetByName (name).code, 0);

    VortaneAudioProcessor second;
    const auto file = second.presetManager->resolvePresetFile ("User/" + name);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_TRUE (second.presetManager->loadPresetFile (file));
    EXPECT_NEAR (second.valueTreeState.getRawParameterValue (ParamIds::pedalVedo)->load(), 66.0f, 1.0e-3f);

    file.deleteFile();
}

TEST (PresetFiles, loadingKeepsTheLiveBypassAndDefaultsMissingElements)
{
    Store store;
    store.set (ParamIds::bypassOn, 1.0f);
    store.set (ParamIds::hpfHz, 300.0f);
    store.set (ParamIds::globalMix, 20.0f);

    const auto file = writePreset (store.manager->getUserFolder().getChildFile ("Sub/Kick.QEL"),
                                   "<VORTANEParamsV1>\n"
                                   "  <PARAM id=\"globalMix\" value=\"55\"/>\n"
                                   "  <PARAM id=\"unknownThing\" value=\"1\"/>\n"
                                   "</VORTANEParamsV1>\n");

    ASSERT_TRUE (store.manager->loadPresetFile (file));
    EXPECT_EQ (store.get (ParamIds::globalMix), 55.0f);
    EXPECT_EQ (store.get (ParamIds::hpfHz), 10.0f) << "a missing element takes the default";
    EXPECT_EQ (store.get (ParamIds::bypassOn), 1.0f) << "bypass is the host's: a load leaves it as it was";
    EXPECT_EQ (store.loadedNames, juce::StringArray ("User/Sub/Kick.QEL"));
    EXPECT_TRUE (store.loadOverWhenReported);
    EXPECT_FALSE (store.gate.isLoading());
}

TEST (PresetFiles, valuesAreReadAsTheParameterTreeReadsThemAndOnlyNonNumbersTakeTheDefault)
{
    // Each value alone in a file, loaded over a setting that is neither the expected value nor
    // the default, so that a dropped value and a kept one tell apart.
    struct Case { const char* id; const char* value; float expected; };

    const Case cases[] {
        { ParamIds::inputGain,        "+6.0",     6.0f },
        { ParamIds::outputGain,       "6dB",      6.0f },
        { ParamIds::globalMix,        "50,5",     50.0f },
        { ParamIds::globalMix,        " 25.5 ",   25.5f },
        { ParamIds::delayMs,          ".5",       0.5f },
        { ParamIds::inputGain,        "-1.2e1",   -12.0f },
        { ParamIds::outputGain,       "99",       30.0f },      // clamped to the range
        { ParamIds::pedalVedo,        "loud",     50.0f },      // no number: the default
        { ParamIds::pedalVedo,        "-",        50.0f },
        { ParamIds::lpfHz,            "",         20000.0f },
        { ParamIds::hpfHz,            "nan",      10.0f },      // not finite: the default
        { ParamIds::inputGain,        "1e999",    0.0f },
        { ParamIds::outputGain,       "-inf",     0.0f },
        { ParamIds::outputGain,       "1e3946875000", 0.0f },
        { ParamIds::pedalVedo,        "7e-3946875000", 0.0f },
        { ParamIds::channelMode,      nullptr,    0.0f },       // no value attribute: the default
    };

    Store store;
    const auto file = store.manager->getUserFolder().getChildFile ("Value.qel");

    // The parameter tree reads a value from any element that carries the parameter's id.
    for (const juce::String element : { "PARAM", "ZARAM" })
    {
        for (const auto& c : cases)
        {
            const juce::String value (c.value == nullptr ? "" : juce::String (" value=\"") + c.value + "\"");
            SCOPED_TRACE (element + " " + c.id + value);

            auto* parameter = store.host.state.getParameter (c.id);
            parameter->setValueNotifyingHost (0.77f);
            ASSERT_NE (store.get (c.id), c.expected);

            writePreset (file, "<VORTANEParamsV1>\n  <" + element + " id=\"" + c.id + "\"" + value + "/>\n</VORTANEParamsV1>\n");
            ASSERT_TRUE (store.manager->loadPresetFile (file));
            EXPECT_FLOAT_EQ (store.get (c.id), c.expected);
        }
    }
}

TEST (PresetFiles, hostileFilesChangeNothing)
{
    Store store;
    setUnusualValues (store);
    const auto before = store.values();
    const auto user = store.manager->getUserFolder();

    const juce::String header ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");

    juce::MemoryBlock binary (4096);
    juce::Random random (42);
    for (size_t i = 0; i < binary.getSize(); ++i)
        binary[i] = (char) random.nextInt (256);

    juce::MemoryBlock huge;
    {
        juce::MemoryOutputStream out (huge, false);
        out << header << "<VORTANEParamsV1>\n";
        while (out.getDataSize() < 10 * 1024 * 1024)
            out << "  <PARAM id=\"hpfHz\" value=\"20.0\"/>\n";
        out << "</VORTANEParamsV1>\n";
    }

    auto bytes = [] (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); };

    struct Case { const char* fileName; juce::MemoryBlock data; };
    const Case cases[] {
        { "Header only.qel", bytes (header) },
        { "Truncated.qel",   bytes (header + "<VORTANEParamsV1>\n  <PARAM id=\"hpfHz\" value=\"20") },
        { "Unclosed.qel",    bytes (header + "<VORTANEParamsV1>\n  <PARAM id=\"hpfHz\" value=\"20\"/>\n") },
        { "Host state.qel",  bytes ("<VORTANEStateV1><PARAM id=\"hpfHz\" value=\"20\"/></VORTANEStateV1>") },
        { "Other root.qel",  bytes ("<Something/>") },
        { "Empty.qel",       {} },
        { "Binary.qel",      binary },
        { "Huge.qel",        huge },
    };

    for (const auto& c : cases)
    {
        const auto file = user.getChildFile (c.fileName);
        ASSERT_TRUE (c.data.isEmpty() ? file.create().wasOk() : file.replaceWithData (c.data.getData(), c.data.getSize()));
        EXPECT_FALSE (store.manager->loadPresetFile (file)) << c.fileName;
        EXPECT_EQ (store.values(), before) << c.fileName;
    }

    for (const auto& missing : { user.getChildFile ("Nothing.qel"), user, juce::File() })
        EXPECT_FALSE (store.manager->loadPresetFile (missing)) << missing.getFullPathName();

    EXPECT_EQ (store.values(), before);
    EXPECT_TRUE (store.loadedNames.isEmpty());
    EXPECT_FALSE (store.gate.isLoading());
}

// Every save failure that can be brought about, one row each: what makes the save fail, the code
// it reports and its message. A failed save leaves every file as it was and no temporary file.
TEST (PresetFiles, everySaveFailureReportsItsCodeAndMessageAndChangesNoFile)
{
    const char* const emptyName = "Preset name cannot be empty.";
    const char* const intoFactory = "Cannot save into Factory.";
    const char* const invalidName = "Preset name is invalid.";
    const char* const noFolder = "Failed to create preset parent directory.";

    using Save = std::function<PresetSaveResult (Store&)>;
    const auto byName = [] (juce::String name) -> Save
    {
        return [name] (Store& store) { return store.manager->savePresetByName (name); };
    };
    const auto toFile = [] (std::function<juce::File (Store&)> target) -> Save
    {
        return [target] (Store& store) { return store.manager->savePresetFile (target (store)); };
    };

    struct Case
    {
        const char* what;
        std::function<void (Store&)> arrange;
        Save save;
        PresetSaveCode code;
        const char* message;
        bool withoutApplicationData = false;
    };

    const Case cases[] {
        { "an empty name",                   {}, byName (""),                        PresetSaveCode::invalidName, emptyName },
        { "a blank name",                    {}, byName ("   "),                     PresetSaveCode::invalidName, emptyName },
        { "a factory preset's name",         {}, byName ("Factory/Default"),         PresetSaveCode::invalidName, intoFactory },
        { "the factory folder in any case",  {}, byName ("  factory/mine"),          PresetSaveCode::invalidName, intoFactory },
        { "a name leading up a folder",      {}, byName ("../x"),                    PresetSaveCode::invalidName, invalidName },
        { "a way round into the factory",    {}, byName ("../Factory/Default"),      PresetSaveCode::invalidName, invalidName },
        { "a name leading out of the store", {}, byName ("Sub/../../../../outside"), PresetSaveCode::invalidName, invalidName },
        { "a full path outside the user folder", {},
          [] (Store& store) { return store.manager->savePresetByName (store.applicationData.getChildFile ("outside.qel").getFullPathName()); },
          PresetSaveCode::invalidName, invalidName },
        { "a folder where the file goes",
          [] (Store& store) { EXPECT_TRUE (store.manager->getUserFolder().getChildFile ("Folder.qel/inside.txt").create().wasOk()); },
          toFile ([] (Store& store) { return store.manager->getUserFolder().getChildFile ("Folder.qel"); }),
          PresetSaveCode::notCommitted, "Failed to replace preset target with temporary file." },
        { "a file where the folder goes",
          [] (Store& store) { EXPECT_TRUE (store.manager->getPresetRoot().getChildFile ("Blocked").create().wasOk()); },
          toFile ([] (Store& store) { return store.manager->getPresetRoot().getChildFile ("Blocked/x.qel"); }),
          PresetSaveCode::noFolder, noFolder },
        { "no target file",                  {}, toFile ([] (Store&) { return juce::File(); }), PresetSaveCode::noFolder, noFolder },
        { "no application-data folder",      {}, byName ("Mine"),                    PresetSaveCode::noFolder, noFolder, true },
    };

    const auto filesBelow = [] (const juce::File& folder)
    {
        juce::StringArray files;
        if (folder != juce::File())
            for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
                files.add (file.getFullPathName() + " " + juce::String (file.getSize()));
        files.sort (false);
        return files;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Store store { c.withoutApplicationData ? juce::File() : Store::freshFolder() };
        if (c.arrange)
            c.arrange (store);
        const auto before = filesBelow (store.applicationData);

        const auto result = c.save (store);
        EXPECT_EQ (result.code, (int) c.code);
        EXPECT_FALSE (result.succeeded());
        EXPECT_EQ (result.message, c.message);

        EXPECT_EQ (filesBelow (store.applicationData), before);
        EXPECT_TRUE (Store::temporaryFilesBelow (store.applicationData).isEmpty());
    }
}

TEST (PresetFiles, saveReplacesAnExistingFileWhole)
{
    Store store;
    const auto target = store.manager->getUserPresetFile ("Existing");
    ASSERT_TRUE (target.replaceWithText (juce::String::repeatedString ("x", 20000)));

    ASSERT_EQ (store.manager->savePresetByName ("Existing").code, 0);
    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.trimEnd().endsWith ("</VORTANEParamsV1>"));
    EXPECT_FALSE (text.contains ("x\r\n"));
    EXPECT_LT (target.getSize(), 2000);
}

TEST (PresetFiles, DISABLED_readOnlyChild)
{
    checkReadOnlyUserFolder (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("appdata"));
}

TEST (PresetFiles, aReadOnlyUserFolderRefusesSaves)
{
    if (::geteuid() != 0)
    {
        checkReadOnlyUserFolder (Store::freshFolder());
        return;
    }

    // Root may write anywhere, so the case runs in a child process as the unprivileged user.
    auto home = Store::freshFolder();
    ::chmod (home.getFullPathName().toRawUTF8(), 0777);
    juce::String output;
    const auto exitCode = PresetTest::runChildTest ("PresetFiles.DISABLED_readOnlyChild", home, "readOnly", output, true);
    Store::makeWritable (home);
    home.deleteRecursively();

    if (exitCode != 0 && ! output.contains ("[ RUN      ]"))
        GTEST_SKIP() << "needs a user without root's file permissions; could not run as 'nobody': " << output;

    EXPECT_EQ (exitCode, 0) << output;
}

//==================================================================================================
// Run by the test below in a child process, which it kills in the middle of a save.
TEST (PresetFiles, DISABLED_savesUntilKilled)
{
    const auto folder = PresetTest::childMode();

    if (folder.isEmpty())
        return;

    ParameterHost host;
    StateLoadGate gate;
    PresetManager manager (host.state, juce::File (folder), "qelvox-VORTANE", "VORTANE", gate, nullptr);

    for (int i = 0;; ++i)
    {
        auto* vedo = host.state.getParameter (ParamIds::pedalVedo);
        vedo->setValueNotifyingHost ((float) (i % 100) / 100.0f);
        (void) manager.savePresetByName ("Kick");
    }
}

TEST (PresetFiles, aListingSweepsAwayTheTemporaryFilesOfSavesThatDiedAndNothingElse)
{
    Store store;
    store.writeAllFactoryPresets();
    const auto listedBefore = store.manager->listPresets();

    const auto user = store.manager->getUserFolder();
    const auto aMinuteAndMoreAgo = juce::Time::getCurrentTime() - juce::RelativeTime::seconds (90);

    struct Case { juce::File file; bool stale; bool swept; };
    const Case cases[] {
        { user.getChildFile (".qelsave-1a2b3c4d.tmp"),                              true,  true },
        { user.getChildFile ("Drums/.qelsave-7.tmp"),                               true,  true },
        { user.getChildFile (".qelsave-0badf00d.tmp"),                              false, false },  // a save under way
        { user.getChildFile (".qelsave-note.tmp"),                                  true,  false },
        { user.getChildFile (".Kick.qel.1a2b3c4d.tmp"),                             true,  true },   // as earlier versions named them
        { user.getChildFile ("Drums/.Snare Top.QEL.ffffffff.tmp"),                  true,  true },
        { store.manager->getFactoryFolder().getChildFile (".Default.qel.7.tmp"),    true,  true },
        { user.getChildFile (".Tom.qel.5e6f7a8b.tmp"),                              false, false },  // a save of another instance, under way
        { user.getChildFile ("notes.tmp"),                                          true,  false },  // no save's
        { user.getChildFile (".Kick.qel.not-hex.tmp"),                              true,  false },
        { user.getChildFile (".Kick.txt.1a2b3c4d.tmp"),                             true,  false },
    };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (c.file.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.file.replaceWithText ("<VORTANEParamsV1>"));

        if (c.stale)
        {
            ASSERT_TRUE (c.file.setLastModificationTime (aMinuteAndMoreAgo));
        }
    }

    EXPECT_EQ (store.manager->listPresets(), listedBefore);

    for (const auto& c : cases)
        EXPECT_EQ (c.file.existsAsFile(), ! c.swept) << c.file.getFullPathName();
}

TEST (PresetFiles, aSaveKilledHalfWayLeavesNoPresetThatIsNotOne)
{
    const auto appData = Store::freshFolder();
    const juce::ScopeGuard removeFolder { [appData] { appData.deleteRecursively(); } };
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto kick = appData.getChildFile ("qelvox-VORTANE/VORTANE/Presets/User/Kick.qel");

    int kills = 0, leftovers = 0;

    // Until a kill has caught a save between its temporary file and the rename, which most do.
    for (; kills < 20 && leftovers == 0; ++kills)
    {
        // The child has started saving once the preset is there again.
        kick.deleteFile();
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { "env", "VORTANE_PRESET_CHILD=" + appData.getFullPathName(), exe,
                                                      "--gtest_filter=PresetFiles.DISABLED_savesUntilKilled",
                                                      "--gtest_also_run_disabled_tests" }, 0));

        for (int waited = 0; waited < 10000 && ! kick.existsAsFile(); waited += 5)
            juce::Thread::sleep (5);

        ASSERT_TRUE (kick.existsAsFile()) << "the child never saved";
        juce::Thread::sleep (5 + juce::Random::getSystemRandom().nextInt (30));
        ASSERT_TRUE (child.kill());
        child.waitForProcessToFinish (10000);

        // Whatever the kill left, the list shows the presets and nothing else, and each loads.
        Store store (appData);
        store.applicationData = juce::File();   // the folder stays for the next round
        juce::StringArray expected (testing_support::factoryPresetFiles);

        for (auto& name : expected)
            name = "Factory/" + name.upToLastOccurrenceOf (".qel", false, false);

        expected.add ("User/Kick");
        expected.sort (true);
        EXPECT_EQ (store.manager->listPresets(), expected);

        for (const auto& name : store.manager->listPresets())
            EXPECT_TRUE (store.manager->loadPresetFile (store.manager->resolvePresetFile (name))) << name;

        leftovers = Store::temporaryFilesBelow (appData).size();
    }

    std::cout << "[ MEASURED ] " << kills << " kills, " << leftovers << " temporary files left: "
              << Store::temporaryFilesBelow (appData).joinIntoString (", ") << std::endl;
    EXPECT_GT (leftovers, 0) << "no kill in " << kills << " caught a save half way: the test showed nothing";
}
