// The sprite library's drawing of one 256 x 256 image with a soft edge: opaque and at a
// transparency level into 32-bit memory, and the texture copy of a 128 x 128 tile. Over a
// core on a 1024 x 768 screen in software rendering: the frame of 100 animated sprite
// widgets beside the bare draws of their images, and the update of 50 sprite-and-text
// buttons under a moving mouse.

#include "core/CoreFolder.h"

#include "display/sprite/Spr.h"
#include "platform/spr/Spr.h"
#include "sprconv/SpriteWriter.h"
#include "display/input/Input.h"
#include "ui/widgets/ButtonItem2.h"
#include "ui/widgets/SprItem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// One core for the whole program, on a 32-bit 1024 x 768 screen in software rendering, with
// a sprite file of four 64 x 64 images (a disc on a transparent square, a colour each).
class WidgetScreen {
public:
    static constexpr const char* File = "spr\\Disc.spr";
    static constexpr int Widgets = 100;
    static constexpr std::int32_t Period = 100;
    static constexpr std::int32_t FrameTime = 16;

    WidgetScreen()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        m_folder.MakeCore();
        m_folder.Set("bUse32BitsScreen", "1");
        m_folder.Set("bScreenResolution", "2");
        std::vector<SprConv::SpriteFrame> images;
        for (const std::uint32_t rgb : {0xC04020u, 0x40C020u, 0x2040C0u, 0xC0C040u})
            images.push_back({DiscPicture(rgb), 0, 0});
        const std::vector<std::uint8_t> file = SprConv::BuildSprite(images);
        m_folder.root.Write("Datas/CMN/CMN/spr/Disc.spr", std::string(file.begin(), file.end()));
        // The buttons' sprite: four looks of 64 x 32 pixels, centred on the position.
        std::vector<SprConv::SpriteFrame> looks;
        for (const std::uint32_t rgb : {0x404040u, 0x606060u, 0x808080u, 0x202020u})
            looks.push_back({{64, 32, std::vector<std::uint32_t>(64 * 32, 0xFF000000 | rgb)}, -32, -16});
        const std::vector<std::uint8_t> button = SprConv::BuildSprite(looks);
        m_folder.root.Write("Datas/CMN/CMN/spr/Button.spr", std::string(button.begin(), button.end()));
        m_ready = m_folder.Create() && !m_folder.core->IsHardwareRendering();
    }
    bool Ready() const { return m_ready; }
    CCore& Core() { return *m_folder.core; }

    // The widgets' places: a 10 x 10 grid over the screen, each a little off the last.
    static float X(int i) { return float(i % 10) * 0.095f + float(i % 3) * 0.01f; }
    static float Y(int i) { return float(i / 10) * 0.09f + float(i % 4) * 0.01f; }

    static WidgetScreen& Get()
    {
        static WidgetScreen screen;
        return screen;
    }

private:
    static SprConv::Picture DiscPicture(std::uint32_t rgb)
    {
        SprConv::Picture picture{64, 64, {}};
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const int dx = x - 32, dy = y - 32;
                picture.pixels.push_back(dx * dx + dy * dy < 30 * 30 ? 0xFF000000 | rgb : 0);
            }
        return picture;
    }

    CoreFolder m_folder;
    bool m_ready = false;
};

// Every widget's UpdateTime and OnPaint, one frame of 16 ms an iteration.
void SprItemFrame(benchmark::State& state)
{
    WidgetScreen& screen = WidgetScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    std::vector<std::unique_ptr<CSprItem>> items;
    for (int i = 0; i < WidgetScreen::Widgets; ++i) {
        items.push_back(std::make_unique<CSprItem>());
        if (!items.back()->Create("Disc", WidgetScreen::File, WidgetScreen::Period, WidgetScreen::X(i),
                                  WidgetScreen::Y(i), 1024, 768, true, 0))
            state.SkipWithError("create failed");
        items.back()->SetCurFrame(i % 4);
    }
    std::int32_t now = 0;
    for (auto _ : state) {
        now += WidgetScreen::FrameTime;
        for (const auto& item : items) {
            item->UpdateTime(now);
            item->OnPaint();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * WidgetScreen::Widgets);
}

// The yardstick: CSpr::Draw of the same images at the same places, each from its own loaded
// file as each widget holds one, the animation's image of each frame chosen as the widgets
// choose it.
void SprDrawAlone(benchmark::State& state)
{
    WidgetScreen& screen = WidgetScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    std::vector<std::unique_ptr<CSpr>> sprites;
    for (int i = 0; i < WidgetScreen::Widgets; ++i) {
        sprites.push_back(std::make_unique<CSpr>());
        if (!sprites.back()->Load(WidgetScreen::File))
            state.SkipWithError("load failed");
    }
    CCore& core = screen.Core();
    std::array<LONG, WidgetScreen::Widgets> xs{};
    std::array<LONG, WidgetScreen::Widgets> ys{};
    for (int i = 0; i < WidgetScreen::Widgets; ++i) {
        xs[std::size_t(i)] = LONG(1024.0f * WidgetScreen::X(i) + 0.5f);
        ys[std::size_t(i)] = LONG(768.0f * WidgetScreen::Y(i) + 0.5f);
    }
    std::int32_t now = 0;
    for (auto _ : state) {
        now += WidgetScreen::FrameTime;
        const std::int32_t step = now / WidgetScreen::Period;
        for (std::size_t i = 0; i < sprites.size(); ++i)
            sprites[i]->Draw(core.GetScreenSurface(), xs[i], ys[i], DWORD((std::int32_t(i) + step) % 4), false, 0.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * WidgetScreen::Widgets);
}

// UpdateTime of 50 buttons, a sprite with "Bouton" below it each, in a 10 x 5 grid; the mouse
// moves over the first one, a pixel a frame back and forth.
void ButtonItem2Frame(benchmark::State& state)
{
    WidgetScreen& screen = WidgetScreen::Get();
    if (!screen.Ready()) {
        state.SkipWithError("no core");
        return;
    }
    constexpr int Buttons = 50;
    std::vector<std::unique_ptr<CButtonItem2>> buttons;
    for (int i = 0; i < Buttons; ++i) {
        buttons.push_back(std::make_unique<CButtonItem2>());
        const float x = 0.05f + float(i % 10) * 0.095f;
        const float y = 0.1f + float(i / 10) * 0.18f;
        if (!buttons.back()->Create("Button", x, y, "spr\\Button.spr", "Bouton", 0, -1.0f, CButtonItem2::SideBelow, 0,
                                    0.005f, false, false, true))
            state.SkipWithError("create failed");
    }
    CCore& core = screen.Core();
    core.GetCursorState().SetShown(true);
    const LONG x = LONG(0.05f * 1024.0f), y = LONG(0.1f * 768.0f);
    std::int32_t now = 0;
    for (auto _ : state) {
        now += WidgetScreen::FrameTime;
        g_mouse.x = x + (now / WidgetScreen::FrameTime) % 8;
        g_mouse.y = y;
        for (const auto& button : buttons)
            button->UpdateTime(now);
        benchmark::ClobberMemory();
    }
    if (!buttons.front()->HasFocus())
        state.SkipWithError("the first button is not under the mouse");
    g_mouse = MouseBlock{};
}

} // namespace

BENCHMARK(SprItemFrame);
BENCHMARK(SprDrawAlone);
BENCHMARK(ButtonItem2Frame);
BENCHMARK_CAPTURE(Draw, Opaque, 31);
BENCHMARK_CAPTURE(Draw, Level15, 15);
BENCHMARK(TextureTile);
