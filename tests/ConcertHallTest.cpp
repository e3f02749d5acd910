#include "ConcertHall.h"

#include "StageSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr double kHostRate = 48000.0;

/** Stereo host-rate signals in and out of the hall, processed in one call. */
struct HallRun
{
    // The four buffers must keep one length, because process takes the count from inLeft alone.
    // They start at zero, so a test writes only the samples it wants to sound.
    std::vector<float> inLeft, inRight, outLeft, outRight;

    explicit HallRun(int samples) : inLeft(samples), inRight(samples), outLeft(samples), outRight(samples) {}

    void process(tolvverb::ConcertHall& hall)
    {
        // The count is in pairs: 9600 samples become 4800. With an odd length the last sample
        // would be left out.
        hall.processPairs(inLeft.data(), inRight.data(), outLeft.data(), outRight.data(),
                          static_cast<int>(inLeft.size() / 2));
    }
};

/** The control the space section sends for a decay time, computed the way it does. */
float controlForSeconds(float seconds)
{
    // Inverse of the curve seconds = 0.2 + 69.8 * control^3.36. For 4 s it gives (3.8 /
    // 69.8)^0.29765, about 0.4205. A time below 0.2 s would raise a negative number to a
    // fractional power and give NaN.
    return std::pow((seconds - 0.2f) / 69.8f, 0.29765007f);
}

/** Seconds until the backward-integrated energy of an impulse response falls by 60 dB. */
double measuredDecaySeconds(const HallRun& run, double hostRate = kHostRate)
{
    const size_t n = run.outLeft.size();
    std::vector<double> remaining(n + 1, 0.0);
    for (size_t i = n; i-- > 0;)
        remaining[i] = remaining[i + 1] + double(run.outLeft[i]) * run.outLeft[i] +
                       double(run.outRight[i]) * run.outRight[i];

    size_t i = 0;
    while (i < n && remaining[i] > remaining[0] * 1.0e-6)
        ++i;
    return double(i) / hostRate;
}

double energy(const std::vector<float>& signal, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += double(signal[i]) * signal[i];
    return sum;
}

void fillWithNoise(std::vector<float>& signal, unsigned seed)
{
    signal = stage_test::uniformNoise(static_cast<int>(signal.size()), seed, 1.0f);
}
} // namespace

TEST(ConcertHallTest, StartsWithTheFourSecondDecay)
{
    tolvverb::ConcertHall hall;
    EXPECT_NEAR(hall.getDecaySeconds(), 4.0f, 1.0e-3f);
    // Exact here, because no decay has been set yet. After setDecay the gains are computed from
    // the control, so the checks below allow for rounding.
    EXPECT_EQ(hall.getHighBandGain(), tolvverb::kMode0.defaultHighGain);
    EXPECT_EQ(hall.getLowBandGain(), tolvverb::kMode0.defaultLowGain);

    // This is controlForSeconds(4), the control that belongs to the starting decay.
    hall.setDecay(0.42048031f);
    EXPECT_NEAR(hall.getHighBandGain(), tolvverb::kMode0.defaultHighGain, 1.0e-6f);
    EXPECT_NEAR(hall.getLowBandGain(), tolvverb::kMode0.defaultLowGain, 1.0e-6f);
}

TEST(ConcertHallTest, DecayControlMapsOntoDesignTimeAndLoopGains)
{
    struct Case
    {
        float control;
        float seconds;
    };
    // Controls outside 0..1 are held at the ends of the range, 0.2 s and 70 s; the rest go through
    // the inverse curve and must come back as the same time.
    const Case cases[] = {{0.0f, 0.2f},
                          {-0.5f, 0.2f},
                          {1.0f, 70.0f},
                          {3.0f, 70.0f},
                          {controlForSeconds(2.0f), 2.0f},
                          {controlForSeconds(4.0f), 4.0f},
                          {controlForSeconds(6.0f), 6.0f},
                          {controlForSeconds(8.0f), 8.0f},
                          {controlForSeconds(12.0f), 12.0f},
                          {controlForSeconds(16.0f), 16.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.control);
        tolvverb::ConcertHall hall;
        hall.setDecay(c.control);
        EXPECT_NEAR(hall.getDecaySeconds(), c.seconds, c.seconds * 1.0e-4f);

        // A circuit of the 13452-step loop passes two nodes; over the design time the high band falls
        // by 60 dB, the low band over 1.5 times as long.
        const double circuits = c.seconds * 24000.0 / 13452.0;
        // For 4 s there are 7.14 circuits, so the high gain is applied 14.27 times and must be
        // about 0.616, the low gain about 0.724. The tolerance is 2 % of the target 0.001.
        EXPECT_NEAR(std::pow(double(hall.getHighBandGain()), 2.0 * circuits), 0.001, 2.0e-5);
        EXPECT_NEAR(std::pow(double(hall.getLowBandGain()), 2.0 * 1.5 * circuits), 0.001, 2.0e-5);
    }
}

TEST(ConcertHallTest, MeasuredDecayGrowsWithTheSpaceModes)
{
    // The all-passes smear the energy, so the measured time exceeds the loop gains' design time.
    double previous = 0.0;
    for (float seconds : {2.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f})
    {
        SCOPED_TRACE(seconds);
        tolvverb::ConcertHall hall;
        hall.setDecay(controlForSeconds(seconds));
        // Records 2.2 times the design time plus 2 s, so 6.4 s for a 2 s decay. That must stay
        // above the 2 * seconds limit checked below, or a cut-off tail could pass for a short
        // decay.
        HallRun run(2 * static_cast<int>((2.2f * seconds + 2.0f) * 24000.0f));
        run.inLeft[0] = 1.0f;
        run.process(hall);

        const double measured = measuredDecaySeconds(run);
        EXPECT_GT(measured, seconds);
        EXPECT_LT(measured, 2.0 * seconds);
        EXPECT_GT(measured, previous);
        previous = measured;
    }
}

TEST(ConcertHallTest, ImpulseOnTheLeftReachesBothSides)
{
    tolvverb::ConcertHall hall;
    HallRun run(static_cast<int>(kHostRate));
    run.inLeft[0] = 1.0f;
    run.process(hall);

    const double left = energy(run.outLeft, 0, run.outLeft.size());
    const double right = energy(run.outRight, 0, run.outRight.size());
    // The absolute floors keep two nearly silent outputs from passing on their ratio alone.
    EXPECT_GT(left, 1.0e-3);
    EXPECT_GT(right, 1.0e-3);
    EXPECT_GT(right / left, 0.1);
}

TEST(ConcertHallTest, ClearSilencesTheHallAtOnce)
{
    tolvverb::ConcertHall hall;
    HallRun noise(9600);
    fillWithNoise(noise.inLeft, 1);
    fillWithNoise(noise.inRight, 2);
    noise.process(hall);

    hall.clear();
    // One second is longer than a circuit of the loop (13452 steps at 24 kHz, about 0.56 s), so
    // sound left in the loop has time to come round.
    HallRun silence(static_cast<int>(kHostRate));
    silence.process(hall);
    for (size_t i = 0; i < silence.outLeft.size(); ++i)
    {
        ASSERT_EQ(silence.outLeft[i], 0.0f) << "sample " << i;
        ASSERT_EQ(silence.outRight[i], 0.0f) << "sample " << i;
    }
}

TEST(ConcertHallTest, ClearKeepsDecayAndDamping)
{
    tolvverb::ConcertHall reference, cleared;
    for (auto* hall : {&reference, &cleared})
    {
        // Control 0.7 is a decay of about 21 s, far from the 4 s a new hall starts with.
        hall->setDecay(0.7f);
        hall->setDampGain(0.3f);
        hall->setDampFreq(0.2f);
    }
    HallRun noise(4800);
    fillWithNoise(noise.inLeft, 3);
    noise.process(cleared);
    // From here the two halls differ only in the noise and the clear that cleared went through, so
    // their impulse responses must match sample for sample.
    cleared.clear();

    HallRun a(9600), b(9600);
    a.inLeft[0] = b.inLeft[0] = 1.0f;
    a.process(reference);
    b.process(cleared);
    EXPECT_EQ(a.outLeft, b.outLeft);
    EXPECT_EQ(a.outRight, b.outRight);
}

TEST(ConcertHallTest, SplitCallsGiveTheSameOutputAsOneCall)
{
    constexpr int pairs = 30000; // long enough for the input delays and the loop to wrap around
    HallRun whole(2 * pairs), split(2 * pairs);
    fillWithNoise(whole.inLeft, 4);
    fillWithNoise(whole.inRight, 5);
    split.inLeft = whole.inLeft;
    split.inRight = whole.inRight;

    tolvverb::ConcertHall oneCall, manyCalls;
    whole.process(oneCall);
    // Each call takes two pairs, which are four samples, so the pointers advance by 2 * k.
    for (int k = 0; k < pairs; k += 2)
        manyCalls.processPairs(split.inLeft.data() + 2 * k, split.inRight.data() + 2 * k,
                               split.outLeft.data() + 2 * k, split.outRight.data() + 2 * k, 2);

    EXPECT_EQ(0,
              std::memcmp(whole.outLeft.data(), split.outLeft.data(), sizeof(float) * whole.outLeft.size()));
    EXPECT_EQ(
        0, std::memcmp(whole.outRight.data(), split.outRight.data(), sizeof(float) * whole.outRight.size()));
}

// The stretched loop reaches deeper into its rings the higher the rate: rings sized for the rate it
// was set to hold every position it reads, up to the highest rate it stretches for, so it rings as
// long there as at 48 kHz. (Rings too short for the stretched offsets would fold the loop onto
// itself and cut the tail short; run under valgrind, no read leaves its memory.)
TEST(ConcertHallTest, RingsAsLongAtEveryRateUpToTheHighestItStretchesFor)
{
    constexpr float kSeconds = 1.5f;
    auto decayAt = [](double rate)
    {
        tolvverb::ConcertHall hall;
        hall.setSampleRate(rate);
        hall.setDecay(controlForSeconds(kSeconds));
        HallRun run(2 * static_cast<int>((2.2 * kSeconds + 1.0) * rate / 2.0));
        run.inLeft[0] = 1.0f;
        run.inRight[0] = 1.0f;
        run.process(hall);
        return measuredDecaySeconds(run, rate);
    };
    const double design = decayAt(kHostRate);
    for (const double rate : {96000.0, 192000.0, 384000.0, 768000.0})
    {
        SCOPED_TRACE(rate);
        EXPECT_NEAR(decayAt(rate) / design, 1.0, 0.05);
    }
}

// Adapted to another rate and back, the hall is exactly its design again: 48 kHz keeps every sample.
TEST(ConcertHallTest, At48kHzTheHallIsItsDesign)
{
    constexpr int pairs = 20000;
    HallRun design(2 * pairs), returned(2 * pairs), adapted(2 * pairs);
    fillWithNoise(design.inLeft, 6);
    fillWithNoise(design.inRight, 7);
    for (auto* run : {&returned, &adapted})
    {
        run->inLeft = design.inLeft;
        run->inRight = design.inRight;
    }

    tolvverb::ConcertHall asBuilt, backAgain, at96k;
    backAgain.setSampleRate(96000.0);
    backAgain.setSampleRate(kHostRate);
    at96k.setSampleRate(96000.0);
    for (auto* hall : {&asBuilt, &backAgain, &at96k})
    {
        hall->clear();
        hall->setDecay(controlForSeconds(8.0f));
        hall->setDampFreq(0.6f);
    }
    design.process(asBuilt);
    returned.process(backAgain);
    adapted.process(at96k);

    const auto bytes = sizeof(float) * design.outLeft.size();
    EXPECT_EQ(0, std::memcmp(design.outLeft.data(), returned.outLeft.data(), bytes));
    EXPECT_EQ(0, std::memcmp(design.outRight.data(), returned.outRight.data(), bytes));
    EXPECT_NE(0, std::memcmp(design.outLeft.data(), adapted.outLeft.data(), bytes));
    EXPECT_EQ(asBuilt.getHighBandGain(), backAgain.getHighBandGain());
    // A circuit of the stretched loop takes as long as the design's, so it needs the same gain.
    EXPECT_NEAR(at96k.getHighBandGain(), asBuilt.getHighBandGain(), 1.0e-6f);
}

TEST(ConcertHallTest, DampingDarkensTheTail)
{
    // Share of the tail's energy in its sample-to-sample differences: a measure of its brightness.
    auto brightness = [](float dampGain)
    {
        tolvverb::ConcertHall hall;
        hall.setDampGain(dampGain);
        hall.setDampFreq(0.5f);
        HallRun run(2 * static_cast<int>(kHostRate));
        run.inLeft[0] = 1.0f;
        run.process(hall);

        double total = 0.0, differences = 0.0;
        // Only the second half is measured, after the first second has passed through the damping.
        // Starting there also keeps i - 1 inside the buffer.
        for (size_t i = run.outLeft.size() / 2; i < run.outLeft.size(); ++i)
        {
            total += double(run.outLeft[i]) * run.outLeft[i];
            const double step = double(run.outLeft[i]) - run.outLeft[i - 1];
            differences += step * step;
        }
        // Dividing by the energy makes the measure independent of level: a constant signal gives
        // 0, one that flips its sign at each sample gives 4.
        return differences / total;
    };

    // A higher damp gain leaves the tail brighter, so 0 is the dark end of this control.
    EXPECT_GT(brightness(1.0f), 2.0 * brightness(0.0f));
}

TEST(ConcertHallTest, LongestDecayStaysBounded)
{
    tolvverb::ConcertHall hall;
    hall.setDecay(1.0f);
    hall.setDampGain(1.0f);
    hall.setDampFreq(1.0f);

    HallRun run(10 * static_cast<int>(kHostRate));
    fillWithNoise(run.inLeft, 6);
    fillWithNoise(run.inRight, 7);
    // The noise lasts only 0.1 s; everything after it is the hall ringing by itself.
    std::fill(run.inLeft.begin() + 4800, run.inLeft.end(), 0.0f);
    std::fill(run.inRight.begin() + 4800, run.inRight.end(), 0.0f);
    run.process(hall);

    float peak = 0.0f;
    for (size_t i = 0; i < run.outLeft.size(); ++i)
    {
        // Checked before the maximum is taken, because std::max would pass over a NaN and leave
        // the peak looking normal.
        ASSERT_TRUE(std::isfinite(run.outLeft[i]) && std::isfinite(run.outRight[i])) << "sample " << i;
        peak = std::max({peak, std::fabs(run.outLeft[i]), std::fabs(run.outRight[i])});
    }
    EXPECT_LT(peak, 10.0f);

    // Still ringing after ten seconds, as a 70 s decay should.
    const size_t lastSecond = run.outLeft.size() - static_cast<size_t>(kHostRate);
    // By the last second a 70 s decay has lost only about 8 dB.
    EXPECT_GT(energy(run.outLeft, lastSecond, run.outLeft.size()), 1.0e-3);
}
