#include "fuzz/FuzzRig.h"

#include "engine/ParameterLayout.h"
#include "engine/ParameterState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

// The fuzz targets never open an editor, so they carry none.
juce::AudioProcessorEditor* VortaneAudioProcessor::createEditor() { return nullptr; }

namespace juce::detail
{
    // JUCE's Linux message loop step (juce_events); public headers expose it only with modal loops.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace Fuzz
{
    namespace
    {
        constexpr double sampleRate = 48000.0;
        constexpr int blockSize = 512;

        // The normalised value every parameter of the second instance starts from before it
        // restores a saved state, so that a value the restore leaves alone shows.
        constexpr float reopenedStartValue = 0.37f;

        juce::File scratchFolder;

        void removeScratchFolder()
        {
            if (scratchFolder.isDirectory())
                scratchFolder.deleteRecursively();
        }

        /** The preset store lives below HOME: give this process a scratch home of its own, so
            that no campaign touches the user's presets and parallel jobs keep apart. */
        void useScratchHome()
        {
            const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName();
            std::string pattern = (temp + "/vortane-fuzz-XXXXXX").toStdString();

            if (::mkdtemp (pattern.data()) == nullptr)
            {
                std::perror ("mkdtemp");
                std::abort();
            }

            scratchFolder = juce::File (pattern);
            ::setenv ("HOME", pattern.c_str(), 1);
            std::atexit (removeScratchFolder);
        }

        juce::AudioBuffer<float> drumSignal()
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::Random random (1234);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto t = (float) (i % 128) / (float) sampleRate;
                    buffer.setSample (ch, i, 0.9f * std::exp (-t * 400.0f) * (random.nextFloat() * 2.0f - 1.0f));
                }

            buffer.setSample (0, 0, 1.0f);
            buffer.setSample (1, 0, -1.0f);
            return buffer;
        }

        float rawValue (VortaneAudioProcessor& p, const juce::String& id)
        {
            return p.valueTreeState.getRawParameterValue (id)->load();
        }

        /** Delivers what the processor posted to the message thread (change messages, the
            parameter tree's updates), as a host's message loop would between two calls. */
        void deliverMessages()
        {
            while (juce::detail::dispatchNextMessageOnSystemQueue (true)) {}
        }

        /** A parameter state of the plug-in's own: no root property, and only PARAM elements
            without children, each with a distinct known id and at most a value besides. */
        bool holdsOnlyParameters (const juce::ValueTree& state, bool withBypass)
        {
            if (! state.isValid() || state.getNumProperties() != 0)
                return false;

            juce::StringArray ids;

            for (const auto& child : state)
            {
                const auto id = child.getProperty ("id").toString();
                const auto known = std::any_of (ParamIds::all.begin(), ParamIds::all.end(), [&id] (const char* p) { return id == p; });
                const auto properties = child.getNumProperties() - (child.hasProperty ("value") ? 1 : 0);

                if (! child.hasType ("PARAM") || child.getNumChildren() != 0 || properties != 1 || ! known
                      || ids.contains (id) || (! withBypass && id == ParamIds::bypassOn))
                    return false;

                ids.add (id);
            }

            return true;
        }

        juce::StringArray parameterIds (VortaneAudioProcessor& p)
        {
            juce::StringArray ids;

            for (auto* parameter : p.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                    ids.add (ranged->paramID);

            return ids;
        }
    }

    void check (bool condition, const char* what)
    {
        if (condition)
            return;

        std::fprintf (stderr, "\n== fuzz check failed: %s\n", what);
        std::fflush (stderr);
        std::abort();
    }

    std::vector<float> parameterValues (VortaneAudioProcessor& p)
    {
        std::vector<float> values;

        for (const auto& id : parameterIds (p))
            values.push_back (rawValue (p, id));

        return values;
    }

    void checkSameValues (VortaneAudioProcessor& p, const std::vector<float>& expected,
                          const std::vector<float>& actual, bool withBypass, const char* what)
    {
        const auto ids = parameterIds (p);
        check (expected.size() == (size_t) ids.size() && actual.size() == expected.size(), "parameter lists of different sizes");

        for (int i = 0; i < ids.size(); ++i)
        {
            if (! withBypass && ids[i] == ParamIds::bypassOn)
                continue;

            if (! juce::exactlyEqual (expected[(size_t) i], actual[(size_t) i]))
            {
                std::fprintf (stderr, "\n== %s: %g, expected %g\n", ids[i].toRawUTF8(),
                              (double) actual[(size_t) i], (double) expected[(size_t) i]);
                check (false, what);
            }
        }
    }

    Snapshot::Snapshot (VortaneAudioProcessor& p)
        : ProcessorSnapshot (p), bypass (rawValue (p, ParamIds::bypassOn))
    {
    }

    /** Aborts, naming the first difference, unless the snapshots differ in nothing but the active
        slot's stored state, which the live parameters stand for. */
    static void checkSame (const Snapshot& expected, const Snapshot& actual, const char* what)
    {
        const auto differences = actual.differencesFrom (expected, false);

        if (! differences.isEmpty())
            std::fprintf (stderr, "\n== %s\n", differences[0].toRawUTF8());

        check (differences.isEmpty(), what);
    }

    //==============================================================================================
    Rig& Rig::get()
    {
        static Rig* rig = []
        {
            useScratchHome();
            return new Rig();
        }();

        return *rig;
    }

    Rig::Rig()
        : live (std::make_unique<VortaneAudioProcessor>()),
          reopened (std::make_unique<VortaneAudioProcessor>()),
          signal (drumSignal()),
          block (2, blockSize)
    {
        prepare (*live);
        live->getStateInformation (startState);

        prepare (*reopened);

        for (auto* parameter : reopened->getParameters())
            parameter->setValueNotifyingHost (reopenedStartValue);

        reopened->captureParameterState (reopenedStartParameters);
    }

    void Rig::prepare (VortaneAudioProcessor& p)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        p.setBusesLayout (layout);
        p.setRateAndBufferSizeDetails (sampleRate, blockSize);
        p.prepareToPlay (sampleRate, blockSize);
    }

    void Rig::reset()
    {
        live->setStateInformation (startState.getData(), (int) startState.getSize());
        prepare (*live);
        deliverMessages();
    }

    void Rig::checkParametersInRange()
    {
        for (auto* parameter : live->getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            check (ranged != nullptr, "a parameter that is not a ranged one");

            const auto normalised = ranged->getValue();
            check (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f,
                   "a normalised parameter value outside 0..1");

            const auto& range = ranged->getNormalisableRange();
            const auto plain = rawValue (*live, ranged->paramID);
            check (std::isfinite (plain) && plain >= range.start && plain <= range.end,
                   "a parameter value outside its range");
        }
    }

    void Rig::checkOneBlockIsFinite()
    {
        block.makeCopyOf (signal, true);
        juce::MidiBuffer midi;
        live->processBlock (block, midi);

        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                check (std::isfinite (block.getSample (ch, i)), "an output sample that is not finite");

        deliverMessages();
    }

    void Rig::checkHoldsOnlyItsParameters()
    {
        // The live state: the fourteen PARAMs the parameter tree keeps, and nothing else.
        const auto state = live->valueTreeState.copyState();
        check (holdsOnlyParameters (state, true) && state.getNumChildren() == (int) ParamIds::all.size(),
               "the live state holds more than its parameters");

        // Each slot: its parameters, bypass excepted. A slot that a host state left unusable (the
        // other one was restored) reads back as the same bytes, within the size a slot may have.
        for (int slot = 0; slot < 2; ++slot)
        {
            juce::MemoryBlock blob;

            if (live->readSlotState (slot, blob))
                check (holdsOnlyParameters (ParameterState::readBlobTree (blob, juce::Identifier (ParameterState::stateType)), false),
                       "a slot's state holds more than its parameters");
            else
                check (slot != live->getActiveSlot() && blob.getSize() <= VortaneAudioProcessor::maxSlotBlobBytes,
                       "a slot's state does not read back");
        }
    }

    void Rig::checkStateSaves()
    {
        checkHoldsOnlyItsParameters();

        juce::MemoryBlock saved;
        live->getStateInformation (saved);
        check (! saved.isEmpty(), "getStateInformation wrote nothing");

        // Read by the plug-in's own reader, within its own limits.
        check (saved.getSize() <= VortaneAudioProcessor::maxHostStateBytes, "the saved state is larger than a state may be");
        const auto xml = ParameterState::readBinaryXml (saved.getData(), saved.getSize());
        check (xml != nullptr && xml->hasTagName ("VORTANEStateV1"), "the saved state does not read back");

        // Every slot datum but the parameters is the saved state's after a restore that applies.
        reopened->applyParameterState (reopenedStartParameters);
        reopened->valueTreeState.getParameter (ParamIds::bypassOn)->setValueNotifyingHost (1.0f - rawValue (*live, ParamIds::bypassOn));
        reopened->setStateInformation (saved.getData(), (int) saved.getSize());
        deliverMessages();

        checkSame (Snapshot (*live), Snapshot (*reopened), "the host state does not restore what was saved");
    }

    void Rig::checkUnchangedSince (const Snapshot& before)
    {
        checkSame (before, Snapshot (*live), "the processor changed");
    }
}
