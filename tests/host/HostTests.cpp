// Loads the built VORTANE.vst3 through JUCE's VST3 hosting, as a host application does.

#include "engine/HostileDocuments.h"
#include "host/HostedBundle.h"
#include "engine/ParameterState.h"
#include "engine/VortaneAudioProcessor.h"
#include "support/HostState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

// Shadowing warnings are silenced only around the VST3 SDK headers, which supply the IComponent
// and IAudioProcessor interfaces used in componentOf and in the rate-change test.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cmath>
#include <functional>

using namespace hosttest;

namespace
{
    // One row of what the host should report for a parameter. The tests index this array and the
    // host's parameter list with the same index, so the rows must stay in the host's order.
    struct ExpectedParameter
    {
        const char* name;
        const char* group;
        // Compared within 1e-6 with both getDefaultValue and the fresh instance's getValue, so it
        // is the normalised 0..1 value, not the plain one.
        float defaultNormalised;
        int numSteps;
    };

    // The order in which the host lists them; names repeat across groups ("Output").
    const ExpectedParameter expectedParameters[] {
        { "Bypass",                          "General",  0.0f, 2 },
        { "Input",                           "General",  0.5f, 6001 },
        { "Output",                          "General",  0.5f, 6001 },
        { "Sensitivity",                     "Pedal",    0.5f, 1001 },
        { "Vedo",                            "Pedal",    0.5f, 10001 },
        { "Output",                          "Pedal",    0.5f, 3201 },
        { "Limiter Mode",                    "Advanced", 0.0f, 3 },
        { "Channel Mode (ignored in mono)",  "Advanced", 0.0f, 2 },
        { "HPF",                             "Advanced", 0.0f, 0 },
        { "LPF",                             "Advanced", 1.0f, 0 },
        { "Filters Placement",               "Advanced", 0.0f, 2 },
        { "Phase Flip",                      "Advanced", 0.0f, 2 },
        { "Delay (ms)",                      "Advanced", 0.0f, 601 },
        { "Global Mix",                      "Advanced", 1.0f, 10001 },
    };

    // Searches every subgroup at any depth, comparing pointers against that group's direct
    // parameters. A parameter therefore reports its innermost group. A parameter at the tree's top
    // level yields an empty string, which matches no expected group.
    juce::String groupOf (juce::AudioPluginInstance& plugin, juce::AudioProcessorParameter* parameter)
    {
        for (auto* group : plugin.getParameterTree().getSubgroups (true))
            for (auto* p : group->getParameters (false))
                if (p == parameter)
                    return group->getName();

        return {};
    }

    // Decaying noise bursts, four per second: something like a drum loop.
    juce::AudioBuffer<float> makeDrumLoop (double sampleRate, int numSamples)
    {
        // Two channels, to match the plug-in's stereo input and output.
        juce::AudioBuffer<float> loop (2, numSamples);
        // A fixed seed gives the same loop on every call and every run, so results can be compared
        // sample for sample and stay reproducible.
        juce::Random random (1234);
        // Samples between hits: 12000 at 48 kHz and 48000 at 192 kHz.
        const auto period = (int) (sampleRate / 4.0);

        for (int i = 0; i < numSamples; ++i)
        {
            // Seconds since the last hit; it drops back to zero at each multiple of period.
            const auto sinceHit = (float) (i % period) / (float) sampleRate;
            // Starts at 0.9 on each hit and decays with a 1/30 s time constant. For example, 0.1 s
            // after a hit it is 0.9 * e^-3, about 0.045.
            const auto envelope = 0.9f * std::exp (-sinceHit * 30.0f);
            // Each channel draws its own noise in -1..1, so left and right differ.
            loop.setSample (0, i, envelope * (random.nextFloat() * 2.0f - 1.0f));
            loop.setSample (1, i, envelope * (random.nextFloat() * 2.0f - 1.0f));
        }

        return loop;
    }

    // Returns a processed copy and leaves the input untouched. The copy is processed in
    // consecutive blocks, and the last block is shorter when the length isn't a multiple of
    // blockSize. For example, 48000 samples in blocks of 512 give 93 full blocks plus one of 384.
    juce::AudioBuffer<float> processInBlocks (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize)
    {
        juce::AudioBuffer<float> output (input);
        // One empty MIDI buffer is passed to every block.
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            // This constructor refers to output's channel data from start onward rather than
            // copying it, so processBlock writes straight into output.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start,
                                            juce::jmin (blockSize, output.getNumSamples() - start));
            processor.processBlock (block, midi);
        }

        return output;
    }

    // RMS, over all of a's channels, of the per-sample difference from sample from onward. b must
    // have at least a's channels and samples. count totals samples across channels, and jmax(1,
    // count) makes an empty range give 0 instead of dividing by zero.
    double rmsDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int from = 0)
    {
        double sum = 0.0;
        int count = 0;

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
            for (int i = from; i < a.getNumSamples(); ++i, ++count)
                sum += juce::square ((double) a.getSample (channel, i) - (double) b.getSample (channel, i));

        return std::sqrt (sum / juce::jmax (1, count));
    }

    /** The hosted VST3's own component, to drive it as a raw VST3 host would. */
    Steinberg::Vst::IComponent* componentOf (juce::AudioPluginInstance& plugin)
    {
        // The visitor only records a component when the instance is a VST3 client. For any other
        // format, componentOf returns nullptr.
        struct Visitor : juce::ExtensionsVisitor
        {
            void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
            Steinberg::Vst::IComponent* component = nullptr;
        } visitor;

        plugin.getExtensions (visitor);
        return visitor.component;
    }

    double rmsOf (const juce::AudioBuffer<float>& buffer)
    {
        // Measuring against a zeroed buffer of the same shape turns rmsDifference into the plain
        // RMS of buffer.
        juce::AudioBuffer<float> silence (buffer.getNumChannels(), buffer.getNumSamples());
        silence.clear();
        return rmsDifference (buffer, silence);
    }

    // Plain value of one parameter as a slot stores it (the slot's base-64 parameter state).
    double slotValue (const juce::XmlElement& pluginState, const char* slot, const char* id)
    {
        // Decodes the slot child's text into a blob and reads it as a "VORTANEParamsV1" tree of
        // id/value entries.
        juce::MemoryBlock blob;
        decodeSlotText (blob, pluginState.getChildElementAllSubText (slot, {}));
        const auto tree = ParameterState::readBlobTree (blob, "VORTANEParamsV1");

        for (const auto& param : tree)
            if (param["id"].toString() == id)
                return param["value"];

        // NaN when no entry has the id, so EXPECT_NEAR fails rather than passing against a zero.
        return std::numeric_limits<double>::quiet_NaN();
    }

    // Writes the same sine to every channel, starting at phase zero on each call. At 100 Hz and 48
    // kHz a cycle is 480 samples.
    void fillWithSine (juce::AudioBuffer<float>& buffer, double sampleRate, double frequency, float amplitude)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    }
}

TEST (HostedPlugin, bundleDescribesOneDynamicsEffectFromItsMaker)
{
    ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();

    auto found = describeBundle();
    // Asserting exactly one description first keeps found[0] from indexing an empty array.
    ASSERT_EQ (found.size(), 1);

    const auto& description = *found[0];
    EXPECT_EQ (description.name, "VORTANE");
    EXPECT_EQ (description.manufacturerName, "qelvox");
    EXPECT_EQ (description.version, "1.2.3");
    EXPECT_EQ (description.category, "Fx|Dynamics");
    EXPECT_FALSE (description.isInstrument);

    // Beyond the description, an instance must actually load and report stereo in and out.
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
}

TEST (HostedPlugin, listsFourteenParametersWithNamesGroupsAndDefaults)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // The host's bypass is the pedal's own "Bypass": the wrapper adds none of its own.
    const auto& parameters = plugin->getParameters();
    const auto numOwn = (int) std::size (expectedParameters);
    // Equal counts mean the wrapper exposes exactly the pedal's parameters and adds none.
    ASSERT_EQ (parameters.size(), numOwn);
    ASSERT_EQ (plugin->getBypassParameter(), parameters[0]);

    for (int i = 0; i < numOwn; ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* parameter = parameters[i];
        SCOPED_TRACE (expected.name);

        // A length of 64 leaves the longest name, "Channel Mode (ignored in mono)", untruncated.
        EXPECT_EQ (parameter->getName (64), expected.name);
        EXPECT_EQ (groupOf (*plugin, parameter), expected.group);
        EXPECT_NEAR (parameter->getDefaultValue(), expected.defaultNormalised, 1.0e-6f);
        EXPECT_NEAR (parameter->getValue(), expected.defaultNormalised, 1.0e-6f);
        EXPECT_TRUE (parameter->isAutomatable());
    }
}

TEST (HostedPlugin, acceptsMonoAndStereoAndProcessesFiniteAudio)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    // Stereo and then mono on one instance. Each round ends with releaseResources, so the next
    // layout is set while the instance is not prepared.
    for (auto layout : { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono() })
    {
        SCOPED_TRACE (layout.getDescription());
        juce::AudioProcessor::BusesLayout buses;
        buses.inputBuses.add (layout);
        buses.outputBuses.add (layout);
        ASSERT_TRUE (plugin->setBusesLayout (buses));

        plugin->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (layout.size(), 512);
        fillWithSine (buffer, 48000.0, 100.0, 0.5f);
        juce::MidiBuffer midi;

        // The same buffer is processed eight times, each output becoming the next input, so an
        // unstable filter or gain would grow into non-finite samples.
        for (int block = 0; block < 8; ++block)
            plugin->processBlock (buffer, midi);

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));

        plugin->releaseResources();
    }

    juce::AudioProcessor::BusesLayout monoToStereo;
    monoToStereo.inputBuses.add (juce::AudioChannelSet::mono());
    monoToStereo.outputBuses.add (juce::AudioChannelSet::stereo());
    // Mono in with stereo out must be refused; only matching layouts are accepted.
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (monoToStereo));
}

TEST (HostedPlugin, hostStateRestoresEveryParameterInASecondInstance)
{
    auto first = loadPlugin();
    auto second = loadPlugin();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // Move every parameter but bypass away from its default, to a value the parameter can hold.
    // Bypass has a test of its own below.
    const auto& parameters = first->getParameters();
    const auto numOwn = (int) std::size (expectedParameters);

    // Starts at 1 to leave the bypass at index 0 alone.
    for (int i = 1; i < numOwn; ++i)
    {
        auto* parameter = parameters[i];
        const auto steps = parameter->getNumSteps();
        // A ramp over indices: i = 1 gives 0.2 and i = 13 gives 0.8, all strictly inside 0..1.
        auto value = juce::jlimit (0.0f, 1.0f, 0.15f + 0.05f * (float) i);

        // A choice with few steps could snap a ramp value back to its default, so it goes to the
        // opposite end instead. Limiter Mode, with default 0, is set to 1.
        if (steps > 1 && steps < 100)
            value = 1.0f - parameter->getDefaultValue();

        parameter->setValueNotifyingHost (value);
    }

    juce::MemoryBlock state;
    first->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    second->setStateInformation (state.getData(), (int) state.getSize());

    for (int i = 1; i < numOwn; ++i)
    {
        SCOPED_TRACE (parameters[i]->getName (64));
        EXPECT_NEAR (second->getParameters()[i]->getValue(), parameters[i]->getValue(), 1.0e-4f);
        // Besides matching the first instance, each value must sit more than 0.01 from its
        // default, so a restore that did nothing can't pass.
        EXPECT_GT (std::abs (second->getParameters()[i]->getValue() - parameters[i]->getDefaultValue()), 0.01f);
    }
}

TEST (HostedPlugin, shapesADrumLoopExactlyAsTheEngineDoesAndBypassGivesTheDrySignal)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // One second of loop, 48000 samples.
    const auto dry = makeDrumLoop (sampleRate, (int) sampleRate);

    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);

    // The engine runs in-process with the same rate and block size, as the reference for the
    // bundle's output.
    VortaneAudioProcessor engine;
    engine.setRateAndBufferSizeDetails (sampleRate, blockSize);
    engine.prepareToPlay (sampleRate, blockSize);

    const auto hosted = processInBlocks (*plugin, dry, blockSize);
    // Same input and same block size, so the two outputs can be compared sample for sample.
    const auto predicted = processInBlocks (engine, dry, blockSize);

    // The default setting compresses and saturates audibly, and the loaded bundle does exactly that.
    EXPECT_GT (rmsDifference (hosted, dry), 0.01);
    // Below 1e-6 RMS, the loaded bundle and the in-process engine produce the same audio.
    EXPECT_LT (rmsDifference (hosted, predicted), 1.0e-6);

    // Bypass fades to the dry input over 20 ms; after that the output is the input, bit for bit.
    plugin->getParameters()[0]->setValueNotifyingHost (1.0f);
    // The 20 ms fade (960 samples at 48 kHz) falls inside this first one-second pass. The second
    // pass starts fully bypassed.
    const auto fading = processInBlocks (*plugin, dry, blockSize);
    const auto bypassed = processInBlocks (*plugin, dry, blockSize);

    EXPECT_GT (rmsDifference (fading, dry), 0.0);
    EXPECT_EQ (rmsDifference (bypassed, dry), 0.0);
}

TEST (HostedPlugin, aNewRateSetWithoutPreparingAgainLeavesTheOutputFiniteAndBounded)
{
    // The contract says a host sets up processing only while the plug-in is inactive; some do it
    // while it is active, or deactivate, set up and process without activating again. JUCE's
    // wrapper then tells the processor the new rate without preparing it for that rate. From 32 kHz
    // to 192 kHz, cutoffs that the new rate admits lie above the prepared rate's Nyquist frequency.
    using namespace Steinberg;
    // 192 kHz is six times the prepared 32 kHz.
    constexpr double preparedRate = 32000.0, newRate = 192000.0;
    constexpr int blockSize = 512;
    // Two seconds at the new rate, 384000 samples.
    const auto loop = makeDrumLoop (newRate, 2 * (int) newRate);

    // A fresh instance at the new rate, for the level the loop should come out at.
    auto fresh = loadPlugin (newRate, blockSize);
    ASSERT_NE (fresh, nullptr);
    fresh->prepareToPlay (newRate, blockSize);
    // The level a properly prepared instance gives for this loop, used as the bound below.
    const auto freshRms = rmsOf (processInBlocks (*fresh, loop, blockSize));

    struct Sequence { const char* name; bool deactivateFirst; float placement; };

    // Two setup sequences, each with the filters before (0) and after (1) the pedal, making four
    // runs.
    for (const auto& sequence : { Sequence { "set up while active", false, 0.0f }, Sequence { "set up while active", false, 1.0f },
                                  Sequence { "deactivated, set up, not activated", true, 0.0f },
                                  Sequence { "deactivated, set up, not activated", true, 1.0f } })
    {
        SCOPED_TRACE (testing::Message() << sequence.name << ", filters " << (sequence.placement > 0.5f ? "after" : "before") << " the pedal");
        auto plugin = loadPlugin (preparedRate, blockSize);
        ASSERT_NE (plugin, nullptr);
        // Index 10 is "Filters Placement" in expectedParameters. It is set before prepareToPlay so
        // the prepared chain already has this placement.
        plugin->getParameters()[10]->setValueNotifyingHost (sequence.placement);   // "Filters Placement"
        plugin->prepareToPlay (preparedRate, blockSize);
        // One second at the prepared rate gets the chain running at 32 kHz before the rate
        // changes; its output is discarded.
        processInBlocks (*plugin, makeDrumLoop (preparedRate, (int) preparedRate), blockSize);

        auto* component = componentOf (*plugin);
        ASSERT_NE (component, nullptr);
        Vst::IAudioProcessor* processor = nullptr;
        // setupProcessing belongs to IAudioProcessor, reached through the component.
        ASSERT_EQ (component->queryInterface (Vst::IAudioProcessor_iid, reinterpret_cast<void**> (&processor)), kResultOk);

        // The instance is deactivated here and never activated again before processing.
        if (sequence.deactivateFirst)
            component->setActive (false);

        // Realtime mode, 32-bit samples, blockSize as the largest block, and the new rate.
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, newRate };
        EXPECT_EQ (processor->setupProcessing (setup), kResultTrue);
        // This releases only the interface obtained by queryInterface above. The component pointer
        // is never released here.
        processor->release();

        // Processing continues through the JUCE instance without prepareToPlay being called at the
        // new rate.
        const auto output = processInBlocks (*plugin, loop, blockSize);
        float peak = 0.0f;

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                ASSERT_TRUE (std::isfinite (output.getSample (channel, i))) << i;
                peak = juce::jmax (peak, std::abs (output.getSample (channel, i)));
            }

        // The input peaks at 0.9; the chain at either rate stays near the fresh instance's level.
        const auto rms = rmsOf (output);
        // The loop peaks at 0.9, so a peak of 2 or more means the chain gained far more than
        // intended.
        EXPECT_LT (peak, 2.0f);
        EXPECT_LT (rms, 2.0 * freshRms) << freshRms;
    }
}

TEST (HostedPlugin, theHostsBypassSwitchIsTheFootswitch)
{
    // Switched by the host, the bypass fades to the dry signal as the footswitch does, and the
    // project saves the pedal as bypassed.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    // Four blocks, 2048 samples, about 42.7 ms at 48 kHz.
    const auto dry = makeDrumLoop (sampleRate, blockSize * 4);

    auto plugin = loadPlugin (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    plugin->prepareToPlay (sampleRate, blockSize);
    // One pass before switching, so the bypass starts from a running chain.
    processInBlocks (*plugin, dry, blockSize);
    bypass->setValueNotifyingHost (1.0f);

    const auto switched = processInBlocks (*plugin, dry, blockSize);
    EXPECT_GT (rmsDifference (switched, dry), 0.0);
    // Comparison starts at sample 1024, about 21.3 ms, after the 960-sample fade.
    EXPECT_EQ (rmsDifference (switched, dry, blockSize * 2), 0.0);   // 20 ms later the output is the input

    // The host's bypass parameter and index 0 are the same parameter, so the switch shows up
    // there.
    EXPECT_EQ (plugin->getParameters()[0]->getValue(), 1.0f);
    const auto saved = pluginState (*plugin);
    ASSERT_NE (saved, nullptr);
    EXPECT_EQ (saved->getStringAttribute ("bypassOn"), "1");
}

TEST (HostedPlugin, hostStateCarriesBothSlotsIntoASecondInstance)
{
    // Two different settings in A and B, B active, made by the engine as the editor would.
    VortaneAudioProcessor engine;
    // Takes plain values and converts them through each parameter's own range before setting them.
    auto setPlain = [&engine] (const char* id, float value)
    {
        auto* parameter = engine.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    engine.prepareToPlay (48000.0, 512);   // fills both slots with the defaults
    // These edits land in slot A, the active slot after prepareToPlay.
    setPlain ("inputGain", 4.5f);
    setPlain ("hpfHz", 80.0f);
    // Later edits go to slot B; A keeps 4.5 dB and 80 Hz.
    engine.selectSlotB();
    ASSERT_FALSE (engine.isStateA);
    setPlain ("inputGain", -7.25f);
    setPlain ("limiterButton", 2.0f);

    juce::MemoryBlock engineState;
    engine.getStateInformation (engineState);

    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    // The engine's blob is turned into the hosted form before it reaches the hosted instance.
    const auto hostedEngineState = hostedStateAround (engineState);
    first->setStateInformation (hostedEngineState.getData(), (int) hostedEngineState.getSize());

    // The active slot B is what the host now sees.
    auto* inputGain = first->getParameters()[1];
    // Input maps -30..30 linearly onto 0..1: (-7.25 + 30) / 60 is about 0.3792.
    EXPECT_NEAR (inputGain->getValue(), (-7.25f + 30.0f) / 60.0f, 1.0e-4f);
    // Index 6 is Limiter Mode; plain value 2 of three choices is normalised 1.0.
    EXPECT_NEAR (first->getParameters()[6]->getValue(), 1.0f, 1.0e-4f);

    // Saved by the host and restored into another instance, both slots come back.
    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    auto second = loadPlugin();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_NEAR (second->getParameters()[1]->getValue(), inputGain->getValue(), 1.0e-4f);

    juce::MemoryBlock resaved;
    second->getStateInformation (resaved);

    // Both the first save and the save from the second instance must keep both slots, which shows
    // the round trip loses nothing.
    for (const auto* state : { &saved, &resaved })
    {
        auto inside = pluginStateInside (*state);
        ASSERT_NE (inside, nullptr);
        EXPECT_EQ (inside->getTagName(), "VORTANEStateV1");
        // "0" records that B was active.
        EXPECT_EQ (inside->getStringAttribute ("isStateA"), "0");
        EXPECT_NEAR (slotValue (*inside, "STATE_A", "inputGain"), 4.5, 1.0e-6);
        EXPECT_NEAR (slotValue (*inside, "STATE_A", "hpfHz"), 80.0, 1.0e-3);
        // The limiter was set only in B, so A still holds 0.
        EXPECT_NEAR (slotValue (*inside, "STATE_A", "limiterButton"), 0.0, 1.0e-6);
        EXPECT_NEAR (slotValue (*inside, "STATE_B", "inputGain"), -7.25, 1.0e-6);
        // HPF was set only in A, so B keeps what prepareToPlay put there.
        EXPECT_NEAR (slotValue (*inside, "STATE_B", "hpfHz"), 10.0, 1.0e-3);
        EXPECT_NEAR (slotValue (*inside, "STATE_B", "limiterButton"), 2.0, 1.0e-6);
    }
}

//==================================================================================================
// The host state as a project carries it: the bypass, and slot texts that declare a DTD.
namespace
{
    // Unpacks the plug-in's XML from a hosted state, lets edit change it, and packs it back in the
    // same hosted form. Tests can then alter one attribute or slot and leave the rest of the state
    // intact.
    juce::MemoryBlock hostedStateWith (const juce::MemoryBlock& hostedState, const std::function<void (juce::XmlElement&)>& edit)
    {
        auto inside = pluginStateInside (hostedState);
        EXPECT_NE (inside, nullptr);
        edit (*inside);

        juce::MemoryBlock pluginState;
        juce::AudioProcessor::copyXmlToBinary (*inside, pluginState);
        return hostedStateAround (pluginState);
    }

    // Normalised values in host order. Vectors are compared with ==, so every value must match
    // exactly.
    std::vector<float> valuesOf (juce::AudioPluginInstance& plugin)
    {
        std::vector<float> values;

        for (auto* parameter : plugin.getParameters())
            values.push_back (parameter->getValue());

        return values;
    }
}

TEST (HostedPluginState, aProjectReopensWithTheBypassAsItWasLeft)
{
    auto first = loadPlugin();
    ASSERT_NE (first, nullptr);
    first->getParameters()[0]->setValueNotifyingHost (1.0f);

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    const auto inside = pluginStateInside (saved);
    ASSERT_NE (inside, nullptr);
    EXPECT_EQ (inside->getStringAttribute ("bypassOn"), "1");

    auto reopened = loadPlugin();
    ASSERT_NE (reopened, nullptr);
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (reopened->getParameters()[0]->getValue(), 1.0f);

    // A project saved before the bypass was stored leaves it as the instance has it.
    const auto older = hostedStateWith (saved, [] (juce::XmlElement& root) { root.removeAttribute ("bypassOn"); });

    // Both live values are tried, showing the restore neither sets nor clears the bypass.
    for (const auto live : { 0.0f, 1.0f })
    {
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        plugin->getParameters()[0]->setValueNotifyingHost (live);
        plugin->setStateInformation (older.getData(), (int) older.getSize());
        EXPECT_EQ (plugin->getParameters()[0]->getValue(), live);
    }
}

TEST (HostedPluginState, slotTextsThatDeclareADtdChangeNothing)
{
    const auto documents = HostileDocuments::all();
    // At least four documents are required, and a failure prints the folder searched.
    ASSERT_GE (documents.size(), 4u) << HostileDocuments::folder().getFullPathName();

    VortaneAudioProcessor engine;
    engine.prepareToPlay (48000.0, 512);
    auto* inputGain = engine.valueTreeState.getParameter ("inputGain");
    inputGain->setValueNotifyingHost (inputGain->convertTo0to1 (4.5f));
    juce::MemoryBlock engineState;
    engine.getStateInformation (engineState);
    // A real state with inputGain at 4.5 dB, used as the base that each hostile document is put
    // into.
    const auto good = hostedStateAround (engineState);

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    // Index 2 (General "Output") is set to 0.25, so the current values differ from both the
    // defaults and the good state, and any restore at all would show.
    plugin->getParameters()[2]->setValueNotifyingHost (0.25f);
    const auto before = valuesOf (*plugin);

    for (const auto& document : documents)
    {
        const auto hostile = hostedStateWith (good, [&document] (juce::XmlElement& root)
        {
            // Only the two slot texts are replaced, with the document wrapped as binary XML and
            // base-64 encoded. Everything else stays from the good state.
            testing_support::setBothSlotTexts (root, testing_support::inBinaryXmlWrapper (document.text).toBase64Encoding());
        });

        plugin->setStateInformation (hostile.getData(), (int) hostile.getSize());
        EXPECT_EQ (valuesOf (*plugin), before) << document.name;
    }

    // The same state with its own slot texts is restored.
    plugin->setStateInformation (good.getData(), (int) good.getSize());
    // 4.5 dB normalises to (4.5 + 30) / 60 = 0.575, which shows the same instance still restores
    // an ordinary state.
    EXPECT_NEAR (plugin->getParameters()[1]->getValue(), (4.5f + 30.0f) / 60.0f, 1.0e-4f);
}
