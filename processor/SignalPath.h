// Names for the numbers of the signal path: blocks, their switches, scope and monitor points,
// and the modes that steer the sources and the voices. Parameter values and atomics that the
// editor reads stay plain ints; these constants name them.
#pragma once

/** The five re-orderable generation blocks, by block number (the order codes hold these). */
namespace GenBlock
{
enum : int
{
    shiftRing = 0,
    echo,
    reverb,
    filter,
    resonator,
    count
};
}

/** The two re-orderable output blocks, by block number. */
namespace OutBlock
{
enum : int
{
    bounce = 0,
    asr,
    count
};
}

/** Indices of `bypass`, one switch per switchable block; a generation block's switch has the
    block's own number. */
namespace BlockSwitch
{
enum : int
{
    shiftRing = 0,
    echo,
    reverb,
    filter,
    resonator,
    limiter,
    bounce,
    asr,
    stutter,
    count
};

constexpr int forGenBlock (int block) noexcept { return block; }
} // namespace BlockSwitch

/** Indices of `scopes`: one level tap after each stage. */
namespace ScopePoint
{
enum : int
{
    source = 0,
    shiftRing,
    echo,
    reverb,
    filter,
    resonator,
    capture,
    voices,
    bounce,
    asr,
    stutter,
    output,
    count
};

constexpr int forGenBlock (int block) noexcept { return shiftRing + block; }
constexpr int forOutBlock (int block) noexcept { return block == OutBlock::bounce ? bounce : asr; }
} // namespace ScopePoint

/** Values of "monitorPoint": the tap the monitor listens to; generation block b is point b + 2. */
namespace MonitorPoint
{
enum : int
{
    Off = 0,
    Source,
    ShiftRing,
    Echo,
    Reverb,
    Filter,
    Resonator,
    Capture,
    count
};

/** The monitor point that listens at a scope point; Off for the taps it cannot listen to. */
constexpr int atScope (int scopePoint) noexcept
{
    return scopePoint >= ScopePoint::source && scopePoint <= ScopePoint::capture ? scopePoint + 1 : Off;
}
} // namespace MonitorPoint

/** The phases of the fade that hides a change of block order: out, swap, back in. */
namespace OrderFade
{
enum : int
{
    idle = 0,
    fadingOut,
    fadingIn
};
}

/** Values of "inputMode". */
namespace InputMode
{
enum : int
{
    noise = 0,
    click,
    wav,
    fm,
    harmonograph,
    attractor,
    superformula,
    spirograph,
    moire,
    flow
};

constexpr bool isMathFigure (int mode) noexcept { return mode >= harmonograph && mode <= flow; }
} // namespace InputMode

/** Values of "pitchMode". */
namespace PitchMode
{
enum : int
{
    free = 0,
    key,
    lock,
    play
};
}

/** How the source is gated by the keys: not at all (modes Free, Key, Lock), Play mode with the
    gate open, Play mode with "keyGate" on (the held keys open the gate). */
namespace GateMode
{
enum : int
{
    none = 0,
    playOpen,
    playGated
};
}

/** Values of "resonatorType". */
namespace ResonatorType
{
enum : int
{
    comb = 0,
    modal,
    string,
    pipe
};
}
