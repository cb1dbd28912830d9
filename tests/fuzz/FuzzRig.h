#pragma once

#include "engine/VortaneAudioProcessor.h"
#include "support/ProcessorSnapshot.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/** The entry point libFuzzer calls with each input; every target defines it. */
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

/** What the fuzz targets share: a processor prepared as a host prepares it, put back into one
    fixed state before every input so that each input runs on its own and a finding reproduces from
    its input alone, and the checks every input must pass.

    A failed check prints what failed and aborts, which libFuzzer reports as a crash and keeps the
    input as an artifact. */
namespace Fuzz
{
    /** Prints the message and aborts unless the condition holds. */
    void check (bool condition, const char* what);

    /** Everything the host state restores, to compare two processors or one before and after. */
    struct Snapshot : testing_support::ProcessorSnapshot
    {
        explicit Snapshot (VortaneAudioProcessor& p);

        float bypass = 0.0f;
    };

    class Rig
    {
    public:
        /** The one rig of this process, created on first use with JUCE initialised and the preset
            store in a scratch folder of its own. */
        static Rig& get();

        VortaneAudioProcessor& processor() noexcept { return *live; }

        /** Puts the processor back into the state it had after its first preparation: both slots
            filled, slot A active, the factory "Default" preset loaded. */
        void reset();

        /** Every parameter finite and inside its range, in the raw value the audio thread reads
            as well as in the normalised value the host sees. */
        void checkParametersInRange();

        /** One block of a drum-like signal through the processor: every output sample finite. */
        void checkOneBlockIsFinite();

        /** The live state and both slots hold the parameters and nothing else. */
        void checkHoldsOnlyItsParameters();

        /** The live state and both slots hold the parameters alone, the host state saves within
            the limits of the plug-in's own reader, and a second instance restored from it holds
            the same parameters, active slot, slots, names and flags. */
        void checkStateSaves();

        /** Parameters and slot data unchanged since the snapshot, bypass included. */
        void checkUnchangedSince (const Snapshot& before);

    private:
        Rig();

        static void prepare (VortaneAudioProcessor&);

        juce::ScopedJuceInitialiser_GUI juceForTheProcess;   // first: everything below needs JUCE
        std::unique_ptr<VortaneAudioProcessor> live, reopened;
        juce::MemoryBlock startState, reopenedStartParameters;
        juce::AudioBuffer<float> signal, block;
    };

    /** Every parameter's plain value, in the host's order. */
    std::vector<float> parameterValues (VortaneAudioProcessor& p);

    /** Checks two lists of parameterValues for equality, bypass only when asked, naming the first
        parameter that differs. */
    void checkSameValues (VortaneAudioProcessor& p, const std::vector<float>& expected,
                          const std::vector<float>& actual, bool withBypass, const char* what);
}
