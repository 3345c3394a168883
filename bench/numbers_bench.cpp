/*
 * Times division, square root and text conversion of numero. Each benchmark builds 64 inputs
 * before its timed loop and cycles through them by index modulo the size. Results go to
 * DoNotOptimize, which keeps the compiler from dropping the work.
 */
#include "numero.h"
#include "stringa.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Values of 7 to 13 digits.
std::vector<numero> operands()
{
    std::vector<numero> values;
    numero v(1234567);
    for (int i = 0; i < 64; ++i) {
        values.push_back(v);
        v = v * numero(3) + numero(7919);
        // Brings v back before the next push, so no stored value passes the bound; adding i varies
        // the restart point.
        if (v > numero(99999, 99999999))
            v = numero(1234567 + i);
    }
    return values;
}

void DivideBySmallPrime(benchmark::State& state)
{
    const auto values = operands();
    const numero prime(46337);
    std::size_t i = 0;
    for (auto _ : state) {
        numero remainder;
        benchmark::DoNotOptimize(values[i++ % values.size()].divide(prime, remainder));
        benchmark::DoNotOptimize(remainder);
    }
}
BENCHMARK(DivideBySmallPrime);

void SquareRootNearTenToTheTwelve(benchmark::State& state)
{
    std::vector<numero> values;
    // The largest product, 63 * 7777777 = 489999951, still fits an int.
    for (int i = 0; i < 64; ++i)
        values.push_back(numero(10000, 0) + numero(i * 7777777));
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(values[i++ % values.size()].squareRoot());
}
BENCHMARK(SquareRootNearTenToTheTwelve);

void ToText(benchmark::State& state)
{
    const auto values = operands();
    std::size_t i = 0;
    for (auto _ : state) {
        stringa text = values[i++ % values.size()].toText();
        benchmark::DoNotOptimize(text.buf);
    }
}
BENCHMARK(ToText);

}  // namespace
