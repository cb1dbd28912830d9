#include "engine/ParameterState.h"

#include "engine/ParameterLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace
{
    const juce::Identifier paramType { "PARAM" };
    const juce::Identifier idProperty { "id" };
    const juce::Identifier valueProperty { "value" };
    const juce::Identifier isStateAProperty { "isStateA" };
    const juce::Identifier presetNameProperty { "presetName" };

    // No document of the plug-in has more than about twenty elements or forty attributes. Every
    // element opens with a '<' and every attribute has a '=', so counting those bounds, before
    // anything is parsed, the nesting depth and the number of attributes.
    constexpr int maxElementMarks = 256;
    constexpr int maxAttributeMarks = 1024;

    // The parameter tree takes a parameter's value from whichever direct child carries its id,
    // whatever that child's type, so a document from outside is read and cleaned by id alone.
    bool isParamWithId (const juce::ValueTree& child, const juce::String& id)
    {
        return child.getProperty (idProperty).toString() == id;
    }

    bool isParameterId (const juce::String& id)
    {
        return std::any_of (ParamIds::all.begin(), ParamIds::all.end(), [&id] (const char* known) { return id == known; });
    }

    /** The child that decides a parameter's value when the parameter tree adopts the state: it
        binds the parameter to each direct child with the id in turn, so the last one holds. */
    juce::ValueTree lastChildWithId (const juce::ValueTree& tree, const juce::String& id)
    {
        for (int i = tree.getNumChildren(); --i >= 0;)
            if (isParamWithId (tree.getChild (i), id))
                return tree.getChild (i);

        return {};
    }

    /** One pass over the text for what parseDocument refuses before parsing: a DTD, a processing
        instruction after the XML declaration, or too many elements or attributes. */
    bool hasUnsafeMarkup (const juce::String& text)
    {
        using Ascii = juce::CharPointer_ASCII;
        auto c = text.getCharPointer().findEndOfWhitespace();

        // JUCE's parser takes a leading "<?xml ... ?>" as the declaration.
        if (juce::CharacterFunctions::compareUpTo (c, Ascii ("<?xml"), 5) == 0)
        {
            const auto end = c.indexOf (Ascii ("?>"));

            if (end >= 0)
                c += end + 2;
        }

        int elements = 0, attributes = 0;

        for (; ! c.isEmpty(); ++c)
        {
            const auto character = *c;

            if (character == '=' && ++attributes > maxAttributeMarks)
                return true;

            if (character != '<')
                continue;

            if (++elements > maxElementMarks)
                return true;

            // Looked for anywhere, not only where the parser would take a DTD: refusing a stray
            // one costs nothing, and the check cannot then disagree with the parser about where
            // the prolog ends.
            const auto next = c + 1;

            if (*next == '?'
                 || (*next == '!' && ((next + 1).compareIgnoreCaseUpTo (Ascii ("DOCTYPE"), 7) == 0
                                       || (next + 1).compareIgnoreCaseUpTo (Ascii ("ENTITY"), 6) == 0)))
                return true;
        }

        return false;
    }

    /** Strict UTF-8: every sequence complete, of the shortest form, and no surrogate. JUCE's own
        check lets a sequence through whose later bytes are not continuation bytes; JUCE then
        steps over such a sequence by its first byte in one place and byte by byte in another,
        and the parser runs past the end of the text. */
    bool isStrictUtf8 (const juce::uint8* bytes, size_t size)
    {
        for (size_t i = 0; i < size;)
        {
            const auto lead = bytes[i++];

            if (lead < 0x80)
                continue;

            // The range the second byte must lie in, and the number of bytes after the first.
            juce::uint8 low = 0x80, high = 0xbf;
            size_t extra = 0;

            if (lead >= 0xc2 && lead <= 0xdf)      extra = 1;
            else if (lead >= 0xe0 && lead <= 0xef) { extra = 2; if (lead == 0xe0) low = 0xa0; if (lead == 0xed) high = 0x9f; }
            else if (lead >= 0xf0 && lead <= 0xf4) { extra = 3; if (lead == 0xf0) low = 0x90; if (lead == 0xf4) high = 0x8f; }
            else                                   return false;

            if (size - i < extra || bytes[i] < low || bytes[i] > high)
                return false;

            for (size_t k = 1; k < extra; ++k)
                if ((bytes[i + k] & 0xc0) != 0x80)
                    return false;

            i += extra;
        }

        return true;
    }

    bool hasRepeatedAttribute (const juce::XmlElement& element)
    {
        std::set<juce::String> names;

        for (int i = 0; i < element.getNumAttributes(); ++i)
            if (! names.insert (element.getAttributeName (i)).second)
                return true;

        for (const auto* child : element.getChildIterator())
            if (hasRepeatedAttribute (*child))
                return true;

        return false;
    }

    /** Whether the number at the start of the text has an exponent of ten or more digits (not
        counting leading zeros), which JUCE's reader adds up in an int until it overflows. */
    bool hasOverlongExponent (juce::String::CharPointerType c)
    {
        c = c.findEndOfWhitespace();

        if (*c == '+' || *c == '-')
            ++c;

        for (bool point = false; c.isDigit() || (*c == '.' && ! point); ++c)
            point = point || *c == '.';

        if (*c != 'e' && *c != 'E')
            return false;

        ++c;

        if (*c == '+' || *c == '-')
            ++c;

        while (*c == '0')
            ++c;

        int digits = 0;

        for (; c.isDigit(); ++c)
            if (++digits > 9)
                return true;

        return false;
    }

    /** A PARAM value as a finite number; nothing when the text holds none. */
    std::optional<double> readParamValue (const juce::var& value)
    {
        if (value.isDouble() || value.isInt() || value.isInt64() || value.isBool())
        {
            const auto number = (double) value;
            return std::isfinite (number) ? std::optional<double> (number) : std::nullopt;
        }

        const auto number = ParameterState::readLeadingNumber (value.toString());
        return number.has_value() && std::isfinite (*number) ? number : std::nullopt;
    }

    /** A property as a finite number: numbers as they are, texts by their leading number; nothing
        for other kinds of value (objects, arrays, binary data). */
    std::optional<double> readStoredNumber (const juce::var* value)
    {
        if (value == nullptr || ! (value->isString() || value->isDouble() || value->isInt() || value->isInt64() || value->isBool()))
            return std::nullopt;

        return readParamValue (*value);
    }
}

std::unique_ptr<juce::XmlElement> ParameterState::parseDocument (const juce::String& text)
{
    // A document ends with its root's end tag. JUCE's parser steps past the end of a text that
    // stops inside a character reference ("&#x1"), so such a text never reaches it.
    if (! text.trimEnd().endsWithChar ('>') || hasUnsafeMarkup (text))
        return {};

    auto xml = juce::parseXML (text);

    if (xml == nullptr || hasRepeatedAttribute (*xml))
        return {};

    return xml;
}

std::optional<double> ParameterState::readLeadingNumber (const juce::String& text)
{
    const auto start = text.getCharPointer().findEndOfWhitespace();

    // Beyond every double: an infinity for a positive exponent, a zero for a negative one.
    if (hasOverlongExponent (start))
    {
        auto c = start;
        const auto negative = *c == '-';

        while (*c != 'e' && *c != 'E')
            ++c;

        if (*(c + 1) == '-')
            return negative ? -0.0 : 0.0;

        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }

    auto end = start;
    const auto number = juce::CharacterFunctions::readDoubleValue (end);

    // The reader leaves the pointer where it started when it found no number.
    if (end == start)
        return std::nullopt;

    return number;
}

juce::String ParameterState::textOfUtf8 (const void* data, size_t size)
{
    if (data == nullptr || size > (size_t) std::numeric_limits<int>::max())
        return {};

    // The text ends at its first zero byte, as JUCE's strings do.
    const auto* text = static_cast<const char*> (data);
    const auto length = (size_t) (std::find (text, text + size, '\0') - text);

    if (length == 0 || ! isStrictUtf8 (static_cast<const juce::uint8*> (data), length))
        return {};

    return juce::String::fromUTF8 (text, (int) length);
}

juce::String ParameterState::textOfFile (const void* data, size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (data != nullptr && size >= 2
          && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff)))
        return juce::String::createStringFromData (data, (int) juce::jmin (size, (size_t) std::numeric_limits<int>::max()));

    if (data != nullptr && size >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        return textOfUtf8 (bytes + 3, size - 3);

    return textOfUtf8 (data, size);
}

std::unique_ptr<juce::XmlElement> ParameterState::readBinaryXml (const void* data, size_t size)
{
    constexpr size_t headerBytes = 8;
    constexpr juce::uint32 magic = 0x21324356;   // "VC2!"

    if (data == nullptr || size <= headerBytes || size > (size_t) std::numeric_limits<int>::max()
          || juce::ByteOrder::littleEndianInt (data) != magic)
        return {};

    const auto declared = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (declared <= 0)
        return {};

    const auto length = juce::jmin ((size_t) declared, size - headerBytes);
    return parseDocument (textOfUtf8 (juce::addBytesToPointer (data, headerBytes), length));
}

std::unique_ptr<juce::XmlElement> ParameterState::readBlob (const juce::MemoryBlock& blob)
{
    return readBinaryXml (blob.getData(), blob.getSize());
}

juce::ValueTree ParameterState::readBlobTree (const juce::MemoryBlock& blob, const juce::Identifier& type)
{
    if (auto xml = readBlob (blob))
    {
        auto tree = juce::ValueTree::fromXml (*xml);

        if (tree.isValid() && tree.hasType (type))
            return tree;
    }

    return {};
}

std::optional<double> ParameterState::readStoredValue (const juce::ValueTree& tree, const juce::String& parameterID)
{
    const auto deciding = lastChildWithId (tree, parameterID);
    return deciding.isValid() ? readStoredNumber (deciding.getPropertyPointer (valueProperty)) : std::nullopt;
}

juce::ValueTree ParameterState::rebuildFromParameters (const juce::ValueTree& stored)
{
    juce::ValueTree rebuilt { juce::Identifier (stateType) };
    juce::StringArray taken;

    // From the last child back, so that the first child found with an id is the one that decides;
    // each goes in at the front, so that a state the plug-in wrote comes out as it went in.
    for (int i = stored.getNumChildren(); --i >= 0;)
    {
        const auto child = stored.getChild (i);
        const auto id = child.getProperty (idProperty).toString();

        if (! isParameterId (id) || taken.contains (id))
            continue;

        taken.add (id);
        juce::ValueTree param { paramType, { { idProperty, id } } };

        if (const auto value = readStoredNumber (child.getPropertyPointer (valueProperty)))
            param.setProperty (valueProperty, *value, nullptr);

        rebuilt.addChild (param, 0, nullptr);
    }

    return rebuilt;
}

void stripSlotProperties (juce::MemoryBlock& blob)
{
    if (blob.isEmpty())
        return;

    auto xml = ParameterState::readBlob (blob);

    if (xml == nullptr)
        return;

    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid())
        return;

    tree.removeProperty (isStateAProperty, nullptr);
    tree.removeProperty (presetNameProperty, nullptr);

    if (auto stripped = tree.createXml())
    {
        juce::MemoryBlock rewritten;
        juce::AudioProcessor::copyXmlToBinary (*stripped, rewritten);
        blob = std::move (rewritten);
    }
}

void decodeSlotText (juce::MemoryBlock& dest, const juce::String& text)
{
    dest.reset();

    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || trimmed.length() > ParameterState::maxSlotTextChars)
        return;

    const auto dot = trimmed.indexOfChar ('.');

    if (dot < 0)
        return;

    // fromBase64Encoding would allocate whatever the text declares, so check the declaration first.
    // A count of more than ten characters cannot be in range and could overflow the parse.
    const auto count = trimmed.substring (0, dot);

    if (count.length() > 10)
        return;

    const auto declared = count.getLargeIntValue();

    if (declared < 1 || (size_t) declared > ParameterState::maxBlobBytes)
        return;

    juce::MemoryBlock decoded;

    if (decoded.fromBase64Encoding (trimmed) && decoded.getSize() == (size_t) declared)
        dest = std::move (decoded);
}

bool rebuildSlotBlob (juce::MemoryBlock& blob)
{
    const auto stored = ParameterState::readBlobTree (blob, juce::Identifier (ParameterState::stateType));

    if (! stored.isValid())
        return false;

    auto rebuilt = ParameterState::rebuildFromParameters (stored);
    removeParamById (rebuilt, ParamIds::bypassOn);
    return stateTreeToBlob (rebuilt, blob);
}

bool stateTreeToBlob (const juce::ValueTree& tree, juce::MemoryBlock& dest)
{
    auto xml = tree.createXml();

    if (xml == nullptr)
    {
        dest.reset();
        return false;
    }

    juce::MemoryBlock written;
    juce::AudioProcessor::copyXmlToBinary (*xml, written);
    dest = std::move (written);
    return ! dest.isEmpty();
}

void removeTransientProperties (juce::ValueTree& tree)
{
    tree.removeProperty (isStateAProperty, nullptr);
    tree.removeProperty (presetNameProperty, nullptr);
    removeParamById (tree, ParamIds::bypassOn);
}

void removeParamById (juce::ValueTree& tree, const juce::String& id)
{
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (isParamWithId (tree.getChild (i), id))
            tree.removeChild (i, nullptr);
}

bool copyParamById (const juce::ValueTree& from, juce::ValueTree& to, const juce::String& id)
{
    removeParamById (to, id);

    for (const auto& child : from)
    {
        if (isParamWithId (child, id))
        {
            to.appendChild (child.createCopy(), nullptr);
            return true;
        }
    }

    return false;
}

void writeDefaultValuesToTree (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& parameters)
{
    for (auto child : tree)
    {
        if (child.hasType (paramType))
        {
            if (auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString()))
            {
                const auto& range = parameter->getNormalisableRange();
                const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
                const auto plain = range.snapToLegalValue (range.convertFrom0to1 (normalised));
                child.setProperty (valueProperty, (double) plain, nullptr);
            }
        }

        writeDefaultValuesToTree (child, parameters);
    }
}
