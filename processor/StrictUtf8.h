#pragma once

#include <cstddef>
#include <cstring>

/** Well-formed UTF-8 as RFC 3629 defines it, checked byte by byte. JUCE's own check passes
    bytes its decoder then reads wrongly (a lead byte followed by no continuation bytes, an
    overlong form, a surrogate), and a juce::String made from such bytes can step over a "/"
    or be sized too small for them; every text or name read from outside is checked here
    before it becomes a juce::String. */
namespace StrictUtf8
{
/** True when the numBytes bytes at text are well-formed UTF-8: no lone or missing
    continuation bytes, no overlong forms (C0, C1, E0 80..9F, F0 80..8F), no surrogates
    (ED A0..BF), nothing above U+10FFFF (F4 90.., F5..FF). A zero byte counts as U+0000. */
inline bool isValid (const char* text, std::size_t numBytes) noexcept
{
    const auto* s = reinterpret_cast<const unsigned char*> (text);
    std::size_t i = 0;

    const auto continuation = [&] (std::size_t at, unsigned char low, unsigned char high)
    { return at < numBytes && s[at] >= low && s[at] <= high; };

    while (i < numBytes)
    {
        const auto lead = s[i];

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The second byte's range depends on the lead; the bytes after it are plain
        // continuation bytes (80..BF).
        unsigned char low = 0x80, high = 0xbf;
        std::size_t length = 0;

        if (lead >= 0xc2 && lead <= 0xdf)
            length = 2;
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            length = 3;
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            length = 4;
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        }
        else
            return false; // a continuation byte without a lead, C0, C1 or F5..FF

        if (! continuation (i + 1, low, high))
            return false;

        for (std::size_t k = 2; k < length; ++k)
            if (! continuation (i + k, 0x80, 0xbf))
                return false;

        i += length;
    }

    return true;
}

/** The same for a text that ends at its first zero byte. */
inline bool isValid (const char* nullTerminated) noexcept
{
    return nullTerminated != nullptr && isValid (nullTerminated, std::strlen (nullTerminated));
}
} // namespace StrictUtf8
