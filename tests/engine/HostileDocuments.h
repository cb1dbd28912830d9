#pragma once

#include "support/BinaryXml.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

/** The documents in tests/engine/hostile: parameter states that declare a DTD, with which JUCE's
    parser would loop on nested entities without end, read /dev/zero until memory runs out, or put
    an entity's text into a value. Each is also a seed for the parser fuzzers. */
namespace HostileDocuments
{
    struct Document
    {
        juce::String name, text;
    };

    inline juce::File folder() { return juce::File (VORTANE_HOSTILE_DOCUMENTS); }

    inline std::vector<Document> all()
    {
        std::vector<Document> documents;

        for (const auto& file : folder().findChildFiles (juce::File::findFiles, false, "*.xml"))
            documents.push_back ({ file.getFileName(), file.loadFileAsString() });

        std::sort (documents.begin(), documents.end(),
                   [] (const Document& a, const Document& b) { return a.name < b.name; });
        return documents;
    }

    /** Everything before the root element: the header and the DTD. */
    inline juce::String prologOf (const Document& document)
    {
        return document.text.upToFirstOccurrenceOf ("<VORTANEParamsV1", false, false);
    }
}
