// The plug-in state: one XML document for the host and for user presets, the text forms
// of the block orders and of the arpeggiator steps, and the migration of states written
// before the pitch mode existed.
#include "BrimvatAudioProcessor.h"
#include "NumberText.h"
#include "OrderCode.h"
#include "StrictUtf8.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

namespace
{
constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!" as JUCE frames plug-in state
constexpr int maxDocumentDepth = 32;            // ours nests 2 deep

using NumberText::leadingInt;

/** A program index stored by getStateInformation: plain decimal digits naming one of
    `numPrograms`; anything else gives -1. */
int storedProgramIndex (const juce::String& text, int numPrograms) noexcept
{
    if (text.isEmpty() || text.length() > 9 || ! text.containsOnly ("0123456789"))
        return -1;

    const auto index = text.getIntValue();
    return juce::isPositiveAndBelow (index, numPrograms) ? index : -1;
}

/** Splits at every separator (no quoting, empty pieces count, an empty text has none) and
    stops after maxPieces pieces, so a huge text costs no more than the pieces used. */
juce::StringArray splitAt (const juce::String& text, juce::juce_wchar separator, int maxPieces)
{
    juce::StringArray pieces;

    if (text.isEmpty())
        return pieces;

    auto start = text.getCharPointer();

    for (auto p = start;; ++p)
    {
        if (p.isEmpty() || *p == separator)
        {
            pieces.add (juce::String (start, p));

            if (p.isEmpty() || pieces.size() >= maxPieces)
                return pieces;

            start = p + 1;
        }
    }
}

/** Checks the outline of a document before JUCE parses it: the parser recurses once per
    level and returns what it has read so far when the text ends inside a tag, so a state
    cut short would otherwise restore as a half-empty document. True when every element
    is closed, no declaration ("<!DOCTYPE", "<!ENTITY") appears outside comments and CDATA,
    elements nest at most maxDepth deep and no attribute name holds "base64:": the value tree
    decodes such an attribute into a block of whatever size its text claims (a negative one
    throws), and no document of ours has one. */
bool hasSoundOutline (const juce::String& text, int maxDepth)
{
    const std::string_view s (text.toRawUTF8()); // its bytes as they are, to the terminating zero
    size_t i = 0;
    int depth = 0;
    bool sawRoot = false;

    const auto startsWith = [&] (std::string_view prefix) { return s.compare (i, prefix.size(), prefix) == 0; };
    const auto skipPast = [&] (std::string_view end)
    {
        const auto found = s.find (end, i);
        i = found == std::string_view::npos ? s.size() : found + end.size();
        return found != std::string_view::npos;
    };

    while (i < s.size())
    {
        if (s[i] != '<')
        {
            ++i;
            continue;
        }

        if (startsWith ("<!--"))
        {
            i += 4;
            if (! skipPast ("-->"))
                return false;
        }
        else if (startsWith ("<![CDATA["))
        {
            i += 9;
            if (! skipPast ("]]>"))
                return false;
        }
        else if (startsWith ("<?"))
        {
            i += 2;
            if (! skipPast ("?>"))
                return false;
        }
        else if (startsWith ("<!"))
        {
            return false;
        }
        else if (startsWith ("</"))
        {
            i += 2;
            if (! skipPast (">") || --depth < 0)
                return false;
        }
        else
        {
            // An opening tag: find its end outside quoted attribute values.
            char quote = 0;
            bool closed = false, empty = false;

            for (++i; i < s.size() && ! closed; ++i)
            {
                const auto c = s[i];

                if (quote != 0)
                    quote = c == quote ? 0 : quote;
                else if (c == '"' || c == '\'')
                    quote = c;
                else if (c == 'b' && startsWith ("base64:"))
                    return false;
                else if (c == '>')
                {
                    closed = true;
                    empty = s[i - 1] == '/';
                }
            }

            if (! closed)
                return false;

            sawRoot = true;

            if (! empty && ++depth > maxDepth)
                return false;
        }
    }

    return sawRoot && depth == 0;
}

/** True when "<!DOCTYPE" or "<!ENTITY" (any case) appears anywhere in text. Looks only where
    "<!" stands: a search that folds the case of every character costs most of a restore. */
bool declaresSomething (const juce::String& text)
{
    const std::string_view s (text.toRawUTF8()); // its bytes as they are, to the terminating zero

    const auto followedBy = [&s] (size_t at, std::string_view word)
    {
        if (s.size() - at < word.size())
            return false;

        for (size_t k = 0; k < word.size(); ++k)
            if (std::toupper ((unsigned char) s[at + k]) != word[k])
                return false;

        return true;
    };

    for (auto at = s.find ("<!"); at != std::string_view::npos; at = s.find ("<!", at + 2))
        if (followedBy (at + 2, "DOCTYPE") || followedBy (at + 2, "ENTITY"))
            return true;

    return false;
}

/** True when some element holds text: the value tree has no place for it (JUCE asserts). */
bool holdsText (const juce::XmlElement& xml)
{
    if (xml.isTextElement())
        return true;

    for (const auto* child : xml.getChildIterator())
        if (holdsText (*child))
            return true;

    return false;
}

/** True when some node names one property twice. XML forbids a repeated attribute, yet JUCE's
    parser keeps both, and the tree then reads the first while it writes the last, so an edit
    would be lost on the next save. A "base64:" attribute counts under the name the tree gives
    it. */
bool repeatsAProperty (const juce::ValueTree& tree)
{
    const auto numProperties = tree.getNumProperties();

    if (numProperties <= 8) // each child of ours has two: compared pair by pair
    {
        for (int i = 1; i < numProperties; ++i)
            for (int j = 0; j < i; ++j)
                if (tree.getPropertyName (i) == tree.getPropertyName (j))
                    return true;
    }
    else
    {
        std::vector<const void*> names; // pooled: one name, one address
        names.reserve ((size_t) numProperties);

        for (int i = 0; i < numProperties; ++i)
            names.push_back (tree.getPropertyName (i).getCharPointer().getAddress());

        std::sort (names.begin(), names.end());

        if (std::adjacent_find (names.begin(), names.end()) != names.end())
            return true;
    }

    for (const auto& child : tree)
        if (repeatsAProperty (child))
            return true;

    return false;
}

/** What a stored value (NumberText::readDouble) means for `param`: its default when it is NaN,
    which is no value at all; otherwise the nearest legal value of its range, so an infinity
    lands on an end of it. */
float legalPlainValue (const juce::RangedAudioParameter& param, double value)
{
    if (std::isnan (value))
        return param.convertFrom0to1 (param.getDefaultValue());

    const auto& range = param.getNormalisableRange();
    const auto limited = (float) juce::jlimit ((double) range.start, (double) range.end, value);
    return param.convertFrom0to1 (param.convertTo0to1 (limited));
}

/** value narrowed to float without overflowing: beyond the floats it gives the largest one of
    its sign. NaN stays NaN. */
float toFloat (double value)
{
    constexpr auto largest = (double) std::numeric_limits<float>::max();
    return std::isnan (value) ? std::numeric_limits<float>::quiet_NaN()
                              : (float) juce::jlimit (-largest, largest, value);
}

/** The attributes of the root element this processor writes (hostOnlyAttributes among them). */
bool isOwnRootAttribute (const juce::Identifier& name)
{
    static const auto own = []
    {
        std::vector<juce::Identifier> names { "genOrder", "outOrder", "arpSteps" };

        for (const auto& hostOnly : BrimvatAudioProcessor::hostOnlyAttributes())
            names.emplace_back (hostOnly);

        return names;
    }();

    return std::find (own.begin(), own.end(), name) != own.end();
}

/** How many root attributes a restore keeps besides the processor's own, in their order: far
    more than any host or tool adds, and few enough that a save stays quick. JUCE writes an
    element's attributes in a time that grows with the square of their number, and a restored
    document's attributes are written again by every save: a state with 100,000 of them would
    make each save take a minute. */
constexpr int maxForeignRootAttributes = 256;

/** An element below the root with more attributes than this keeps only "id" and "value": ours
    have two, and a foreign one with a few is kept whole. */
constexpr int maxAttributesBelowRoot = 8;

int countForeignRootAttributes (const juce::ValueTree& root)
{
    int foreign = 0;

    for (int i = 0; i < root.getNumProperties(); ++i)
        foreign += isOwnRootAttribute (root.getPropertyName (i)) ? 0 : 1;

    return foreign;
}

/** True when an element below tree has more than maxAttributesBelowRoot attributes. */
bool holdsCrowdedElement (const juce::ValueTree& tree)
{
    for (const auto& child : tree)
        if (child.getNumProperties() > maxAttributesBelowRoot || holdsCrowdedElement (child))
            return true;

    return false;
}

/** The same, asked of the document before it becomes a tree, where it costs less. */
bool holdsCrowdedElement (const juce::XmlElement& xml)
{
    for (const auto* child : xml.getChildIterator())
        if (child->getNumAttributes() > maxAttributesBelowRoot || holdsCrowdedElement (*child))
            return true;

    return false;
}

/** tree with the attributes a restore keeps: on the root its own and the first
    maxForeignRootAttributes others, below it an element's own unless it has more than
    maxAttributesBelowRoot. tree itself when it keeps everything; otherwise rebuilt in one go
    where something goes (removing attributes or children one by one costs the square of their
    number). */
juce::ValueTree withKeptAttributes (juce::ValueTree tree, bool isRoot)
{
    const auto numProperties = tree.getNumProperties();
    const bool crowded =
        isRoot ? countForeignRootAttributes (tree) > maxForeignRootAttributes : numProperties > maxAttributesBelowRoot;

    if (! crowded && ! holdsCrowdedElement (tree))
        return tree;

    std::vector<juce::ValueTree> children;
    children.reserve ((size_t) tree.getNumChildren());
    bool childChanged = false;

    for (const auto& child : tree)
    {
        children.push_back (withKeptAttributes (child, false));
        childChanged = childChanged || children.back() != child;
    }

    auto result = tree;

    if (crowded)
    {
        static const juce::Identifier idName ("id"), valueName ("value");
        result = juce::ValueTree (tree.getType());
        int foreign = 0;

        for (int i = 0; i < numProperties; ++i)
        {
            const auto name = tree.getPropertyName (i);
            const bool kept = isRoot ? isOwnRootAttribute (name) || foreign++ < maxForeignRootAttributes
                                     : name == idName || name == valueName;

            if (kept)
                result.setProperty (name, tree.getProperty (name), nullptr);
        }
    }

    if (crowded || childChanged)
    {
        tree.removeAllChildren (nullptr); // from the end: a child leaves its parent at no cost there

        for (const auto& child : children)
            result.appendChild (child, nullptr);
    }

    return result;
}
} // namespace

//==============================================================================
juce::String BrimvatAudioProcessor::orderToString (const int* order, int count)
{
    juce::StringArray numbers;

    for (int i = 0; i < count; ++i)
        numbers.add (juce::String (order[i]));

    return numbers.joinIntoString (",");
}

bool BrimvatAudioProcessor::orderFromString (const juce::String& text, int* order, int count)
{
    const auto pieces = splitAt (text, ',', count + 1);

    if (pieces.size() != count)
        return false;

    for (int i = 0; i < count; ++i)
        order[i] = leadingInt (pieces[i]);

    for (int i = 0; i < count; ++i)
    {
        if (order[i] < 0 || order[i] >= count)
            return false;

        for (int j = 0; j < i; ++j)
            if (order[j] == order[i])
                return false;
    }

    return true;
}

int BrimvatAudioProcessor::orderToCode (const int* order, int count) noexcept
{
    int code = 0;

    for (int k = 0; k < count; ++k)
        code |= (order[k] & 7) << (3 * k);

    return code;
}

void BrimvatAudioProcessor::orderFromCode (int code, int* order, int count) noexcept
{
    for (int k = 0; k < count; ++k)
        order[k] = (code >> (3 * k)) & 7;
}

//==============================================================================
juce::String BrimvatAudioProcessor::arpStepsToString() const
{
    juce::StringArray steps;

    for (const auto& step : arp.steps)
    {
        const bool on = step.on.load();
        const float velocity = step.velocity.load();
        const int ratchet = step.ratchet.load();
        const float chance = step.chance.load();

        steps.add (juce::String (on ? "1" : "0") + "," + juce::String ((double) velocity, 3) + ","
                   + juce::String (ratchet) + "," + juce::String ((double) chance, 3));
    }

    return steps.joinIntoString (";");
}

void BrimvatAudioProcessor::arpStepsFromString (const juce::String& text)
{
    const auto pieces = splitAt (text, ';', Arpeggiator::numSteps);

    for (int i = 0; i < pieces.size(); ++i)
    {
        const auto fields = splitAt (pieces[i], ',', 5);

        if (fields.size() != 4)
            continue;

        auto& step = arp.steps[(size_t) i];
        const auto velocity = NumberText::readDouble (fields[1]);
        const auto ratchet = leadingInt (fields[2]);
        const auto chance = NumberText::readDouble (fields[3]);

        // Text without a number reads 0 and an infinity lands on an end of 0..1; "nan" names no
        // value at all, so such a field keeps the value the step has.
        step.on.store (leadingInt (fields[0]) != 0);
        if (! std::isnan (velocity))
            step.velocity.store ((float) juce::jlimit (0.0, 1.0, velocity));
        step.ratchet.store (ratchet >= 4 ? 4 : (ratchet < 2 ? 1 : ratchet));
        if (! std::isnan (chance))
            step.chance.store ((float) juce::jlimit (0.0, 1.0, chance));
    }
}

//==============================================================================
const juce::StringArray& BrimvatAudioProcessor::hostOnlyAttributes()
{
    static const juce::StringArray names { "uiWidth", "presetPath", "simpleView", "wavPath", "currentProgram" };
    return names;
}

juce::ValueTree BrimvatAudioProcessor::createPresetState()
{
    auto tree = [this]
    {
        const juce::ScopedLock lock (stateTreeLock);
        return apvts.copyState(); // flushes the parameter values under the tree's lock
    }();

    int gen[GenBlock::count], out[OutBlock::count];
    orderFromCode (requestedGenOrder.load(), gen, GenBlock::count);
    orderFromCode (requestedOutOrder.load(), out, OutBlock::count);

    tree.setProperty ("genOrder", orderToString (gen, GenBlock::count), nullptr);
    tree.setProperty ("outOrder", orderToString (out, OutBlock::count), nullptr);
    tree.setProperty ("arpSteps", arpStepsToString(), nullptr);

    for (const auto& id : hostOnlyAttributes())
        tree.removeProperty (id, nullptr);

    return tree;
}

void BrimvatAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = createPresetState();

    if (const auto width = uiWidth.load(); width >= 1)
        tree.setProperty ("uiWidth", width, nullptr);

    if (const auto path = presetPath.get(); path.isNotEmpty())
        tree.setProperty ("presetPath", path, nullptr);

    tree.setProperty ("simpleView", simpleView.load(), nullptr);

    if (const auto path = wavPath.get(); path.isNotEmpty())
        tree.setProperty ("wavPath", path, nullptr);

    // Hosts restore a session's state and then select the program they saved with it; with
    // the index in the state that selection finds the program already current and leaves
    // the restored values alone.
    tree.setProperty ("currentProgram", currentProgram.load(), nullptr);

    destData.reset();

    if (auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

std::unique_ptr<juce::XmlElement> BrimvatAudioProcessor::parseStateXml (const juce::String& text)
{
    // JUCE's parser expands entities declared in a DOCTYPE, without limit; no state needs one.
    if (declaresSomething (text))
        return {};

    if (! hasSoundOutline (text, maxDocumentDepth))
        return {};

    auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase ("BrimvatState"))
        return {};

    return xml;
}

juce::ValueTree BrimvatAudioProcessor::readStateDocument (const char* text, size_t numBytes)
{
    if (text == nullptr || numBytes == 0 || numBytes > (size_t) std::numeric_limits<int>::max()
        || std::memchr (text, 0, numBytes) != nullptr || ! StrictUtf8::isValid (text, numBytes))
        return {};

    const auto xml = parseStateXml (juce::String::fromUTF8 (text, (int) numBytes));

    if (xml == nullptr || holdsText (*xml))
        return {};

    const bool crowdedBelow = holdsCrowdedElement (*xml);
    auto tree = juce::ValueTree::fromXml (*xml);

    if (! tree.isValid() || repeatsAProperty (tree))
        return {};

    // A real document keeps everything: then nothing is rebuilt.
    if (crowdedBelow || countForeignRootAttributes (tree) > maxForeignRootAttributes)
        return withKeptAttributes (tree, true);

    return tree;
}

void BrimvatAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

    if (length <= 0)
        return;

    // The text ends at the declared length, at the end of the block or at a zero byte.
    const auto* text = static_cast<const char*> (data) + 8;
    auto numBytes = (size_t) juce::jmin (sizeInBytes - 8, length);

    if (const auto* zero = std::memchr (text, 0, numBytes))
        numBytes = (size_t) (static_cast<const char*> (zero) - text);

    auto tree = readStateDocument (text, numBytes);

    if (! tree.isValid())
        return;

    if (tree.hasProperty ("uiWidth"))
        uiWidth.store (leadingInt (tree.getProperty ("uiWidth").toString()));

    presetPath.set (tree.getProperty ("presetPath").toString());
    simpleView.store (NumberText::readFlag (tree.getProperty ("simpleView")));

    // Taken as the current program without applying it: the document holds the values.
    // A state without a valid index leaves the current program as it was.
    if (const auto program = storedProgramIndex (tree.getProperty ("currentProgram").toString(), getNumPrograms());
        program >= 0)
        currentProgram.store (program);

    // A program a host selected just before from a thread of its own may have left its values
    // waiting in JUCE's VST3 wrapper for the next block: the wrapper hands on the restored ones
    // in their place (scripts/juce-patches), so nothing needs announcing again here, nor on the
    // audio thread.
    applyState (tree);

    const auto path = tree.getProperty ("wavPath").toString();

    if (path.isNotEmpty() && path != wavPath.get())
    {
        // The path is kept whether or not its file loads; why it did not is kept for the editor.
        importRestoredFile (path);
        wavPath.set (path);
    }
}

//==============================================================================
void BrimvatAudioProcessor::applyState (juce::ValueTree state)
{
    if (! state.isValid()) // would leave the parameter tree without a state
        return;

    migrateOldPitchState (state);

    int gen[GenBlock::count], out[OutBlock::count];
    requestedGenOrder.store (orderFromString (state.getProperty ("genOrder").toString(), gen, GenBlock::count)
                                 ? orderToCode (gen, GenBlock::count)
                                 : OrderCode::genIdentity);
    requestedOutOrder.store (orderFromString (state.getProperty ("outOrder").toString(), out, OutBlock::count)
                                 ? orderToCode (out, OutBlock::count)
                                 : OrderCode::outIdentity);

    if (state.hasProperty ("arpSteps"))
        arpStepsFromString (state.getProperty ("arpSteps").toString());

    // One pass over the children finds each parameter's child: the first "PARAM" child whose
    // "id" names it, as a save writes them and the migration reads them. The tree connects a
    // parameter to the last child naming it while the values below come from the first, so a
    // second one would take every later edit while the next restore read the first again:
    // only the first stays. A child of another element name is foreign even when its "id"
    // names a parameter: kept whole in its place and neither read nor written. The parameter
    // tree would connect a parameter to such a child as well (to the last child of any name
    // naming it), so those are out of the tree while it connects and put back after.
    static const juce::Identifier paramType ("PARAM");
    const auto& parameters = getParameters();
    std::vector<juce::ValueTree> childOf ((size_t) parameters.size());
    std::vector<juce::ValueTree> kept;
    std::vector<std::pair<int, juce::ValueTree>> foreignNamingParameters; // with their places
    kept.reserve ((size_t) state.getNumChildren());
    bool repeated = false;

    for (const auto& child : state)
    {
        if (auto* param = apvts.getParameter (child.getProperty ("id").toString()))
        {
            if (child.hasType (paramType))
            {
                auto& slot = childOf[(size_t) param->getParameterIndex()];

                if (slot.isValid())
                {
                    repeated = true;
                    continue;
                }

                slot = child;
            }
            else
            {
                foreignNamingParameters.emplace_back ((int) kept.size(), child);
            }
        }

        kept.push_back (child);
    }

    if (repeated || ! foreignNamingParameters.empty())
    {
        // Rebuilt in one go: removing children one by one costs the square of their number.
        state.removeAllChildren (nullptr);

        auto foreign = foreignNamingParameters.begin();

        for (int i = 0; i < (int) kept.size(); ++i)
        {
            if (foreign != foreignNamingParameters.end() && foreign->first == i)
                ++foreign;
            else
                state.appendChild (kept[(size_t) i], nullptr);
        }
    }

    kept.clear();

    // The parameter tree reads "value" as it finds it, with JUCE's reader, so nothing may be
    // left there that this reader overflows on, misreads or turns into NaN or an out-of-range
    // value: anything but a plain number in range is written back as the legal value it reads
    // as. A plain number in range keeps its text (JUCE's reader reads it to the same value), so
    // a saved state restores and saves again unchanged. The values are kept here too: once the
    // tree holds this state, the message thread's flush of parameter values writes into its
    // children, so they are not read again from this thread.
    std::vector<std::optional<float>> restoredValue ((size_t) parameters.size());

    for (auto* p : parameters)
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (p);
        auto& child = childOf[(size_t) p->getParameterIndex()];

        if (param == nullptr || ! child.isValid() || ! child.hasProperty ("value"))
            continue;

        const auto& value = child.getProperty ("value");
        const auto stored = NumberText::readDouble (value);
        const auto legal = legalPlainValue (*param, stored);
        restoredValue[(size_t) p->getParameterIndex()] = legal;
        const auto& range = param->getNormalisableRange();
        const bool keepsItsText = (! value.isString() || NumberText::isPlainNumber (value.toString()))
                                  && stored >= range.start && stored <= range.end
                                  && juce::approximatelyEqual ((float) stored, legal);

        if (! keepsItsText)
            child.setProperty ("value", (double) legal, nullptr);
    }

    // The parameter tree resets a parameter that no child names to its default when it adds
    // a "PARAM" child for it; a parameter the document does not name keeps its value instead.
    juce::StringArray unnamed;

    for (auto* p : parameters)
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (! childOf[(size_t) p->getParameterIndex()].isValid())
                unnamed.add (param->paramID);

    std::sort (unnamed.begin(), unnamed.end(),
               [] (const juce::String& a, const juce::String& b) { return a.compare (b) < 0; });

    for (const auto& id : unnamed)
    {
        juce::ValueTree child ("PARAM");
        child.setProperty ("id", id, nullptr);
        child.setProperty ("value", (double) apvts.getRawParameterValue (id)->load(), nullptr);
        state.appendChild (child, nullptr);
    }

    {
        // A save copies the tree under this lock too, so it never meets it without the foreign
        // children that go back in here.
        const juce::ScopedLock lock (stateTreeLock);
        apvts.replaceState (state);

        // In place again, in their order; the tree reacts to added "PARAM" children only.
        for (const auto& [index, child] : foreignNamingParameters)
            state.addChild (child, index, nullptr);
    }

    for (auto* p : parameters)
        if (auto* param = dynamic_cast<juce::RangedAudioParameter*> (p))
            if (const auto& value = restoredValue[(size_t) p->getParameterIndex()])
                param->setValueNotifyingHost (param->convertTo0to1 (*value));
}

void BrimvatAudioProcessor::migrateOldPitchState (juce::ValueTree& state)
{
    const auto findParam = [&state] (const char* id) -> juce::ValueTree
    {
        for (const auto& child : state)
            if (child.hasType ("PARAM") && child.getProperty ("id").toString() == id)
                return child;

        return {};
    };

    const auto setParam = [&state, &findParam] (const char* id, float value)
    {
        auto child = findParam (id);

        if (! child.isValid())
        {
            child = juce::ValueTree ("PARAM");
            child.setProperty ("id", id, nullptr);
            state.appendChild (child, nullptr);
        }

        child.setProperty ("value", (double) value, nullptr);
    };

    if (findParam (ParamId::pitchMode).isValid())
        return;

    // Read as the stored values are everywhere; a missing child reads 0 and so fails its test,
    // and a "nan" fails every test.
    const auto valueOf = [&findParam] (const char* id)
    { return toFloat (NumberText::readDouble (findParam (id).getProperty ("value"))); };

    const auto keyPlay = valueOf ("keyPlay");
    const auto pitchLock = valueOf ("pitchLock");
    const auto scaleKey = valueOf ("scaleKey");
    const auto tuneAmount = valueOf (ParamId::tuneAmount);

    int mode = 0;
    bool fullTune = true;

    if (keyPlay > 0.5f)
        mode = 3;
    else if (pitchLock > 0.5f)
        mode = 2;
    else if (scaleKey > 0.5f || tuneAmount > 0.001f)
    {
        mode = 1;
        fullTune = false; // a keyed old state keeps its own tuning amount
    }

    setParam (ParamId::pitchMode, (float) mode);
    setParam (ParamId::keyGate, (keyPlay >= 0.5f && keyPlay <= 1.5f) ? 0.0f : 1.0f);

    if (fullTune)
        setParam (ParamId::tuneAmount, 1.0f);
}
