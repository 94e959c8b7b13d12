#pragma once

#include <string_view>

/** The one shape of document on which JUCE's XML parser (juce::XmlDocument, JUCE 8.0.6) never
    ends: inside an element, a processing instruction ("<?...?>") followed by text. Its reader of
    an element's content skips blanks, comments and instructions alike to see what comes next;
    finding text, it steps back to where it started to read that text, stops at once at the
    instruction's "<" and starts over there, for ever.

    An instruction followed by an element or a closing tag, before the root element or after it,
    and "<?" inside a comment, a CDATA section or an attribute value are harmless and pass.
    JUCE's parser is followed step by step here (its recovery from malformed markup included),
    so markup it reads differently from the XML rules is judged as it reads it. Where its path
    depends on the C library's character classes (the locale) - a character beyond ASCII, or
    one of the separators U+001C..U+001F, where it looks for blanks or a name, inside a tag or
    right after an instruction in an element - the text counts as holding the shape, and so
    does a DTD (JUCE expands the entities one declares into markup; the callers refuse DTDs
    anyway) and a malformed character reference on which the parser would step past the end of
    the text, where the walk cannot follow it. */
namespace xmlinstructions
{
namespace detail
{
/** Follows juce::XmlDocument's reading of a text: where it stands after each step, and whether
    it would start a step over at the same place, from which it never gets away. */
class ParserWalk
{
public:
    explicit ParserWalk (std::string_view textToWalk)
        : s (textToWalk.substr (0, textToWalk.find ('\0')))
    {
    }

    /** True when the parser would never end on the text, or when this cannot tell (see above). */
    bool loops()
    {
        if (holdsAt (0, "\xef\xbb\xbf")) // skipped by JUCE's reader of files
            i = 3;

        // The header and the DTD: the header is an instruction like any other to the skip.
        if (const auto skip = skipWhiteSpace(); outOfData || skip.stoppedAtMaybeBlank)
            return ! outOfData;

        if (holdsAt (i, "<!DOCTYPE"))
            return true;

        // The root element, then its content level by level.
        if (const auto skip = skipWhiteSpace(); outOfData || skip.stoppedAtMaybeBlank || at() != '<')
            return ! outOfData && skip.stoppedAtMaybeBlank;

        auto tag = readElement();

        if (tag != Tag::opened)
            return tag == Tag::unknown;

        for (int depth = 1; depth > 0;)
        {
            const auto start = i;
            const auto skip = skipWhiteSpace();

            if (outOfData)
                return false;

            if (at() == '<')
            {
                if (at (1) == '/')
                {
                    if (const auto end = s.find ('>', i); end != npos)
                        i = end + 1;

                    --depth;
                }
                else if (holdsAt (i, "<![CDATA["))
                {
                    const auto end = s.find ("]]>", i + 9);

                    if (end == npos)
                        return false;

                    i = end + 3;
                }
                else
                {
                    tag = readElement();

                    if (tag == Tag::unknown || tag == Tag::ends)
                        return tag == Tag::unknown;

                    depth += tag == Tag::opened ? 1 : (tag == Tag::none ? -1 : 0);
                }

                continue;
            }

            // Text: read from where this step started, over what the skip passed.
            if (skip.passedInstruction && skip.stoppedAtMaybeBlank)
                return true;

            i = start;

            if (const auto step = readText(); step != Step::carryOn)
                return step == Step::unknown;

            if (i == start)
                return true; // the parser starts this step over at the same place, for ever
        }

        return false;
    }

private:
    static constexpr auto npos = std::string_view::npos;

    enum class Step
    {
        carryOn,
        ends,   // the parser runs out of text (and so stops)
        unknown // its path cannot be foretold here
    };

    enum class Tag
    {
        none,   // no element: the level above ends
        closed, // an element without content (or one the parser gave up on)
        opened, // an element whose content follows
        ends,
        unknown
    };

    struct Skip
    {
        bool passedInstruction = false;
        bool stoppedAtMaybeBlank = false;
    };

    std::string_view s;
    size_t i = 0;
    bool outOfData = false; // as the parser's own flag: once set, every level it is in ends

    char at (size_t k = 0) const noexcept { return i + k < s.size() ? s[i + k] : '\0'; }

    bool holdsAt (size_t pos, std::string_view word) const noexcept
    {
        return pos <= s.size() && s.substr (pos, word.size()) == word;
    }

    static bool isBlank (char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

    /** A character the C library may or may not count as white space, depending on the locale. */
    static bool mayBeBlank (char c) noexcept { return (unsigned char) c >= 0x80 || (c >= 0x1c && c <= 0x1f); }

    /** JUCE's characters of a name below U+0080; it asks the C library about the others. */
    static bool isNameChar (char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';
    }

    static int hexValue (char c) noexcept
    {
        if (c >= '0' && c <= '9')
            return c - '0';

        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            return (c | 0x20) - 'a' + 10;

        return -1;
    }

    /** One character forward or back, as the parser steps over UTF-8. */
    void advance() noexcept
    {
        const auto c = (unsigned char) at();
        i += c < 0xc0 ? 1 : (c < 0xe0 ? 2 : (c < 0xf0 ? 3 : 4));
        i = i < s.size() ? i : s.size();
    }

    void back() noexcept
    {
        while (i > 0 && (((unsigned char) s[--i]) & 0xc0) == 0x80)
        {
        }
    }

    /** The end of the name that starts at i, or npos when the parser's reading of it depends
        on the locale. */
    size_t endOfName() const noexcept
    {
        auto end = i;

        while (end < s.size() && isNameChar (s[end]))
            ++end;

        return end < s.size() && (unsigned char) s[end] >= 0x80 ? npos : end;
    }

    /** XmlDocument::skipNextWhiteSpace: blanks, comments and instructions. */
    Skip skipWhiteSpace() noexcept
    {
        Skip skip;

        for (;;)
        {
            while (isBlank (at()))
                ++i;

            if (at() == '\0')
            {
                outOfData = true;
                break;
            }

            const bool comment = at() == '<' && at (1) == '!' && at (2) == '-' && at (3) == '-';
            const bool instruction = at() == '<' && at (1) == '?';

            if (! comment && ! instruction)
            {
                skip.stoppedAtMaybeBlank = mayBeBlank (at());
                break;
            }

            i += comment ? 4 : 2;
            const auto end = s.find (comment ? "-->" : "?>", i);

            if (end == npos)
            {
                outOfData = true;
                break;
            }

            i = end + (comment ? 3 : 2);
            skip.passedInstruction = skip.passedInstruction || instruction;
        }

        return skip;
    }

    /** XmlDocument::readNextElement from its "<": the name, then the attributes up to the
        end of the tag, where the content (readChildElements) would start. */
    Tag readElement()
    {
        ++i;
        auto nameEnd = endOfName();

        if (nameEnd == i)
        {
            // A gap after the "<" is allowed.
            if (const auto skip = skipWhiteSpace(); skip.stoppedAtMaybeBlank)
                return Tag::unknown;

            nameEnd = endOfName();

            if (nameEnd == i)
                return outOfData ? Tag::ends : Tag::none;
        }

        if (nameEnd == npos)
            return Tag::unknown;

        i = nameEnd;

        for (;;)
        {
            if (const auto skip = skipWhiteSpace(); skip.stoppedAtMaybeBlank)
                return Tag::unknown;

            if (outOfData)
                return Tag::ends;

            if (at() == '/' && at (1) == '>')
            {
                i += 2;
                return Tag::closed;
            }

            if (at() == '>')
            {
                ++i;
                return Tag::opened;
            }

            if (! isNameChar (at()))
                return Tag::closed; // an error; the parser goes on after the element from here

            nameEnd = endOfName();

            if (nameEnd == npos)
                return Tag::unknown;

            i = nameEnd;

            if (const auto skip = skipWhiteSpace(); skip.stoppedAtMaybeBlank)
                return Tag::unknown;

            if (outOfData)
                return Tag::ends;

            const auto next = at();
            advance();

            if (next != '=')
                return Tag::closed;

            if (const auto skip = skipWhiteSpace(); skip.stoppedAtMaybeBlank)
                return Tag::unknown;

            if (outOfData)
                return Tag::ends;

            if (at() != '"' && at() != '\'')
                return Tag::closed;

            if (const auto step = readQuoted(); step != Step::carryOn)
                return step == Step::ends ? Tag::ends : Tag::unknown;
        }
    }

    /** XmlDocument::readQuotedString, from the opening quote. */
    Step readQuoted()
    {
        const auto quote = at();
        advance();

        for (;;)
        {
            const auto c = at();

            if (c == '\0')
                return Step::ends;

            advance();

            if (c == quote)
                return Step::carryOn;

            back();

            if (c == '&')
            {
                if (const auto step = readEntity (false); step != Step::carryOn)
                    return step;

                continue;
            }

            const char stops[] { quote, '&', '\0' };
            const auto end = s.find_first_of (std::string_view (stops, 2), i);

            if (end == npos)
                return Step::ends;

            i = end;

            if (s[end] == quote)
            {
                ++i;
                return Step::carryOn;
            }
        }
    }

    /** XmlDocument::readEntity, from its "&". inText: the parser reads an unknown entity whose
        name starts with "<" as elements, in a parse of its own. */
    Step readEntity (bool inText)
    {
        ++i;

        if (at() == '#')
        {
            ++i;

            if (at() == 'x' || at() == 'X')
            {
                ++i;

                for (int digits = 0; at() != ';'; ++i)
                    if (hexValue (at()) < 0 || ++digits > 8)
                        break;

                if (at() == '\0')
                    return Step::unknown; // the parser steps past the end of the text here

                advance();
            }
            else if (at() >= '0' && at() <= '9')
            {
                for (int digits = 0;; advance())
                {
                    if (at() == '\0')
                        return Step::carryOn;

                    if (at() == ';' || ++digits > 12)
                        break;
                }

                advance();
            }

            return Step::carryOn;
        }

        // A named entity or an unknown one (no DTD): either way the parser goes on after the ";".
        const auto end = s.find (';', i);

        if (end == npos)
            return Step::ends;

        const auto name = s.substr (i, end - i);
        i = end + 1;
        return inText && name.size() >= 2 && name[0] == '<' ? Step::unknown : Step::carryOn;
    }

    /** The parser's reading of text inside an element, from where its step started: up to the
        next "<" that does not open a comment. */
    Step readText()
    {
        for (;;)
        {
            if (at() == '<')
            {
                if (at (1) != '!' || at (2) != '-' || at (3) != '-')
                    return Step::carryOn;

                const auto end = s.find ("-->", i + 4);

                if (end == npos)
                    return Step::ends;

                i = end + 3;
            }
            else if (at() == '\0')
            {
                return Step::ends;
            }
            else if (at() == '&')
            {
                if (const auto step = readEntity (true); step != Step::carryOn)
                    return step;
            }
            else
            {
                const auto end = s.find_first_of ("<&", i);
                i = end == npos ? s.size() : end;
            }
        }
    }
};
} // namespace detail

/** True when JUCE's XML parser would never end on the text: an instruction followed by text
    inside an element (or a text whose reading this cannot foretell, see above). text: the
    UTF-8 of a juce::String (as JUCE encodes it), read up to its first zero byte. */
inline bool holdsInstructionBeforeText (std::string_view text)
{
    constexpr auto npos = std::string_view::npos;
    text = text.substr (0, text.find ('\0'));

    // "<?" and "<!DOCTYPE" found by their rarer second characters, at the speed of memchr.
    const auto findAfterLess = [text] (char second, size_t from)
    {
        for (auto at = text.find (second, from + 1); at != npos; at = text.find (second, at + 1))
            if (text[at - 1] == '<')
                return at - 1;

        return npos;
    };

    // The parser goes round only where it skips an instruction, and expands entities into
    // markup only from a DTD: a text with neither past a declaration at its top is read to its
    // end (every state, preset and settings file we write), and needs no walk.
    bool declaresDtd = false;

    for (auto at = findAfterLess ('!', 0); at != npos && ! declaresDtd; at = findAfterLess ('!', at + 1))
        declaresDtd = text.compare (at, 9, "<!DOCTYPE") == 0;

    if (! declaresDtd)
    {
        const auto first = findAfterLess ('?', 0);

        if (first == npos)
            return false;

        if (text.find_first_not_of (" \t\n\r", text.substr (0, 3) == "\xef\xbb\xbf" ? 3 : 0) == first)
        {
            const auto end = text.find ("?>", first + 2);

            if (end == npos || findAfterLess ('?', end + 1) == npos)
                return false;
        }
    }

    return detail::ParserWalk (text).loops();
}
} // namespace xmlinstructions
