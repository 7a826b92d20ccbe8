// Laying out and drawing a dialogue-sized paragraph in the game's serif font, and turning
// rendered text into the coverage texels of a text tile.

#include "display/text/TextComposite.h"
#include "display/text/TextManager.h"
#include "platform/gdi/CodePage.h"
#include "platform/gdi/SurfaceDC.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const char* const Text = "Le vent soufflait sur la lande depuis trois jours, et personne au village ne se "
                         "souvenait d'une tempete pareille. Les volets battaient, les chiens se taisaient, "
                         "et la vieille horloge de l'eglise avait cesse de sonner les heures.\r\n"
                         "Il fallait pourtant partir avant la nuit.";

void LayOut(benchmark::State& state, bool draw)
{
    std::vector<std::uint32_t> pixels(640 * 480);
    HDC dc = GdiCreateSurfaceDC(pixels.data(), 640 * 4, 640, 480);
    CTextManager manager;
    manager.CheckVaskTextVersion(VasktextVersion);
    manager.style.faceName = "Times New Roman";
    manager.style.height = 20;
    manager.style.width = 0;
    HFONT font = manager.style.CreateFont();
    manager.style.SelectFont(dc, font);
    manager.style.newlineMode = CTextStyle::NewlineCRLF;
    manager.breakLongWords = true;
    manager.horizontalAlign = CTextManager::AlignJustified;
    manager.box = {20, 20, 420, 460};
    manager.text = Text;
    manager.charCount = MbLength(Text);
    manager.draw = draw;
    CRectList lines;
    for (auto _ : state) {
        lines.Clear();
        manager.Process(dc, &lines, nullptr);
        benchmark::DoNotOptimize(lines.GetCount());
    }
    state.SetItemsProcessed(state.iterations() * manager.charCount);
    GdiDeleteSurfaceDC(dc);
    DeleteObject(font);
}

void BM_LayOutParagraph(benchmark::State& state) { LayOut(state, false); }
void BM_LayOutAndDrawParagraph(benchmark::State& state) { LayOut(state, true); }

// A full 256 x 256 tile of light text over its black key: a third key, a third text colour,
// a third edge pixels.
void BM_TextPixelsToAlpha(benchmark::State& state)
{
    std::vector<DWORD> pixels(256 * 256);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 3 == 0 ? 0 : i % 3 == 1 ? 0xE0C040 : 0x705020;
    std::vector<DWORD> texels(pixels.size());
    const CColor color(0xFFE0C040);
    for (auto _ : state) {
        TextPixelsToAlpha(pixels, texels, color);
        benchmark::DoNotOptimize(texels.data());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(pixels.size()));
}

} // namespace

BENCHMARK(BM_TextPixelsToAlpha);
BENCHMARK(BM_LayOutParagraph);
BENCHMARK(BM_LayOutAndDrawParagraph);
