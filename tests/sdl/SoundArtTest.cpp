/*
 * Checks the card sounds as files, without playing them: each WAV is read whole, its format and
 * samples go into one struct, and the test judges rate, channels, length, loudness and the two
 * ends. The reader takes 16-bit samples only and needs the format chunk ahead of the data.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Wav {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
};

// Reads a PCM WAV file: the "fmt " and "data" chunks of a RIFF/WAVE container.
bool ReadWav(const std::string& path, Wav& wav) {
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                          static_cast<std::uint32_t>(b[at + 3]) << 24);
    };
    auto u16 = [&](std::size_t at) { return static_cast<int>(b[at] | b[at + 1] << 8); };
    // A file that could not be opened reads as no bytes and is turned down here too.
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 ||
        std::memcmp(b.data() + 8, "WAVE", 4) != 0) {
        return false;
    }
    std::size_t at = 12;
    bool fmt = false;
    while (at + 8 <= b.size()) {
        std::uint32_t size = u32(at + 4);
        if (at + 8 + size > b.size()) {
            return false;
        }
        // Offsets count from the chunk's start, 8 bytes before its body: channels at body byte 2,
        // rate at 4, bits at 14.
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
            wav.channels = u16(at + 10);
            wav.rate = static_cast<int>(u32(at + 12));
            wav.bits = u16(at + 22);
            fmt = true;
        } else if (std::memcmp(b.data() + at, "data", 4) == 0 && fmt && wav.bits == 16) {
            wav.samples.resize(size / 2);
            std::memcpy(wav.samples.data(), b.data() + at + 8, wav.samples.size() * 2);
            return true;
        }
        // Chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return false;
}

TEST(SoundArtTest, CardSoundsAreShortCleanAndNotClipping) {
    struct Expect {
        const char* name;
        double minSeconds;
        double maxSeconds;
    };
    for (const Expect& e :
         {Expect{"flip", 0.05, 0.3}, Expect{"shuffle", 0.5, 1.6}, Expect{"click", 0.02, 0.2}}) {
        Wav wav;
        ASSERT_TRUE(
            ReadWav(std::string(TOLVENA_SOURCE_DIR) + "/assets/Sounds/" + e.name + ".wav", wav))
            << e.name;
        EXPECT_EQ(wav.rate, 44100) << e.name;
        EXPECT_EQ(wav.channels, 1) << e.name;
        // One channel, so samples count time directly: 22050 of them at 44100 are 0.5 s.
        double seconds = static_cast<double>(wav.samples.size()) / wav.rate;
        EXPECT_GE(seconds, e.minSeconds) << e.name;
        EXPECT_LE(seconds, e.maxSeconds) << e.name;
        int peak = 0;
        for (std::int16_t s : wav.samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
        }
        // The peak must lie between 6553 and 29490, a fifth and nine tenths of full scale.
        EXPECT_LT(peak, 32767 * 9 / 10) << e.name << " clips";
        EXPECT_GT(peak, 32767 / 5) << e.name << " is nearly silent";
        // Starts and ends at rest, so it does not click.
        EXPECT_LT(std::abs(wav.samples.front()), 200) << e.name;
        EXPECT_LT(std::abs(wav.samples.back()), 200) << e.name;
    }
}

}  // namespace
