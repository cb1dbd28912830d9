#pragma once

#include "engine/VortaneAudioProcessor.h"

#include <vector>

namespace testing_support
{
    /** Everything a host state restores, to compare two processors or one before and after: the
        active slot, the shortcut setting, each slot's name, flags, baseline and stored state, and
        every parameter's plain value as the audio thread reads it, in the host's order. */
    struct ProcessorSnapshot
    {
        explicit ProcessorSnapshot (VortaneAudioProcessor& p)
        {
            isStateA = p.isStateA;
            shortcuts = p.uiShortcutsEnabled;
            p.getSlotPresetNames (names[0], names[1]);

            for (int slot = 0; slot < 2; ++slot)
            {
                dirty[slot] = p.slotDirty[slot];
                hasBaseline[slot] = p.slotHasBaseline[slot];
                baselines[slot] = p.joinSlotBaseline (slot);
                p.readSlotState (slot, blobs[slot]);
            }

            for (auto* parameter : p.getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                {
                    ids.add (ranged->paramID);
                    values.push_back (p.valueTreeState.getRawParameterValue (ranged->paramID)->load());
                }
        }

        /** What differs from `other`, a line each, the first the most telling; empty when nothing
            does. The active slot's stored state is compared only when asked: the live parameters
            stand for it. */
        juce::StringArray differencesFrom (const ProcessorSnapshot& other, bool withActiveSlotState = true) const
        {
            juce::StringArray differences;

            if (isStateA != other.isStateA)     differences.add ("the active slot");
            if (shortcuts != other.shortcuts)   differences.add ("the shortcut setting");

            for (int slot = 0; slot < 2; ++slot)
            {
                const juce::String which (slot == 0 ? "slot A's " : "slot B's ");

                if (names[slot] != other.names[slot])
                    differences.add (which + "name: " + names[slot] + " against " + other.names[slot]);

                if (dirty[slot] != other.dirty[slot])               differences.add (which + "dirty flag");
                if (hasBaseline[slot] != other.hasBaseline[slot])   differences.add (which + "baseline flag");
                if (baselines[slot] != other.baselines[slot])       differences.add (which + "baseline");

                if (blobs[slot] != other.blobs[slot] && (withActiveSlotState || slot != (isStateA ? 0 : 1)))
                    differences.add (which + "stored state");
            }

            if (values.size() != other.values.size())
                differences.add ("the number of parameters");
            else
                for (size_t i = 0; i < values.size(); ++i)
                    if (! juce::exactlyEqual (values[i], other.values[i]))
                        differences.add (ids[(int) i] + ": " + juce::String (values[i]) + " against " + juce::String (other.values[i]));

            return differences;
        }

        bool isStateA = true, shortcuts = true;
        juce::String names[2], baselines[2];
        bool dirty[2] {}, hasBaseline[2] {};
        juce::MemoryBlock blobs[2];
        juce::StringArray ids;
        std::vector<float> values;
    };
}
