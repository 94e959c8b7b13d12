// JUCE's reading of text and XML, which every settings file, preset, state and audio file's
// metadata goes through: it stays inside the text, whatever bytes end it, and it ends.
#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace
{
/** The shape of a parsed document: each element as its tag, its attributes in brackets and its
    children in parentheses; text in quotes; "null" when the parser gave up. */
std::string outline (const juce::XmlElement* e)
{
    if (e == nullptr)
        return "null";

    if (e->isTextElement())
        return "\"" + e->getText().toStdString() + "\"";

    auto s = e->getTagName().toStdString();

    if (e->getNumAttributes() > 0)
    {
        s += "[";
        for (int i = 0; i < e->getNumAttributes(); ++i)
            s += (i > 0 ? "," : "") + e->getAttributeName (i).toStdString() + "="
                 + e->getAttributeValue (i).toStdString();
        s += "]";
    }

    if (e->getNumChildElements() > 0)
    {
        s += "(";
        for (int i = 0; i < e->getNumChildElements(); ++i)
            s += (i > 0 ? "," : "") + outline (e->getChildElement (i));
        s += ")";
    }

    return s;
}

std::string outline (const std::unique_ptr<juce::XmlElement>& e) { return outline (e.get()); }

/** Text held by a String of exactly its bytes (they need not be UTF-8), as the parser gets a
    document from a String or from memory. */
juce::String heapText (const std::string& bytes)
{
    return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
}
} // namespace

TEST (XmlText, ACharacterCutShortEndsWhereItsBytesEnd)
{
    // Stepping over a character passes the continuation bytes that are there, as reading it
    // does: never the end of the text, never the byte after a lead that has none.
    struct Case
    {
        const char* what;
        std::string bytes;
        size_t length; // the bytes of the first character
    };

    const Case cases[] = {
        { "a letter of two bytes", "\xc3\xa9x", 2 },
        { "a letter of three bytes", "\xe2\x82\xac", 3 },
        { "a letter of four bytes", "\xf0\x9f\x8e\xb9", 4 },
        { "a lead of two bytes, then the end", "\xc3", 1 },
        { "a lead of three bytes, then the end", "\xe6", 1 },
        { "a lead of four bytes and two continuations, then the end", "\xf0\x9f\x8e", 3 },
        { "Latin-1 e acute before a blank", "\xe9 -->", 1 },
        { "a lead of three bytes and one continuation before text", "\xe6\x80<", 2 },
        { "a lone continuation byte", "\x80\x80", 1 },
        { "FF and more continuations than it announces", "\xff\x80\x80\x80\x80", 4 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto* start = c.bytes.c_str();

        juce::CharPointer_UTF8 stepped (start), read (start);
        ++stepped;
        read.getAndAdvance();
        EXPECT_EQ (stepped.getAddress() - start, (ptrdiff_t) c.length);
        EXPECT_EQ (stepped.getAddress(), read.getAddress());

        // Stepped over as many characters as reading finds, the walk ends at the text's end.
        int characters = 0;
        for (juce::CharPointer_UTF8 r (start); *r.getAddress() != 0; r.getAndAdvance())
            ++characters;
        juce::CharPointer_UTF8 whole (start);
        whole += characters;
        EXPECT_EQ (whole.getAddress(), start + c.bytes.size());
    }

    // A comment holding such a letter: the parser counts its way to the comment's end and then
    // steps there, and the markup after it is read.
    const auto afterComment = juce::parseXML (heapText ("<R><!-- caf\xe9 --><P v=\"1\"/></R>"));
    EXPECT_EQ (outline (afterComment), "R(P[v=1])");
}

TEST (XmlText, NothingAfterTheEndOfTheTextIsRead)
{
    // Each text ends inside a character or a reference. A file holding a zero byte ends its
    // text there, and the tail after the zero would complete the document for a parser that
    // read past the end: it must make no difference. The same text in a String of its exact
    // size is checked by AddressSanitizer.
    struct Case
    {
        const char* what;
        std::string text, tail;
    };

    const Case cases[] = {
        { "element text ending in a lead byte", "<R>x\xe6", " </R>" },
        { "an attribute value ending in a lead byte", "<R a=\"\xe6", " \"/>" },
        { "a single-quoted value ending in a lead byte", "<R a='x\xe6", " '/>" },
        { "a CDATA section ending in a lead byte", "<R><![CDATA[x\xe6", " ]]></R>" },
        { "the header ending in a lead byte", "<?xml version=\"1.0\"\xe6", " ?><R/>" },
        { "a hexadecimal reference in text", "<R>&#x41", ";</R>" },
        { "a hexadecimal reference in a value", "<R a=\"&#x41", ";\"/>" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (outline (juce::parseXML (heapText (c.text))), "null");

        // The tail does complete the document where it is part of the text.
        const auto whole = c.text + c.tail;
        EXPECT_NE (outline (juce::parseXML (heapText (whole))), "null") << whole;

        juce::TemporaryFile file (".xml");
        const auto bytes = c.text + '\0' + c.tail;
        ASSERT_TRUE (file.getFile().replaceWithData (bytes.data(), bytes.size()));
        EXPECT_EQ (outline (juce::parseXML (file.getFile())), "null");
    }
}

TEST (XmlText, AnInstructionInsideAnElementIsPassedWhateverFollows)
{
    // The parser's skip of white space passes instructions; text after one is read from where
    // that skip began. Every document ends; those without text after an instruction inside an
    // element read as they always did.
    struct Case
    {
        const char* what;
        const char* content;  // inside the root <R>; with '|', what follows the root
        const char* expected; // the outline; nullptr where it depends on the C library's locale
    };

    const Case cases[] = {
        { "none", "<P v=\"1\"/>", "R(P[v=1])" },
        { "a comment holding one", "<!-- old: <?xml version=\"1.0\"?> --><P v=\"1\"/>", "R(P[v=1])" },
        { "a CDATA section holding one and text", "<![CDATA[<?x?>text]]>", "R(\"<?x?>text\")" },
        { "attribute values holding one", "<N a=\"<?x?>text\" b='<?y?>'/>", "R(N[a=<?x?>text,b=<?y?>])" },
        { "one escaped in an attribute", "<N a=\"&lt;?x?&gt;text\"/>", "R(N[a=<?x?>text])" },
        { "one followed by an element", "<?x?><P v=\"1\"/>", "R(P[v=1])" },
        { "one followed by the closing tag", "<P v=\"1\"/><?x?>", "R(P[v=1])" },
        { "several with blanks and comments, then an element", "<?x?> <!-- c --> <?y?>\n<P v=\"2\"/>", "R(P[v=2])" },
        { "text, one and an element", "text <?x?> <P v=\"1\"/>", "R(\"text \",P[v=1])" },
        { "one after the root", "<P v=\"1\"/>|<?e saved-by=\"hand\"?>text", "R(P[v=1])" },
        // These never ended before.
        { "then text", "<?x?>text", "R(\"text\")" },
        { "then blanks and text", "<P v=\"1\"/>  <?x?>\n text", "R(P[v=1],\"\n text\")" },
        { "then a comment and text", "<?x?><!-- c -->text", "R(\"text\")" },
        { "two, then text", "<?x?><?y?>text", "R(\"text\")" },
        { "after text, then text", "text<?x?>more", "R(\"text\",\"more\")" },
        { "then an entity", "<?x?>&amp;", "R(\"&\")" },
        { "deep inside", "<A><B><?x?>t</B></A>", "R(A(B(\"t\")))" },
        // Markup the parser gives up on leaves the rest to the element around it, as text.
        { "in a quote where no attribute value starts", "<N \"<?x?>text\"/>", "null" },
        { "after an attribute without quotes", "<N a=b><?x?>text</N>", "R(N,\"b>\",\"text\")" },
        { "in an entity the parser reads as elements", "&<A><?x?>t</A>;", "R(A(\"t\"))" },
        { "then a no-break space and an element", "<?x?>\xc2\xa0<P v=\"3\"/>", nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const std::string content (c.content);
        const auto split = content.find ('|');
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <R>" + content.substr (0, split) + "</R>"
                          + (split == std::string::npos ? std::string() : content.substr (split + 1));
        const auto read = outline (juce::parseXML (heapText (text)));

        if (c.expected != nullptr)
        {
            EXPECT_EQ (read, c.expected);
        }
    }

    // An instruction left open inside text ends the document as unfinished.
    EXPECT_EQ (outline (juce::parseXML (heapText ("<R>text<?x"))), "null");
}
