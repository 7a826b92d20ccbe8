// The files demogen writes, read back by the engine's own readers through a developer-mode
// file manager: the pier's panorama faces, its waves' ".apc" loop, the gull's WAV cry and a
// voice of Ogg Vorbis.

#include "apcenc/ApcEncoder.h"
#include "demogen/DemoHall.h"
#include "demogen/DemoPier.h"
#include "demogen/DemoSounds.h"

#include "display/image/ImageBuffer.h"
#include "display/image/Jp6Loader.h"
#include "sound/Adpcm.h"
#include "sound/ApcSource.h"
#include "sound/OggSource.h"
#include "support/CoreLinkDouble.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

using DemoGen::Rgb;

class DemoGenFiles : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Adpcm_Init(AdpcmLibraryVersion), AdpcmOk);
        for (const auto& list : {DemoGen::DemoSounds(), DemoGen::PierFiles()})
            for (const DemoGen::DemoSound& file : list) {
                std::string path = file.name;
                std::replace(path.begin(), path.end(), '\\', '/');
                data.Write("Datas/CMN/CMN/" + path, std::string(file.bytes.begin(), file.bytes.end()));
                files[file.name] = file.bytes;
            }
        core.developerMode = true;
        core.files.SetDataPath((data.Path() + "/Datas").c_str());
        core.files.LoadManifest(nullptr);
    }

    static int Peak(const std::vector<std::int16_t>& samples)
    {
        int peak = 0;
        for (std::int16_t sample : samples)
            peak = std::max(peak, std::abs(int(sample)));
        return peak;
    }

    TempFolder data;
    CoreLinkDouble core;
    std::map<std::string, std::vector<std::uint8_t>> files;
};

// A face's pixel, stored blue, green, red.
bool Near(const CImageBuffer& face, int x, int y, const Rgb& colour)
{
    const auto* pixel = static_cast<const std::uint8_t*>(face.bits) + (std::size_t(y) * face.width + x) * 3;
    return std::abs(pixel[2] - colour.r) <= 3 && std::abs(pixel[1] - colour.g) <= 3 &&
           std::abs(pixel[0] - colour.b) <= 3;
}

TEST_F(DemoGenFiles, ThePiersPanoramaReadsAsSixFacesWithTheirColours)
{
    CJP6Loader loader;
    ASSERT_TRUE(loader.CheckVersion("v2.00.00"));
    ASSERT_TRUE(loader.Open("Warp\\Quay.jp6"));
    ASSERT_EQ(loader.GetWidth(), std::uint32_t(DemoGen::PierFaceSide));
    ASSERT_EQ(loader.GetHeight(), std::uint32_t(DemoGen::PierFaceSide));
    CImageBuffer face(loader.GetWidth(), loader.GetHeight(), PF_R8G8B8, 0, 1);
    // The reading order: "ft", "bk", "up", "dn", "lf", "rt".
    struct Probe {
        int x, y;
        Rgb colour;
        bool shown = true;
    };
    // The horizon on the middle row at both edges of a side face: the sky just above it.
    const auto horizon = [](int x) {
        return std::vector<Probe>{{x, DemoGen::PierHorizon, DemoGen::PierSea},
                                  {x, DemoGen::PierHorizon - 1, DemoGen::PierSea, false}};
    };
    const auto with = [](std::vector<Probe> probes, const std::vector<Probe>& more) {
        probes.insert(probes.end(), more.begin(), more.end());
        return probes;
    };
    const std::vector<Probe> probes[6] = {
        // The planks bare where the rope's sprite lies.
        with({{256, 256, DemoGen::PierSea}, {178, 320, DemoGen::PierPlanks}}, with(horizon(4), horizon(507))),
        {{256, 400, DemoGen::PierDoor}},
        {},
        {},
        with({{256, 300, DemoGen::PierSea}}, with(horizon(4), horizon(507))),
        with({{256, 260, DemoGen::PierHull}, {256, 300, DemoGen::PierSea}}, with(horizon(4), horizon(507))),
    };
    for (const std::vector<Probe>& faceProbes : probes) {
        face.flags |= Tarnwel::SurfaceLockWrite;
        face.VirtualLock(0);
        const bool read = loader.ReadFace(&face);
        face.flags &= Tarnwel::SurfaceUnlockMask;
        face.VirtualUnlock();
        ASSERT_TRUE(read);
        for (const Probe& probe : faceProbes)
            EXPECT_EQ(Near(face, probe.x, probe.y, probe.colour), probe.shown) << probe.x << "," << probe.y;
    }
    loader.Close();
}

TEST_F(DemoGenFiles, TheWavesLoopDecodesThroughTheApcSource)
{
    ApcWholeState state;
    DWORD size = 0, rate = 0, bits = 0, channels = 0;
    ASSERT_NE(ApcSourceInfoWhole("Snd\\Quay.apc", &size, &rate, &bits, &channels, &state), 0);
    EXPECT_EQ(rate, DemoGen::Rate);
    EXPECT_EQ(channels, 1u);
    EXPECT_EQ(size / 2, DemoGen::WavesSamples().size());
    std::vector<std::int16_t> samples(size / 2);
    ASSERT_NE(ApcSourceReadWhole(samples.data(), size, &state), 0);
    ApcSourceCloseWhole(&state);
    EXPECT_GT(Peak(samples), 3000);
    // The swell comes round: the loop's two ends are quiet alike.
    EXPECT_LT(std::abs(int(samples.front()) - int(samples.back())), 3000);
}

TEST_F(DemoGenFiles, TheVoicesDecodeThroughTheOggSource)
{
    OggSourceState state;
    DWORD size = 0, rate = 0, bits = 0, channels = 0;
    ASSERT_NE(OggSourceInfo("OGG\\Guard01.ogg", &size, &rate, &bits, &channels, &state), 0);
    EXPECT_EQ(rate, DemoGen::Rate);
    EXPECT_EQ(bits, 16u);
    std::vector<std::int16_t> samples(size / 2);
    ASSERT_NE(OggSourceRead(samples.data(), size, &state), 0);
    OggSourceClose(&state);
    EXPECT_GT(Peak(samples), 4000);
}

TEST_F(DemoGenFiles, TheGullsCryIsAWaveOfThreeCalls)
{
    PcmWave wave;
    ASSERT_TRUE(ReadPcmWave(files.at("Snd\\Gull.wav"), wave));
    EXPECT_EQ(wave.rate, DemoGen::Rate);
    EXPECT_EQ(wave.samples, DemoGen::GullSamples());
    EXPECT_GT(Peak(wave.samples), 6000);
    // Every build writes the same bytes.
    EXPECT_EQ(DemoGen::PierFiles()[0].bytes, files.at("Warp\\Quay.jp6"));
}

// What the hall's zones lie on: the landing's door to the stairs ahead and its back door to the
// pier behind, the stairs' door to the study ahead, each round its zone (the face's pixels 205
// to 307), among the walls.
TEST(DemoGenHall, TheDoorsAreDrawnWhereTheLevelsZonesLie)
{
    struct Probe {
        int scene;
        const char* face;
        std::uint32_t colour;
    };
    const Probe probes[] = {
        {0, "ft", DemoGen::HallStairsDoor},
        {0, "bk", DemoGen::HallHarbourDoor},
        {1, "ft", DemoGen::HallStudyDoor},
    };
    for (const Probe& probe : probes) {
        SCOPED_TRACE(std::string(probe.face) + std::to_string(probe.scene));
        const std::vector<std::uint32_t> face = DemoGen::HallFace(probe.scene, probe.face);
        ASSERT_EQ(face.size(), std::size_t(DemoGen::HallFaceSide) * DemoGen::HallFaceSide);
        const auto at = [&face](int x, int y) { return face[std::size_t(y) * DemoGen::HallFaceSide + x] & 0xFFFFFF; };
        for (const auto& [x, y] : {std::pair{208, 240}, {300, 300}, {240, 300}})
            EXPECT_EQ(at(x, y), probe.colour) << x << "," << y;
        EXPECT_EQ(at(100, 200), DemoGen::HallWall);
    }
}

} // namespace
