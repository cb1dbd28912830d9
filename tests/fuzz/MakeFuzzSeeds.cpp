// Writes the fuzz targets' seed corpus: real host states, presets and slot states made by the
// engine itself, and hostile documents in each target's form.
//
//   ninja -C build-fuzz make_fuzz_seeds
//   build-fuzz/tests/fuzz/make_fuzz_seeds tests/fuzz/corpus tests/engine/hostile tests/engine/malformed
//
// The folders after the first hold more hostile parameter states (*.xml): the engine tests' own.
#include "fuzz/FuzzRig.h"

#include "engine/ParameterLayout.h"
#include "engine/PresetManager.h"
#include "support/BinaryXml.h"
#include "support/HostState.h"

#include <cstdio>

namespace
{
    // Root folder every seed is written below, with one subfolder per fuzz target; main sets it
    // from its first argument before anything is written.
    juce::File outputRoot;

    // Writes one seed to outputRoot/target/name, creating the target folder first; if the file
    // cannot be written, it exits with status 1 so that a half-written corpus is never taken for a
    // good one.
    void write (const char* target, const juce::String& name, const void* data, size_t size)
    {
        const auto file = outputRoot.getChildFile (target).getChildFile (name);
        file.getParentDirectory().createDirectory();

        if (! file.replaceWithData (data, size))
        {
            std::fprintf (stderr, "could not write %s\n", file.getFullPathName().toRawUTF8());
            std::exit (1);
        }
    }

    // Writes the block's bytes unchanged.
    void write (const char* target, const juce::String& name, const juce::MemoryBlock& block)
    {
        write (target, name, block.getData(), block.getSize());
    }

    // Writes the string's bytes as they are, embedded zero bytes included, since the size comes
    // from size() and not from a terminator.
    void write (const char* target, const juce::String& name, const std::string& text)
    {
        write (target, name, text.data(), text.size());
    }

    using testing_support::editedState;
    using testing_support::readState;
    using testing_support::saveState;
    using testing_support::setSlotText;

    // Takes a plain value in the parameter's own units and converts it to 0..1 before it notifies
    // the host; for example, 3.5 for inputGain becomes whatever convertTo0to1 maps it to in that
    // parameter's range.
    void setPlain (VortaneAudioProcessor& p, const char* id, float value)
    {
        auto* parameter = p.valueTreeState.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    juce::String base64 (const juce::MemoryBlock& block) { return block.toBase64Encoding(); }

    //==============================================================================================
    // Documents of the parameter-state form that no well-behaved writer produces.
    struct Hostile
    {
        std::string name;
        std::string text;
    };

    // Builds a DOCTYPE whose entities each hold ten references to the one before: a is 10
    // characters, b expands to 100, and so on, so j would expand to 10^10 characters if a parser
    // resolved it. The caller supplies the root element and the body that uses &j;.
    std::string entityExpansion (const char* root)
    {
        std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE " + std::string (root) + " [\n  <!ENTITY a \"aaaaaaaaaa\">\n";

        for (char entity = 'b'; entity <= 'j'; ++entity)
        {
            text += "  <!ENTITY " + std::string (1, entity) + " \"";

            for (int i = 0; i < 10; ++i)
                text += "&" + std::string (1, (char) (entity - 1)) + ";";

            text += "\">\n";
        }

        return text + "]>\n";
    }

    // Produces depth opening PARAM tags and then the same number of closing tags, so that depth
    // 500 gives a tree 500 elements deep.
    std::string nested (int depth)
    {
        std::string text;

        for (int i = 0; i < depth; ++i)
            text += "<PARAM>";

        for (int i = 0; i < depth; ++i)
            text += "</PARAM>";

        return text;
    }

    // Produces count empty attributes a0 to a(count-1), each with a leading space, ready to go
    // inside an opening tag.
    std::string manyAttributes (int count)
    {
        std::string text;

        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"\"";

        return text;
    }

    // Returns the built-in hostile documents, followed by every *.xml file found directly in each
    // extra folder, each named after its file without the extension.
    std::vector<Hostile> hostileParameterStates (const juce::Array<juce::File>& moreFolders)
    {
        // Several documents prepend this header themselves; entity-expansion and utf16 bring their
        // own opening bytes.
        const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

        std::vector<Hostile> documents {
            { "entity-expansion",
              entityExpansion ("VORTANEParamsV1")
                  + "<VORTANEParamsV1><PARAM id=\"inputGain\" value=\"&j;\"/></VORTANEParamsV1>\n" },
            { "not-numbers",
              header + "<VORTANEParamsV1>\n"
                       "  <PARAM id=\"inputGain\" value=\"nan\"/>\n"
                       "  <PARAM id=\"outputGain\" value=\"inf\"/>\n"
                       "  <PARAM id=\"vedoPedalSensitivity\" value=\"-inf\"/>\n"
                       "  <PARAM id=\"vedoPedalVedo\" value=\"1e39\"/>\n"
                       "  <PARAM id=\"vedoPedalOutput\" value=\"-1e39\"/>\n"
                       "  <PARAM id=\"hpfHz\" value=\"0x40\"/>\n"
                       "  <PARAM id=\"lpfHz\" value=\"\"/>\n"
                       "  <PARAM id=\"globalMix\" value=\"  75 %\"/>\n"
                       "  <PARAM id=\"msDelayForPhase\" value=\"1,5\"/>\n"
                       "  <PARAM id=\"limiterButton\" value=\"two\"/>\n"
                       "  <PARAM id=\"bypassOn\" value=\"NaN\"/>\n"
                       "</VORTANEParamsV1>\n" },
            { "out-of-range",
              header + "<VORTANEParamsV1>\n"
                       "  <PARAM id=\"inputGain\" value=\"1e30\"/>\n"
                       "  <PARAM id=\"outputGain\" value=\"-1e30\"/>\n"
                       "  <PARAM id=\"hpfHz\" value=\"-5\"/>\n"
                       "  <PARAM id=\"lpfHz\" value=\"9e9\"/>\n"
                       "  <PARAM id=\"limiterButton\" value=\"99\"/>\n"
                       "  <PARAM id=\"channelMode\" value=\"-1\"/>\n"
                       "  <PARAM id=\"filterButton\" value=\"2.5\"/>\n"
                       "  <PARAM id=\"wetPolarity\" value=\"-0\"/>\n"
                       "  <PARAM id=\"msDelayForPhase\" value=\"6.0000001\"/>\n"
                       "  <PARAM id=\"bypassOn\" value=\"2\"/>\n"
                       "</VORTANEParamsV1>\n" },
            { "odd-elements",
              header + "<VORTANEParamsV1 isStateA=\"0\" presetName=\"User/../../x\">\n"
                       "  <PARAM id=\"inputGain\" value=\"3\"/>\n"
                       "  <PARAM id=\"inputGain\" value=\"-3\"/>\n"
                       "  <PARAM value=\"4\"/>\n"
                       "  <PARAM id=\"noSuchParameter\" value=\"1\"/>\n"
                       "  <PARAM id=\"hpfHz\" value=\"100\"><PARAM id=\"hpfHz\" value=\"200\"/></PARAM>\n"
                       "  <param id=\"lpfHz\" value=\"1000\"/>\n"
                       "  <OTHER id=\"globalMix\" value=\"10\"/>\n"
                       "  <!-- a comment --><![CDATA[ <PARAM id=\"outputGain\" value=\"6\"/> ]]>\n"
                       "  loose text &amp; &#65; &#x42; &#0; &#xFFFFFFFF; &unknown;\n"
                       "</VORTANEParamsV1>\n" },
            { "deep-nesting", header + "<VORTANEParamsV1>" + nested (500) + "</VORTANEParamsV1>\n" },
            { "many-attributes", header + "<VORTANEParamsV1" + manyAttributes (1200) + ">\n"
                                          "  <PARAM id=\"inputGain\" value=\"3\"/>\n</VORTANEParamsV1>\n" },
            { "duplicate-attributes",
              header + "<VORTANEParamsV1>\n"
                       "  <PARAM id=\"vedoPedalSensitivity\" value=\"9.2\" value=\"82\"/>\n"
                       "  <PARAM id=\"hpfHz\" id=\"lpfHz\" value=\"300\"/>\n"
                       "</VORTANEParamsV1>\n" },
            { "processing-instruction",
              header + "<VORTANEParamsV1>\n  <?target data?>text\n  <PARAM id=\"inputGain\" value=\"3\"/>\n</VORTANEParamsV1>\n" },
            { "unterminated", header + "<VORTANEParamsV1>\n  <PARAM id=\"inputGain\" value=\"3" },
            { "other-root", header + "<VORTANEStateV1 isStateA=\"1\"/>\n" },
            { "bad-utf8",
              header + "<VORTANEParamsV1>\n  <PARAM id=\"inputGain\xff\xfe\" value=\"\xc3\x28\xe2\x82\"/>\n"
                       "  <PARAM id=\"outputGain\" value=\"\xed\xa0\x80\xf4\x90\x80\x80\"/>\n</VORTANEParamsV1>\n" },
            { "utf16",
              std::string ("\xff\xfe", 2)
                  + std::string ("<\0V\0O\0R\0T\0A\0N\0E\0P\0a\0r\0a\0m\0s\0V\0" "1\0/\0>\0", 36) },
        };

        // Files are read as raw bytes into std::string, so their seeds keep any encoding or binary
        // content unchanged.
        for (const auto& folder : moreFolders)
        {
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.xml"))
            {
                juce::MemoryBlock bytes;
                file.loadFileAsData (bytes);
                documents.push_back ({ file.getFileNameWithoutExtension().toStdString(),
                                       std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()) });
            }
        }

        return documents;
    }

    /** Wrappers that lie about their contents. */
    std::vector<std::pair<const char*, juce::MemoryBlock>> hostileWrappers (const juce::MemoryBlock& good)
    {
        std::vector<std::pair<const char*, juce::MemoryBlock>> result;

        // Replaces bytes 4 to 7 of a copy with the given length and keeps the rest.
        auto withLength = [&] (const char* name, juce::uint32 length)
        {
            auto copy = good;
            copy.copyFrom (&length, 4, 4);
            result.emplace_back (name, copy);
        };

        withLength ("length-zero", 0);
        // With only the top bit set, this length reads as the most negative value when it is taken
        // as a signed 32-bit number.
        withLength ("length-negative", 0x80000000u);
        // Claims four times the real size; for example, a 1000-byte blob claims 4000.
        withLength ("length-past-end", (juce::uint32) good.getSize() * 4);

        auto badMagic = good;
        // Overwrites the first byte of the magic number, so the header is no longer recognised.
        badMagic[0] = 'X';
        result.emplace_back ("bad-magic", badMagic);

        juce::MemoryBlock truncated (good.getData(), good.getSize() / 2);
        result.emplace_back ("truncated", truncated);

        // Drops the last byte, which in a copyXmlToBinary block is the terminator after the text.
        juce::MemoryBlock unterminated (good.getData(), good.getSize() - 1);
        result.emplace_back ("unterminated", unterminated);

        // Keeps only the 8 header bytes, so the declared length promises text that is not there.
        juce::MemoryBlock headerOnly (good.getData(), 8);
        result.emplace_back ("header-only", headerOnly);
        return result;
    }
}

// Takes the corpus folder first, then any number of folders of extra hostile parameter states. It
// returns 2 on a usage error and 0 once all seeds are written.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s <corpus folder> [<folder of hostile parameter states> ...]\n", argv[0]);
        return 2;
    }

    // Fetched before any path work: the first call initialises JUCE and moves HOME into a scratch
    // folder, so the user preset saved below never lands in the real preset store.
    auto& rig = Fuzz::Rig::get();
    outputRoot = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    juce::Array<juce::File> moreHostile;

    for (int i = 2; i < argc; ++i)
        moreHostile.add (juce::File::getCurrentWorkingDirectory().getChildFile (argv[i]));

    // Starts from the rig's fixed start state, so the real documents come out the same on every
    // run.
    rig.reset();
    auto& p = rig.processor();
    auto& presets = *p.presetManager;
    const auto factory = presets.getFactoryFolder();

    //==============================================================================================
    // Real documents.
    const auto fresh = saveState (p);
    write ("host_state", "fresh.state", fresh);

    // After this block, slot A holds one factory preset, slot B holds another edited after
    // loading, and A is active.
    presets.loadPresetFile (factory.getChildFile ("Punchy Pancakes.qel"));
    p.selectSlotB();
    presets.loadPresetFile (factory.getChildFile ("Glue Factory.qel"));
    setPlain (p, ParamIds::inputGain, 3.5f);   // B is modified since its preset
    p.selectSlotA();
    const auto bothSlots = saveState (p);
    write ("host_state", "both-slots.state", bothSlots);

    // The same two slots saved with B active, to seed the other branch of a restore.
    p.selectSlotB();
    write ("host_state", "b-active.state", saveState (p));

    // Every factory preset is written twice: once as a preset file, with spaces in the name turned
    // into hyphens, and once as the slot blob that captureParameterState makes after the preset
    // loads. The loop leaves the last preset it finds loaded.
    for (const auto& file : factory.findChildFiles (juce::File::findFiles, false, "*.qel"))
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        write ("preset_file", file.getFileName().replaceCharacter (' ', '-'), bytes);

        presets.loadPresetFile (file);
        juce::MemoryBlock captured;
        p.captureParameterState (captured);
        write ("slot_blob", file.getFileNameWithoutExtension().replaceCharacter (' ', '-') + ".blob", captured);
    }

    // Bypass is on and delayMs is 2.5 before the save, so the user-preset seed carries values that
    // differ from the factory ones.
    setPlain (p, ParamIds::bypassOn, 1.0f);
    setPlain (p, ParamIds::delayMs, 2.5f);
    const auto saved = presets.getUserFolder().getChildFile ("Saved.qel");
    presets.savePresetFile (saved);
    juce::MemoryBlock savedBytes;
    saved.loadFileAsData (savedBytes);
    write ("preset_file", "saved-user-preset.qel", savedBytes);

    // A whole tree as an older slot might hold it: bypass, isStateA and presetName included.
    auto whole = p.valueTreeState.copyState();
    // The live tree carries no root properties (checkHoldsOnlyItsParameters demands that), so
    // these two are added to give a slot blob with root properties and bypass inside.
    whole.setProperty ("isStateA", 1, nullptr);
    whole.setProperty ("presetName", "User/Saved", nullptr);
    juce::MemoryBlock wholeBlob;
    juce::AudioProcessor::copyXmlToBinary (*whole.createXml(), wholeBlob);
    write ("slot_blob", "whole-tree.blob", wholeBlob);

    //==============================================================================================
    // Hostile parameter states, as preset files, as slot blobs and inside a host state's slot A.
    for (const auto& hostile : hostileParameterStates (moreHostile))
    {
        // Each hostile text goes to all three targets: raw as a preset file, in a binary-XML
        // wrapper as a slot blob, and in wrapped and base64 form as slot A of the two-slot host
        // state.
        const auto name = "hostile-" + juce::String (hostile.name);
        write ("preset_file", name + ".qel", hostile.text);
        write ("slot_blob", name + ".blob", testing_support::inBinaryXmlWrapper (hostile.text));
        write ("host_state", name + "-in-slot.state",
               editedState (bothSlots, [&] (juce::XmlElement& root)
                            { setSlotText (root, "STATE_A", base64 (testing_support::inBinaryXmlWrapper (hostile.text))); }));
    }

    // Header damage to a slot blob and to a whole host state, built from a real document of each
    // form.
    for (const auto& [name, blob] : hostileWrappers (wholeBlob))
        write ("slot_blob", juce::String ("hostile-") + name + ".blob", blob);

    for (const auto& [name, blob] : hostileWrappers (bothSlots))
        write ("host_state", juce::String ("hostile-") + name + ".state", blob);

    //==============================================================================================
    // Hostile host states.
    const auto stateText = readState (bothSlots)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    write ("host_state", "hostile-entity-expansion.state",
           testing_support::inBinaryXmlWrapper (entityExpansion ("VORTANEStateV1")
                 + stateText.replace ("slotPresetA=\"Factory/Punchy Pancakes\"", "slotPresetA=\"&j;\"").toStdString()));

    // Each edit changes a parsed copy of the two-slot state; editedState turns it back into a
    // host-state blob.
    const std::pair<const char*, std::function<void (juce::XmlElement&)>> edits[] {
        { "slot-texts", [] (juce::XmlElement& root)
          {
              // Slot texts in the size-dot-base64 form of MemoryBlock::toBase64Encoding whose
              // declared size disagrees with the data; the 20-digit size is more than a 64-bit
              // integer can hold.
              setSlotText (root, "STATE_A", "1048577.AAAA");
              setSlotText (root, "STATE_B", "99999999999999999999.gI1X");
          } },
        { "slot-text-negative", [] (juce::XmlElement& root)
          {
              // A negative declared size, and whitespace inside both the size and the encoded
              // data.
              setSlotText (root, "STATE_A", "-3.gI1X");
              setSlotText (root, "STATE_B", "  5.gI 1X=\t");
          } },
        { "slot-text-elements", [] (juce::XmlElement& root)
          {
              // Splits slot A's text between a child element and a loose text element, so that
              // reading only part of its contents gives broken base64.
              auto* a = root.getChildByName ("STATE_A");
              const auto text = a->getAllSubText();
              a->deleteAllChildElements();
              a->createNewChildElement ("X")->addTextElement (text.substring (0, 10));
              a->addTextElement (text.substring (10));
          } },
        { "b-active-b-corrupt", [] (juce::XmlElement& root)
          {
              // Makes B active with a flag value that is not a number, and damages B's text, the
              // slot a restore would apply.
              root.setAttribute ("isStateA", "no");
              setSlotText (root, "STATE_B", "12.gI1X");
          } },
        { "odd-attributes", [] (juce::XmlElement& root)
          {
              // Padded and overflowing numbers, baseline lists with bad, missing or extra entries,
              // a preset name made only of whitespace, a path with .. and control characters, and
              // a root tag in the wrong case.
              root.setAttribute ("isStateA", "  yes");
              root.setAttribute ("uiShortcutsEnabled", "-0");
              root.setAttribute ("slotDirtyA", "2147483648");
              root.setAttribute ("slotHasBaselineA", "1");
              root.setAttribute ("slotHasBaselineB", "1");
              root.setAttribute ("slotBaselineA01", "nan,inf,-inf,1e40,-1e40,,x,0.5,0x1p3,1e-50,7,8,9,10,11");
              root.setAttribute ("slotBaselineB01", ",,,,");
              root.setAttribute ("slotPresetA", juce::String ("\t\r\n "));
              root.setAttribute ("slotPresetB", juce::String ("User/../../../etc/passwd\x01\x7f"));
              root.setTagName ("vortanestatev1");
          } },
    };

    // One host-state seed per edit, each built from the undamaged two-slot state.
    for (const auto& [name, edit] : edits)
        write ("host_state", juce::String ("hostile-") + name + ".state", editedState (bothSlots, edit));

    std::printf ("seeds written to %s\n", outputRoot.getFullPathName().toRawUTF8());
    return 0;
}
