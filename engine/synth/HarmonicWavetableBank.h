#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

// Band-limited single-cycle tables of the resynthesis harmonics, one per harmonic limit.
// The message thread rebuilds it while voices read it on the audio thread: each rebuild fills the
// buffer that no voice holds and then publishes it atomically, so a reader never sees a half-written
// table and keeps the previous one until the new one is complete.
class HarmonicWavetableBank
{
public:
    static constexpr int numTables = 8;
    static constexpr int tableSize = 2048;
    static constexpr int tableMask = tableSize - 1;
    static constexpr int maxHarmonics = 64;
    static constexpr std::array<int, numTables> harmonicLimits { 2, 4, 8, 16, 24, 32, 48, 64 };

    struct Tables
    {
        std::array<float, numTables * tableSize> samples {};
        std::array<float, maxHarmonics> amplitudes {};

        const float* table (int index) const noexcept { return samples.data() + index * tableSize; }
        // One sample at phase in [0, 1) with phase step dt, from the table whose harmonics fit below Nyquist.
        float lookup (float phase, float dt) const noexcept;
        // The same for count phases and phase steps, into out.
        void lookup (const float* phases, const float* dts, int count, float* out) const noexcept;
        static int tableIndexFor (float dt) noexcept;
    };

    // Holds the published tables for the lifetime of one render; null when the bank is not ready.
    class Reader
    {
    public:
        explicit Reader (const HarmonicWavetableBank* bank) noexcept;
        ~Reader();
        Reader (const Reader&) = delete;
        Reader& operator= (const Reader&) = delete;
        const Tables* get() const noexcept { return tables; }

    private:
        const HarmonicWavetableBank* bank;
        const Tables* tables = nullptr;
        int index = -1;
    };

    HarmonicWavetableBank();

    // Message thread. Negative amplitudes count as 0; the set is normalised to its largest amplitude.
    // An empty set leaves the bank not ready, and voices play a sine in place of it.
    void rebuild (const float* amplitudes, int count);

    bool isReady() const noexcept { return published.load() >= 0; }

private:
    int acquire() const noexcept;
    void release (int index) const noexcept;
    static void fill (Tables& tables, const float* amplitudes, int count);

    std::unique_ptr<std::array<Tables, 2>> buffers;
    mutable std::array<std::atomic<int>, 2> readers {};
    std::atomic<int> published { -1 };
    std::mutex writerLock;
    int lastWritten = 1;
};
