// The sprite library's drawing of one 256 x 256 image with a soft edge: opaque and at a
// transparency level into 32-bit memory, and the texture copy of a 128 x 128 tile.

#include "platform/spr/Spr.h"
#include "sprconv/SpriteWriter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int Side = 256;

// A disc of opaque colours on a transparent square, with a ring of half-opaque pixels.
std::vector<std::uint8_t> Disc()
{
    SprConv::Picture picture{Side, Side, {}};
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const int dx = x - Side / 2, dy = y - Side / 2, d = dx * dx + dy * dy;
            const std::uint32_t rgb = std::uint32_t(x) << 16 | std::uint32_t(y) << 8 | 0x40;
            picture.pixels.push_back(d < 110 * 110 ? 0xFF000000 | rgb : d < 120 * 120 ? 0x80000000 | rgb : 0);
        }
    }
    return SprConv::BuildSprite({{picture, 0, 0}});
}

const std::vector<std::uint8_t>& File()
{
    static const std::vector<std::uint8_t> file = Disc();
    return file;
}

// The file served from memory; count 0 reads the rest.
std::size_t g_at = 0;
DWORD Open(const char*, void*)
{
    g_at = 0;
    return 1;
}
LONG Read(DWORD, void* buffer, LONG count, void*)
{
    const std::size_t left = File().size() - g_at;
    const std::size_t n = count == 0 ? left : std::min<std::size_t>(std::size_t(count), left);
    std::memcpy(buffer, File().data() + g_at, n);
    g_at += n;
    return LONG(n);
}
void Close(DWORD, void*) {}

// The file loaded for a 32-bit display, prepared for 32-bit textures.
std::vector<std::uint8_t> Loaded()
{
    const BYTE params[8] = {2, 16, 0, 8, 0, 0, 0, 0};
    Spr_Release();
    Spr_Init(SPR_INIT_CODE, params, 0);
    Spr_FileFonction(Open, Read, Close, nullptr);
    std::vector<std::uint8_t> buffer(File().size());
    Spr_Load("disc.spr", buffer.data(), DWORD(buffer.size()));
    Spr_TexturePal32(buffer.data());
    return buffer;
}

void Draw(benchmark::State& state, LONG level)
{
    const std::vector<std::uint8_t> sprite = Loaded();
    std::vector<std::uint32_t> pixels(Side * Side, 0xFF202020);
    const SprTarget target{pixels.data(), Side, 0, Side, 0, Side};
    for (auto _ : state) {
        if (level == 31)
            Spr_Aff(sprite.data(), &target, 0, 0, 0);
        else
            Spr_AffTrs(sprite.data(), &target, 0, 0, 0, level);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Side * Side);
}

void TextureTile(benchmark::State& state)
{
    const std::vector<std::uint8_t> sprite = Loaded();
    std::vector<std::uint32_t> texels(128 * 128);
    // The tile of the image's top-left quarter, as the hardware path cuts it.
    const SprTarget target{texels.data(), 128, 0, 128, 0, 128};
    for (auto _ : state) {
        Spr_AffTexture(sprite.data(), &target, 0, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 128 * 128);
}

} // namespace

BENCHMARK_CAPTURE(Draw, Opaque, 31);
BENCHMARK_CAPTURE(Draw, Level15, 15);
BENCHMARK(TextureTile);
