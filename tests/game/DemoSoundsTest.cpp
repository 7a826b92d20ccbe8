// The demo's generated sounds: every name the demo's data plays, each file readable as what
// its extension says, audible, and the same bytes at every build.

#include "apcenc/ApcEncoder.h"
#include "demogen/DemoSounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The largest distance from zero, or 0 for no samples. Widening to int comes first because 32768,
// the size of the lowest sample, does not fit in 16 bits.
int Peak(const std::vector<std::int16_t>& samples)
{
    int peak = 0;
    for (std::int16_t sample : samples)
        peak = std::max(peak, std::abs(int(sample)));
    return peak;
}

TEST(DemoSoundsTest, TheDemosSoundsAreWrittenUnderTheirEngineNames)
{
    const std::vector<DemoGen::DemoSound> sounds = DemoGen::DemoSounds();
    std::vector<std::string> names;
    for (const DemoGen::DemoSound& sound : sounds)
        names.push_back(sound.name);
    // The order is checked too, because the table below picks sounds by their index.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "wav\\clic_retour.wav", "wav\\Blabla.wav", "wav\\N_Page.wav", "wav\\PrendreItem.wav",
                         "wav\\Clic_Menu-Tel-Obj.wav", "wav\\I_Fusain.wav", "wav\\PH_Reussite.wav", "wav\\PH_Echec.wav",
                         "wav\\PH_EngrenageCalage.wav", "wav\\PH_EngrenageTourne_bc.wav", "OGG\\Guard01.ogg",
                         "OGG\\Guard02.ogg", "OGG\\Guard03.ogg", "OGG\\Guard04.ogg"}));
    const struct {
        std::size_t index;
        int minimumMs, maximumMs;
    } waves[] = {{0, 50, 70},   {1, 800, 1200},  {2, 140, 160}, {3, 125, 145}, {4, 70, 90},
                 {5, 380, 430}, {6, 1100, 1200}, {7, 500, 540}, {8, 130, 150}, {9, 480, 520}};
    for (const auto& w : waves) {
        PcmWave wave;
        ASSERT_TRUE(ReadPcmWave(sounds[w.index].bytes, wave)) << names[w.index];
        EXPECT_EQ(wave.rate, DemoGen::Rate);
        EXPECT_EQ(wave.channels, 1);
        // There is one channel, so the sample count divided by the rate is the length; multiplying
        // by 1000 first keeps the milliseconds in whole-number division.
        const auto ms = static_cast<int>(wave.samples.size() * 1000 / DemoGen::Rate);
        EXPECT_GE(ms, w.minimumMs) << names[w.index];
        EXPECT_LE(ms, w.maximumMs) << names[w.index];
        EXPECT_GT(Peak(wave.samples), 4000) << names[w.index];
    }
    // The sounds after the ten waves are the Ogg files, each of which starts with the four letters
    // OggS.
    for (std::size_t i = std::size(waves); i < sounds.size(); ++i) {
        ASSERT_GT(sounds[i].bytes.size(), 4u);
        EXPECT_EQ(std::string(sounds[i].bytes.begin(), sounds[i].bytes.begin() + 4), "OggS") << names[i];
    }
    // The build writes the same files each time.
    const std::vector<DemoGen::DemoSound> again = DemoGen::DemoSounds();
    // Stops the test on a different count, so the loop below cannot read past the end.
    ASSERT_EQ(again.size(), sounds.size());
    for (std::size_t i = 0; i < sounds.size(); ++i)
        EXPECT_EQ(again[i].bytes, sounds[i].bytes) << names[i];
}

TEST(DemoSoundsTest, AVoiceSpeaksItsSyllablesWithPausesBetween)
{
    const std::vector<std::int16_t> voice = DemoGen::VoiceSamples(110.0, {200, 300});
    // 50 ms of silence, the two syllables with 30 ms after each, then 80 ms.
    EXPECT_NEAR(double(voice.size()), DemoGen::Rate * 0.690, 3.0);
    const auto at = [&](int ms) { return std::size_t(DemoGen::Rate) * ms / 1000; };
    EXPECT_EQ(Peak({voice.begin(), voice.begin() + at(50)}), 0);
    EXPECT_GT(Peak({voice.begin() + at(50), voice.begin() + at(250)}), 8000);
    // Starts 1 ms after the syllable's end at 250 to leave room for rounding. The second one runs
    // from 280 to 580.
    EXPECT_EQ(Peak({voice.begin() + at(251), voice.begin() + at(280)}), 0);
    EXPECT_GT(Peak({voice.begin() + at(280), voice.begin() + at(580)}), 8000);
}

} // namespace
