/*
 * Builds band-limited harmonic tables on the message thread and hands them to audio-thread voices
 * through two buffers. rebuild, under writerLock, waits until no reader holds the buffer it did
 * not write last, fills it, then stores its index in published. Reader takes the published index
 * through acquire, which raises that buffer's reader count, and lowers the count in its
 * destructor. A published value of -1 means not ready, and Reader then yields null.
 */
#include "engine/synth/HarmonicWavetableBank.h"

#include <algorithm>
#include <cmath>
#include <thread>

// The two Tables buffers hold 2 × (16384 + 64) floats, about 131 KB, so they live on the heap.
HarmonicWavetableBank::HarmonicWavetableBank()
    : buffers (std::make_unique<std::array<Tables, 2>>())
{
}

void HarmonicWavetableBank::rebuild (const float* amplitudes, int count)
{
    const std::lock_guard<std::mutex> guard (writerLock);
    // A count above 64 uses only the first 64 amplitudes; a count of 0 or less, or null
    // amplitudes, unpublishes.
    const auto n = std::clamp (count, 0, maxHarmonics);
    if (n == 0 || amplitudes == nullptr)
    {
        // Voices already holding a buffer keep their counts; only new acquires see -1.
        published.store (-1);
        return;
    }

    // lastWritten starts at 1, so the first rebuild writes buffer 0.
    const auto spare = lastWritten == 0 ? 1 : 0;
    // A voice that took the spare buffer before the last publication still renders from it.
    while (readers[(size_t) spare].load() != 0)
        std::this_thread::yield();

    fill ((*buffers)[(size_t) spare], amplitudes, n);
    lastWritten = spare;
    // The store comes after fill, so a voice that loads this index finds the buffer complete.
    published.store (spare);
}

void HarmonicWavetableBank::fill (Tables& tables, const float* input, int n)
{
    auto& amplitudes = tables.amplitudes;
    for (int k = 0; k < maxHarmonics; ++k)
        amplitudes[(size_t) k] = k < n ? std::max (input[k], 0.0f) : 0.0f;

    // The floor on peak keeps an all-zero set from dividing by zero; afterwards every amplitude
    // lies in [0, 1].
    float peak = 1.0e-9f;
    for (int k = 0; k < n; ++k)
        peak = std::max (peak, amplitudes[(size_t) k]);
    for (auto& a : amplitudes)
        a /= peak;

    constexpr double twoPi = 6.283185307179586;
    for (int t = 0; t < numTables; ++t)
    {
        auto* table = tables.samples.data() + t * tableSize;
        double largest = 1.0e-9;
        for (int i = 0; i < tableSize; ++i)
        {
            double sum = 0.0;
            // Table t sums harmonics 1 to harmonicLimits[t], so table 2 sums harmonics 1 to 8. A
            // full rebuild makes at most 198 × 2048 = 405,504 sin calls.
            for (int k = 1; k <= harmonicLimits[(size_t) t]; ++k)
                if (amplitudes[(size_t) (k - 1)] > 0.0f)
                    sum += amplitudes[(size_t) (k - 1)] * std::sin (twoPi * i / tableSize * k);
            table[i] = (float) sum;
            // Each table is scaled to its own peak, so every table spans ±1 whichever harmonics it
            // keeps.
            largest = std::max (largest, std::abs (sum));
        }
        for (int i = 0; i < tableSize; ++i)
            table[i] = (float) (table[i] / largest);
    }
}

int HarmonicWavetableBank::acquire() const noexcept
{
    // Re-checking after the count is raised closes the window in which a rebuild could start
    // writing into the buffer that was just taken; a second miss plays a sine for one block.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        const auto index = published.load();
        if (index < 0)
            return -1;
        readers[(size_t) index].fetch_add (1);
        if (published.load() == index)
            return index;
        // Dropping the count at once lets a rebuild that is waiting on this buffer go ahead.
        readers[(size_t) index].fetch_sub (1);
    }
    return -1;
}

void HarmonicWavetableBank::release (int index) const noexcept
{
    if (index >= 0)
        readers[(size_t) index].fetch_sub (1);
}

HarmonicWavetableBank::Reader::Reader (const HarmonicWavetableBank* bankToRead) noexcept
    : bank (bankToRead)
{
    // tables stays null when there is no bank, no published set, or acquire misses twice; release
    // ignores the -1 index.
    if (bank == nullptr)
        return;
    index = bank->acquire();
    if (index >= 0)
        tables = &(*bank->buffers)[(size_t) index];
}

HarmonicWavetableBank::Reader::~Reader()
{
    if (bank != nullptr)
        bank->release (index);
}

int HarmonicWavetableBank::Tables::tableIndexFor (float dt) noexcept
{
    // m is the highest harmonic below Nyquist. Index counts the tables past the first whose limit
    // fits under m: dt = 0.01 gives m = 50, so limits 4 to 48 count and index 6 is used. Below m =
    // 4, table 0 is used.
    const auto m = (int) (0.5f / std::max (dt, 1.0e-5f));
    int index = 0;
    for (int t = 1; t < numTables; ++t)
        if (harmonicLimits[(size_t) t] <= m)
            ++index;
    return index;
}

float HarmonicWavetableBank::Tables::lookup (float phase, float dt) const noexcept
{
    float out = 0.0f;
    lookup (&phase, &dt, 1, &out);
    return out;
}

void HarmonicWavetableBank::Tables::lookup (const float* phases, const float* dts, int count, float* out) const noexcept
{
    for (int k = 0; k < count; ++k)
    {
        const auto* t = table (tableIndexFor (dts[k]));
        const auto x = (float) tableSize * phases[k];
        const auto whole = (int) x;
        // The mask wraps both taps, so at the last sample j reads index 0 and the cycle closes.
        const auto i = whole & tableMask;
        const auto j = (whole + 1) & tableMask;
        out[k] = t[i] + (t[j] - t[i]) * (x - std::floor (x));
    }
}
