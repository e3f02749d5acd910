#pragma once

#include <cstdint>
#include <vector>

namespace tolvverb
{

/** Geometry of the hall's loop: 58 four-byte words, offsets counted in steps of the internal rate
    (higher offsets are older). */
struct Mode
{
    int32_t allpassAIn[4];
    int32_t allpassAOut[4];
    float allpassACoefficient[4];
    int32_t allpassBIn[10];
    int32_t allpassBOut[10];
    float allpassBCoefficient[10];
    int32_t leftTaps[4];
    int32_t rightTaps[4];
    int32_t node1Read, node1Write, node2Read, node2Write;
    float defaultHighGain, defaultLowGain;
    int32_t numAllpassA;
    int32_t numAllpassB;
};

static_assert(sizeof(Mode) == 58 * 4, "Mode is a record of 58 four-byte words");

/** The hall's only geometry: one long loop with two input nodes, nested all-passes and eight taps. */
inline constexpr Mode kMode0{{3, 172, 7227, 7372},
                             {171, 460, 7371, 7612},
                             {-0.75f, -0.656f, -0.75f, -0.656f},
                             {1200, 1332, 3360, 3480, 3600, 8424, 8544, 10584, 10704, 10824},
                             {3117, 2688, 6096, 5164, 4632, 10231, 9974, 13452, 12511, 12026},
                             {-0.5f, -0.25f, -0.5f, -0.25f, -0.25f, -0.5f, -0.25f, -0.5f, -0.25f, -0.25f},
                             {642, 3144, 10368, 6480},
                             {7708, 10560, 3336, 13458},
                             13464,
                             0,
                             7200,
                             7224,
                             0.61632884f,
                             0.72422749f,
                             4,
                             10};

/** A first-order section of the output filter: y = b0 x + s; s = b1 x - a y. */
struct SectionCoefficients
{
    float a, b0, b1;
};

/** What of the hall follows the host rate: the loop's geometry in steps, the input delay, the band
    split and the output filter, and the loop's length and rate for the decay and the shelf. */
struct RateAdaptation
{
    Mode mode;
    int32_t holdOffsets[2];
    uint32_t inputDelaySteps;
    float loopLength, internalRate;
    float splitInput, splitFeedback;
    SectionCoefficients outputSections[3];
    uint32_t lineMask, inputMask; // the rings' sizes less one, powers of two for the stretched loop
};

/**
    A stereo concert-hall reverb: one recirculating delay line fed at two points, fourteen in-line
    all-passes (partly nested), a two-band decay and a damping shelf in the loop, and four output taps
    per side.

    It works on pairs of host samples: each step decimates one pair per side to half the host rate,
    advances the loop once and interpolates back to two samples. It was voiced at a 48 kHz host rate
    (24 kHz inside); at any other rate setSampleRate() stretches its delays and retunes its filters
    and decay to the loop's real rate, so that it rings as long and as bright at every rate.

    The memories are rings just long enough for the deepest position a step reaches: about 70 kB at
    48 kHz, allocated in the constructor, and resized by setSampleRate() for the stretched loop (up
    to about 1 MB at the highest rates); nothing else allocates.
*/
class ConcertHall
{
public:
    /** Creates a silent hall with kMode0, a 4 s decay and the default damping shelf. */
    ConcertHall();

    /** Adapts the hall to a host rate: every delay of the loop scaled to the same time (rounded to
        whole steps), the decay computed for the loop's real rate, and the band split, the damping
        shelf and the output filter tuned to the same frequencies. At 48 kHz, and until it is first
        called, the hall is exactly its design. Resizes the rings for the stretched loop, so it
        allocates: call it while preparing, never while processing. Keeps the decay and damping
        controls and silences the hall, since the line held the old geometry's signal. */
    void setSampleRate(double hostRate);

    /** Silences the hall at once: zeroes every memory, filter state and index. Decay, damping and
        geometry are kept. */
    void clear() noexcept;

    /** The most steps a sample spends in the hall's memories, adapted to a host rate, before every
        output tap has read it: after that many steps of silence in and out, nothing of it is left
        unheard. */
    static int memorySteps(double hostRate) noexcept;

    /** Sets the decay from a normalised control, clamped to 0..1: 0 gives 0.2 s, 1 gives 70 s, along
        RT = 0.2 + 69.8 * control^(1 / 0.2976526618). Takes effect from the next step. */
    void setDecay(float control) noexcept;

    /** Sets the damping shelf's high-frequency gain from a control clamped to 0..1: -24 dB at 0,
        flat (0 dB) at 1. */
    void setDampGain(float control) noexcept;

    /** Sets the damping shelf's corner from a control clamped to 0..1: 100 Hz at 0 up to 20 kHz at 1
        (the latter beyond the loop's Nyquist frequency at 48 kHz, where the hall was voiced). */
    void setDampFreq(float control) noexcept;

    /** Runs `frames` steps. Step k reads the host-rate pairs inLeft[2k], inLeft[2k + 1] and
        inRight[2k], inRight[2k + 1] and writes outLeft[2k], outLeft[2k + 1], outRight[2k],
        outRight[2k + 1]. Both sides are always processed; pass the same input twice for mono. */
    void processPairs(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                      int frames) noexcept;

    /** The decay time the loop gains are designed for, in seconds at a 48 kHz host rate. */
    float getDecaySeconds() const noexcept { return decaySeconds; }

    /** The per-node loop gain of the high band (a circuit of the loop passes two nodes). */
    float getHighBandGain() const noexcept { return loop.gHigh; }

    /** The per-node loop gain of the low band, which decays 1.5 times slower than the high band. */
    float getLowBandGain() const noexcept { return loop.gLow; }

private:
    // The two sides run side by side in lanes, so each stage is written once for both: the half-band
    // filters have four lanes (left path A, left path B, right path A, right path B), everything else
    // two (left, right).
    static constexpr int kSides = 2;
    static constexpr int kPathLanes = 4;
    static constexpr int kAllpassStages = 4;
    using SidePair = float[kSides];

    // The lanes of a vector register: each operation acts lane by lane with the scalar rounding, so
    // every lane computes exactly what scalar code computes. The sides take the first two of four
    // lanes: the compiler keeps a 16-byte vector in the vector registers, but moves an 8-byte one
    // through the integer registers, which lengthens every filter's chain.
    using PathLanes = float __attribute__((vector_size(kPathLanes * sizeof(float))));
    using SideLanes = PathLanes;

    /** Both polyphase IIR half-band filters of both sides: four chains of four first-order all-passes. */
    struct HalfBandPaths
    {
        PathLanes state[kAllpassStages] = {};
        void process(PathLanes& lanes) noexcept;
    };

    /** 2:1 decimation with the pre-emphasis folded into its polyphase split. */
    struct Decimator
    {
        SideLanes previousOdd = {};
        SideLanes delayedPathB = {};
        HalfBandPaths paths;
        SideLanes process(SideLanes even, SideLanes odd) noexcept;
    };

    /** Fixed output filter: a gentle low-pass, a DC blocker and the de-emphasis, in that order. */
    struct OutputFilter
    {
        SideLanes state[3] = {};
        void process(SideLanes& samples, const SectionCoefficients (&sections)[3]) noexcept;
    };

    /** Everything a step changes besides the memories. Node 1 is fed by the left input, node 2 by the
        right. */
    struct StepState
    {
        Decimator decimator;
        HalfBandPaths interpolator;
        OutputFilter outputFilter;
        SideLanes splitState = {};
        SideLanes shelfState = {};
        SidePair held = {}; // the hold stages' one-step delays
        uint32_t writeIndex = 0;
        uint32_t inIndex = 0;
    };

    /** The loop's decay and damping, set by the controls. */
    struct LoopCoefficients
    {
        float gHigh = kMode0.defaultHighGain;
        float gLow = kMode0.defaultLowGain;
        float shelfB0 = 1.0f, shelfB1 = 0.0f, shelfA = 0.0f;
    };

    void updateShelf() noexcept;
    void updateDecay() noexcept;
    static RateAdaptation adaptationFor(double hostRate) noexcept;

    /** The design's adaptation, known to the compiler, at 48 kHz; the member one elsewhere. */
    template <bool AtDesignRate>
    const RateAdaptation& currentAdaptation() const noexcept;

    static SideLanes runNodes(SideLanes fromLine, SideLanes input, SideLanes& splitState,
                              SideLanes& shelfState, const LoopCoefficients& loop,
                              const RateAdaptation& rate) noexcept;
    static void runAllpasses(float* line, uint32_t writeIndex, const RateAdaptation& rate) noexcept;
    static SideLanes readTaps(const float* line, uint32_t writeIndex, const RateAdaptation& rate) noexcept;
    static void advanceHoldStages(float* line, uint32_t writeIndex, SidePair& held,
                                  const RateAdaptation& rate) noexcept;
    template <bool AtDesignRate>
    void step(StepState& s, const LoopCoefficients& loopNow, SideLanes even, SideLanes odd,
              SideLanes& outEven, SideLanes& outOdd) noexcept;
    template <bool AtDesignRate>
    void runPairs(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                  int frames) noexcept;

    std::vector<float> line, inDelayLeft, inDelayRight;
    RateAdaptation adaptation;
    bool atDesignRate = true;
    StepState state;
    LoopCoefficients loop;
    float decaySeconds = 4.0f;
    float dampFreqHz = 6000.0f;
    float dampGain = 0.063095741f;
};

} // namespace tolvverb
