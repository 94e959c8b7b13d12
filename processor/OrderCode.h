#pragma once

/** Block order codes: 3 bits per slot (slot i at bits 3i..3i+2), each slot holding a
    block number; a valid code is a permutation of 0..numSlots-1 and nothing else. */
namespace OrderCode
{
inline constexpr int genIdentity = 0x4688; // 0,1,2,3,4
inline constexpr int outIdentity = 8;      // 0,1

constexpr bool isPermutation (int code, int numSlots) noexcept
{
    if (numSlots < 1 || numSlots > 8 || code < 0 || (code >> (3 * numSlots)) != 0)
        return false;

    int seen = 0;
    for (int i = 0; i < numSlots; ++i)
    {
        const int block = (code >> (3 * i)) & 7;
        if (block >= numSlots || (seen & (1 << block)) != 0)
            return false;
        seen |= 1 << block;
    }
    return true;
}

constexpr int identity (int numSlots) noexcept
{
    int code = 0;
    for (int i = 0; i < numSlots; ++i)
        code |= i << (3 * i);
    return code;
}

/** Decodes a code into slots; anything that is not a permutation decodes as the identity
    (so no slot can ever name a block that does not exist). Returns the code in force. */
inline int decode (int code, int* slots, int numSlots) noexcept
{
    if (! isPermutation (code, numSlots))
        code = identity (numSlots);
    for (int i = 0; i < numSlots; ++i)
        slots[i] = (code >> (3 * i)) & 7;
    return code;
}

/** Encodes slots (block numbers, slot 0 first) into a code; -1 when they are not a permutation
    of 0..numSlots-1, so that no invalid order is ever written. */
constexpr int encode (const int* slots, int numSlots) noexcept
{
    if (numSlots < 1 || numSlots > 8)
        return -1;

    int seen = 0;
    int code = 0;
    for (int i = 0; i < numSlots; ++i)
    {
        const int block = slots[i];
        if (block < 0 || block >= numSlots || (seen & (1 << block)) != 0)
            return -1;
        seen |= 1 << block;
        code |= block << (3 * i);
    }
    return code;
}

static_assert (identity (5) == genIdentity && identity (2) == outIdentity);
static_assert (isPermutation (0x2A3, 5) && ! isPermutation (0x4689, 5) && ! isPermutation (-1, 2));
} // namespace OrderCode
