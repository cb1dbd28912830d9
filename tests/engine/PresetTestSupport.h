/*
 * Test support for the preset tests. Store builds a PresetManager on its own temporary
 * application-data folder, gives it a parameter host and load gate, and records every load the
 * manager reports. It deletes the folder again when it is destroyed. runChildTest reruns this test
 * executable filtered to one test, with HOME and a mode passed through the environment. childMode
 * reads that mode back inside the child.
 */
#pragma once

#include "engine/ParameterLayout.h"
#include "engine/PresetManager.h"
#include "engine/ParameterHost.h"
#include "support/FactoryPresets.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace PresetTest
{
    using ParameterHost = ::ParameterHost;


    // The id list used to read back every parameter in values().
    inline constexpr const auto& allParameterIds = ParamIds::all;

    /** A manager on a fresh application-data folder of its own, deleted afterwards. */
    struct Store
    {
        // The default argument creates a new temporary folder for each Store.
        explicit Store (juce::File appData = freshFolder())
            : applicationData (appData)
        {
            // The manager keeps host.state and gate, so both must outlive it. The callback appends
            // each reported name in order.
            manager = std::make_unique<PresetManager> (
                host.state, applicationData, "qelvox-VORTANE", "VORTANE", gate,
                [this] (const juce::String& name)
                {
                    loadedNames.add (name);
                    // Records whether the gate had already finished loading when the name was
                    // reported.
                    loadOverWhenReported = ! gate.isLoading();
                });
        }

        ~Store()
        {
            // Destroys the manager before the folder is deleted, since the body runs before any
            // member is destroyed.
            manager.reset();

            // Deletes only folders below the temp directory, so an empty File or a real user
            // folder passed in is left alone.
            if (applicationData != juce::File() && applicationData.isAChildOf (juce::File::getSpecialLocation (juce::File::tempDirectory)))
            {
                makeWritable (applicationData);
                applicationData.deleteRecursively();
            }
        }

        static juce::File freshFolder()
        {
            auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                              .getNonexistentChildFile ("vortane-presets-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()), "", false);
            folder.createDirectory();
            return folder;
        }

        static void makeWritable (const juce::File& folder)
        {
            ::chmod (folder.getFullPathName().toRawUTF8(), 0755);

            for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
                ::chmod (child.getFullPathName().toRawUTF8(), child.isDirectory() ? 0755 : 0644);
        }

        void writeAllFactoryPresets()
        {
            // A failed ASSERT ends only this helper; the calling test carries on.
            ASSERT_TRUE (testing_support::writeFactoryPresets (*manager));
        }

        void set (const char* id, float plainValue)
        {
            auto* parameter = host.state.getParameter (id);
            // Takes a plain value, so 12.0f on a 0–100 range is stored as its normalized position.
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
        }

        float get (const char* id) const
        {
            // Reads the plain, denormalized value back.
            return host.state.getRawParameterValue (id)->load();
        }

        std::map<juce::String, float> values() const
        {
            std::map<juce::String, float> result;

            for (auto* id : allParameterIds)
                result[id] = get (id);

            return result;
        }

        /** Every file below the folder whose name marks it as a save's temporary file, in the form
            saves write now or the one they used to write ("Kick_temp1a2b3c4d.qel"). */
        static juce::StringArray temporaryFilesBelow (const juce::File& folder)
        {
            juce::StringArray names;

            // Files whose names end in the current suffix or contain "_temp" both count as
            // leftovers.
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
                if (file.getFileName().endsWith (PresetManager::temporaryFileSuffix) || file.getFileName().contains ("_temp"))
                    names.add (file.getFullPathName());

            return names;
        }

        juce::File applicationData;
        ParameterHost host;
        StateLoadGate gate;
        juce::StringArray loadedNames;
        bool loadOverWhenReported = false;
        std::unique_ptr<PresetManager> manager;
    };

    /** Runs one test of this executable in a child process, with its own HOME and optionally as
        the unprivileged user; returns its exit code (-1 when it did not run that one test) and
        collects its output. */
    inline int runChildTest (const juce::String& testName, const juce::File& home,
                             const juce::String& mode, juce::String& output, bool asNobody = false)
    {
        juce::StringArray command;

        // Prefixes runuser so the child runs as the nobody user.
        if (asNobody)
            command.addArray ({ "runuser", "-u", "nobody", "--" });

        command.addArray ({ "env", "HOME=" + home.getFullPathName(), "VORTANE_PRESET_CHILD=" + mode,
                            juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                            "--gtest_filter=" + testName, "--gtest_also_run_disabled_tests" });

        juce::ChildProcess child;

        if (! child.start (command))
        {
            output = "could not start " + command.joinIntoString (" ");
            return -1;
        }

        // Output is collected first. The wait that follows limits how long the child may take to
        // exit, and one that overruns is killed and reported as -1.
        output = child.readAllProcessOutput();

        if (! child.waitForProcessToFinish (60000))
        {
            child.kill();
            return -1;
        }

        // A filter that matched nothing also exits with 0.
        const auto exitCode = (int) child.getExitCode();
        // A nonzero exit code passes through unchanged. A zero code counts only when the output
        // shows exactly one test passed; otherwise it becomes -1.
        return exitCode == 0 && ! output.contains ("[  PASSED  ] 1 test.") ? -1 : exitCode;
    }

    inline juce::String childMode()
    {
        // Empty when the variable is unset, which sends the child test to its FAIL branch.
        return juce::SystemStats::getEnvironmentVariable ("VORTANE_PRESET_CHILD", {});
    }
}
