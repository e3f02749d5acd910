// ondrel-math-probe: the C library's results for the functions the engine calls, over the ranges it
// calls them with, one line per function: the results' bits in hexadecimal. The same program built
// for two systems tells, by comparing the outputs, which functions round differently there.
//
// usage: ondrel-math-probe > RESULTS.txt

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
constexpr int kArguments = 4096;

template <typename Real>
std::uint64_t bitsOf(Real value)
{
    if constexpr (sizeof(Real) == sizeof(float))
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
    else
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }
}

/** One function over the arguments the engine gives it. */
template <typename Real>
struct Probe
{
    const char* name;
    Real low, high;
    Real (*function)(Real);
};

template <typename Real>
const Probe<Real> kProbes[] = {
    {"sin", -7, 7, [](Real x) { return std::sin(x); }},
    {"cos", -7, 7, [](Real x) { return std::cos(x); }},
    {"tan", -1.55, 1.55, [](Real x) { return std::tan(x); }},
    {"tanh", -6, 6, [](Real x) { return std::tanh(x); }},
    {"exp", -30, 10, [](Real x) { return std::exp(x); }},
    {"exp2", -20, 10, [](Real x) { return std::exp2(x); }},
    {"log", 1e-6, 1e4, [](Real x) { return std::log(x); }},
    {"log10", 1e-6, 1e4, [](Real x) { return std::log10(x); }},
    {"pow10", -3, 3, [](Real x) { return std::pow(Real(10), x); }},
    {"pow400", 0, 1, [](Real x) { return std::pow(Real(400), x); }},
    {"powFraction", 0, 1, [](Real x) { return std::pow(x, Real(0.29765007)); }},
    {"sqrt", 0, 100, [](Real x) { return std::sqrt(x); }},
};

/** Prints each function at kArguments points spread evenly over its range, the float ones named with
    an "f" at the end as in C. */
template <typename Real>
void probeAll(const char* suffix)
{
    for (const auto& probe : kProbes<Real>)
    {
        std::printf("%s%s", probe.name, suffix);
        for (int i = 0; i < kArguments; ++i)
        {
            // volatile: the compiler must not compute any of these itself at build time.
            volatile Real x = probe.low + (probe.high - probe.low) * static_cast<Real>(i) /
                                              static_cast<Real>(kArguments - 1);
            std::printf(" %llx", static_cast<unsigned long long>(bitsOf(probe.function(x))));
        }
        std::printf("\n");
    }
}
} // namespace

int main()
{
    probeAll<float>("f");
    probeAll<double>("");
    return 0;
}
