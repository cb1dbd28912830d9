// The signal chain's cost, side by side with a peer compressor.
//
// sideBySide: the built VORTANE.vst3 with every stage on and the peer, the LADSPA plug-in
// "Compressor Stereo" (unique ID 5002091) of Debian's lsp-plugins-ladspa in its default setting
// with a lower threshold, so that it compresses the loop; both loaded through JUCE's plug-in hosting as a host would, on the same drum-like stereo input at
// 48 kHz and the same block sizes. The two take turns group by group (and swap who goes first), so
// that whatever else loads the machine hits both alike. Reports ns per stereo frame for each and
// VORTANE's cost as a ratio of the peer's; a summary table follows the benchmark's own output.
//
// engine: VortaneAudioProcessor::processBlock called directly, in the default setting and with
// every stage on, for profiling the chain without a format wrapper.

#include "engine/ParameterLayout.h"
#include "engine/VortaneAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#if JUCE_PLUGINHOST_LADSPA
 #include <ladspa.h>
#endif

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int sourceLength = 48000;
    constexpr unsigned long peerUniqueId = 5002091;
    constexpr int framesPerGroup = 4096;

    const juce::File bundle { VORTANE_VST3_BUNDLE };

    /** A second of decaying noise bursts, eight per second, a different seed per channel. */
    const juce::AudioBuffer<float>& drumLoop()
    {
        static const auto loop = []
        {
            juce::AudioBuffer<float> buffer (2, sourceLength);

            for (int ch = 0; ch < 2; ++ch)
            {
                juce::Random random (7 + ch);

                for (int i = 0; i < sourceLength; ++i)
                    buffer.setSample (ch, i, 0.8f * std::exp (-(float) (i % 6000) / 1200.0f) * (random.nextFloat() * 2.0f - 1.0f));
            }

            return buffer;
        }();

        return loop;
    }

    void setPlain (VortaneAudioProcessor& processor, const char* id, float plainValue)
    {
        if (auto* parameter = processor.valueTreeState.getParameter (id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    /** Every stage of the chain in use: the limiter, dual mono, both user filters after the pedal,
        a delay and a dry/wet mix. */
    void setAllStages (VortaneAudioProcessor& processor)
    {
        setPlain (processor, ParamIds::limiterMode, 2.0f);        // "Aggro"
        setPlain (processor, ParamIds::channelMode, 1.0f);        // dual mono
        setPlain (processor, ParamIds::filterPlacement, 1.0f);    // post pedal
        setPlain (processor, ParamIds::hpfHz, 60.0f);
        setPlain (processor, ParamIds::lpfHz, 16000.0f);
        setPlain (processor, ParamIds::delayMs, 3.0f);
        setPlain (processor, ParamIds::globalMix, 50.0f);
    }

    //==============================================================================================
    /** The bundle, loaded as a host loads it, set up with every stage on through its host state. */
    std::unique_ptr<juce::AudioPluginInstance> loadVortane (int blockSize, juce::String& problem)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, bundle.getFullPathName());

        if (found.size() != 1)
        {
            problem = "no plug-in found in " + bundle.getFullPathName();
            return {};
        }

        auto plugin = format.createInstanceFromDescription (*found[0], sampleRate, blockSize, problem);

        if (plugin == nullptr)
            return {};

        VortaneAudioProcessor settings;
        setAllStages (settings);
        juce::MemoryBlock state;
        settings.getStateInformation (state);

        // A hosted VST3's state wraps the plug-in's own.
        juce::XmlElement wrapper ("VST3PluginState");
        wrapper.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());
        juce::MemoryBlock hostedState;
        juce::AudioProcessor::copyXmlToBinary (wrapper, hostedState);
        plugin->setStateInformation (hostedState.getData(), (int) hostedState.getSize());
        return plugin;
    }

   #if JUCE_PLUGINHOST_LADSPA
    /** The peer, looked up by its LADSPA unique ID among the libraries on JUCE's LADSPA search path. */
    std::unique_ptr<juce::AudioPluginInstance> loadPeer (int blockSize, juce::String& problem)
    {
        juce::LADSPAPluginFormat format;

        for (const auto& file : format.searchPathsForPlugins (format.getDefaultLocationsToSearch(), true, false))
        {
            juce::DynamicLibrary library;

            if (! library.open (file))
                continue;

            const auto describe = reinterpret_cast<LADSPA_Descriptor_Function> (library.getFunction ("ladspa_descriptor"));

            if (describe == nullptr)
                continue;

            for (unsigned long index = 0; const auto* descriptor = describe (index); ++index)
            {
                if (descriptor->UniqueID != peerUniqueId)
                    continue;

                // JUCE picks a plug-in of a LADSPA library by its index there.
                juce::PluginDescription description;
                description.fileOrIdentifier = file;
                description.uniqueId = description.deprecatedUid = (int) index;
                auto plugin = format.createInstanceFromDescription (description, sampleRate, blockSize, problem);

                if (plugin != nullptr && plugin->getPluginDescription().uniqueId != (int) peerUniqueId)
                {
                    problem = "the plug-in loaded from " + file + " is not " + juce::String (peerUniqueId);
                    return {};
                }

                // Its default threshold (-15 dB, with a 1 s attack as JUCE reads the defaults) leaves
                // the loop almost untouched; at -30 dB it compresses it audibly. Its cost is the same.
                if (plugin != nullptr)
                    for (auto* parameter : plugin->getParameters())
                        if (parameter->getName (64) == "Attack threshold (G)")
                            parameter->setValue (0.5f);   // 0.001 .. 1 on a log scale: 0.0316, -30 dB

                return plugin;
            }
        }

        problem = "LADSPA plug-in " + juce::String (peerUniqueId) + " (\"Compressor Stereo\") not found in "
                + format.getDefaultLocationsToSearch().toString() + "; install Debian's lsp-plugins-ladspa";
        return {};
    }
   #else
    std::unique_ptr<juce::AudioPluginInstance> loadPeer (int, juce::String& problem)
    {
        problem = "built without LADSPA hosting (ladspa.h was not found; install Debian's ladspa-sdk)";
        return {};
    }
   #endif

    //==============================================================================================
    /** Feeds a plug-in the drum loop in blocks, continuing where the last call stopped. */
    class Feed
    {
    public:
        Feed (juce::AudioPluginInstance& p, int size) : plugin (p), blockSize (size)
        {
            plugin.prepareToPlay (sampleRate, blockSize);
        }

        ~Feed() { plugin.releaseResources(); }

        /** Copies the next group of blocks in untimed, then returns the ns it takes to process them. */
        double processGroup (int numBlocks)
        {
            const auto& source = drumLoop();
            group.setSize (2, numBlocks * blockSize, false, false, true);

            for (int b = 0; b < numBlocks; ++b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    group.copyFrom (ch, b * blockSize, source, ch, position, blockSize);

                position = (position + blockSize) % (sourceLength - blockSize);
            }

            inputRms = rms();
            const auto start = std::chrono::steady_clock::now();

            for (int b = 0; b < numBlocks; ++b)
            {
                juce::AudioBuffer<float> block (group.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
                plugin.processBlock (block, midi);
            }

            const auto end = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize (group.getReadPointer (0));
            return (double) std::chrono::duration_cast<std::chrono::nanoseconds> (end - start).count();
        }

        /** How much the last group's level changed, in dB: shows that the plug-in works on the signal. */
        double levelChangeDb() const { return juce::Decibels::gainToDecibels (rms() / inputRms); }

    private:
        juce::AudioPluginInstance& plugin;
        const int blockSize;
        juce::AudioBuffer<float> group;
        juce::MidiBuffer midi;
        int position = 0;
        double inputRms = 1.0;

        double rms() const
        {
            return std::hypot ((double) group.getRMSLevel (0, 0, group.getNumSamples()),
                               (double) group.getRMSLevel (1, 0, group.getNumSamples()));
        }
    };

    struct Figures
    {
        double vortane = 0.0, peer = 0.0;   // ns per stereo frame
        double vortaneLevelChange = 0.0, peerLevelChange = 0.0;   // dB
    };

    std::map<int, std::vector<Figures>> runsByBlockSize;
    juce::String peerProblem, peerSettings;

    /** The peer's input controls (its LADSPA control ports), with the values it runs at. */
    juce::String describeSettings (juce::AudioPluginInstance& plugin)
    {
        juce::StringArray settings;

        for (auto* parameter : plugin.getParameters())
            if (parameter->isAutomatable())
                settings.add (parameter->getName (64) + " " + parameter->getCurrentValueAsText());

        return settings.joinIntoString (", ");
    }

    /** JUCE's LADSPA hosting logs every load; the benchmark's output has no room for that. */
    struct QuietLogger final : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    void sideBySide (benchmark::State& state)
    {
        const auto blockSize = (int) state.range (0);
        const auto blocksPerGroup = juce::jmax (1, framesPerGroup / blockSize);

        juce::String problem;
        auto vortane = loadVortane (blockSize, problem);

        if (vortane == nullptr)
        {
            state.SkipWithError (("VORTANE: " + problem).toRawUTF8());
            return;
        }

        auto peer = loadPeer (blockSize, peerProblem);

        if (peer != nullptr && peerSettings.isEmpty())
            peerSettings = describeSettings (*peer);
        Feed vortaneFeed (*vortane, blockSize);
        std::unique_ptr<Feed> peerFeed;

        if (peer != nullptr)
            peerFeed = std::make_unique<Feed> (*peer, blockSize);

        // A second of audio through each first: ramps settle, caches and branch predictors warm.
        for (int frames = 0; frames < sourceLength; frames += blocksPerGroup * blockSize)
        {
            vortaneFeed.processGroup (blocksPerGroup);

            if (peerFeed != nullptr)
                peerFeed->processGroup (blocksPerGroup);
        }

        Figures figures;
        figures.vortaneLevelChange = vortaneFeed.levelChangeDb();
        figures.peerLevelChange = peerFeed != nullptr ? peerFeed->levelChangeDb() : 0.0;

        double vortaneNs = 0.0, peerNs = 0.0;
        bool peerFirst = false;

        for (auto _ : state)
        {
            double first = 0.0, second = 0.0;

            if (peerFirst && peerFeed != nullptr)
            {
                second = peerFeed->processGroup (blocksPerGroup);
                first = vortaneFeed.processGroup (blocksPerGroup);
            }
            else
            {
                first = vortaneFeed.processGroup (blocksPerGroup);
                second = peerFeed != nullptr ? peerFeed->processGroup (blocksPerGroup) : 0.0;
            }

            vortaneNs += first;
            peerNs += second;
            peerFirst = ! peerFirst;
            state.SetIterationTime ((first + second) * 1.0e-9);
        }

        const auto frames = (double) state.iterations() * blocksPerGroup * blockSize;
        figures.vortane = vortaneNs / frames;
        figures.peer = peerFeed != nullptr ? peerNs / frames : 0.0;
        runsByBlockSize[blockSize].push_back (figures);

        state.counters["vortane_ns_per_frame"] = figures.vortane;

        if (peerFeed != nullptr)
        {
            state.counters["peer_ns_per_frame"] = figures.peer;
            state.counters["ratio"] = figures.vortane / figures.peer;
        }
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n == 0 ? 0.0 : (n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]));
    }

    void printSummary()
    {
        if (runsByBlockSize.empty())
            return;

        std::printf ("\nVORTANE.vst3 with every stage on against the peer, \"Compressor Stereo\" (LADSPA %lu),\n"
                     "48 kHz stereo drum loop, both hosted through JUCE; medians over the runs above.\n", peerUniqueId);

        if (peerProblem.isNotEmpty())
            std::printf ("Peer not measured: %s\n", peerProblem.toRawUTF8());
        else
            std::printf ("Peer settings: %s\n", peerSettings.toRawUTF8());

        const auto& anyRun = runsByBlockSize.begin()->second.front();
        std::printf ("Level change of the drum loop: VORTANE %+.1f dB", anyRun.vortaneLevelChange);

        if (peerProblem.isEmpty())
            std::printf (", peer %+.1f dB", anyRun.peerLevelChange);

        std::printf ("\n%8s %20s %20s %8s\n", "block", "VORTANE ns/frame", "peer ns/frame", "ratio");

        for (const auto& [blockSize, runs] : runsByBlockSize)
        {
            std::vector<double> vortane, peer, ratio;

            for (const auto& run : runs)
            {
                vortane.push_back (run.vortane);
                peer.push_back (run.peer);

                if (run.peer > 0.0)
                    ratio.push_back (run.vortane / run.peer);
            }

            if (ratio.empty())
                std::printf ("%8d %20.1f %20s %8s\n", blockSize, median (vortane), "-", "-");
            else
                std::printf ("%8d %20.1f %20.1f %8.2f\n", blockSize, median (vortane), median (peer), median (ratio));
        }
    }

    //==============================================================================================
    void runEngine (benchmark::State& state, bool allStages)
    {
        const auto blockSize = (int) state.range (0);
        VortaneAudioProcessor processor;

        if (allStages)
            setAllStages (processor);

        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        const auto& source = drumLoop();
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int position = 0;

        // The copy of the next input block is timed too; it costs a few ns against microseconds.
        for (auto _ : state)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, source, ch, position, blockSize);

            position = (position + blockSize) % (sourceLength - blockSize);
            processor.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
        }

        const auto frames = (double) state.iterations() * blockSize;
        state.counters["ns_per_frame"] = benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["realtime_x"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
    }

    void engineDefault (benchmark::State& state)   { runEngine (state, false); }
    void engineAllStages (benchmark::State& state) { runEngine (state, true); }
}

// Each repetition is one call with a fixed number of groups, so that every run counts in the summary.
BENCHMARK (sideBySide)->Arg (32)->Arg (64)->Arg (512)->Arg (2048)
    ->UseManualTime()->Iterations (200)->Repetitions (7)->ReportAggregatesOnly (true);
BENCHMARK (engineDefault)->Arg (32)->Arg (512)->UseRealTime();
BENCHMARK (engineAllStages)->Arg (32)->Arg (64)->Arg (512)->Arg (2048)->UseRealTime();

int main (int argc, char** argv)
{
    // The processor writes its factory presets under HOME; keep them out of the user's folders.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vortane-bench-home");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    juce::ScopedJuceInitialiser_GUI juce;
    QuietLogger quiet;
    juce::Logger::setCurrentLogger (&quiet);

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::Logger::setCurrentLogger (nullptr);
    printSummary();
    return 0;
}
