// Loads arbitrary bytes as a sprite and as a sprite world, then draws, queries and hits
// every frame of whatever loads.
#include "platform/spr/Spr.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A read cursor over the fuzzer's bytes, passed to the file callbacks as their context. The offset
// never exceeds the size, so the subtraction in Read cannot wrap.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

// Ignores the name and rewinds, so each file opened in a run starts again at the first input byte.
DWORD Open(const char*, void* context)
{
    static_cast<Input*>(context)->at = 0;
    return 1;
}

// Gives a short count at the end of the input: with 10 bytes left, a request for 16 copies and
// returns 10. A count of zero or less returns before the unsigned conversion could make it huge.
LONG Read(DWORD, void* buffer, LONG count, void* context)
{
    auto* input = static_cast<Input*>(context);
    const std::size_t left = input->size - input->at;
    if (count <= 0)
        return 0;
    const std::size_t n = std::min(std::size_t(count), left);
    std::memcpy(buffer, input->data + input->at, n);
    input->at += n;
    return LONG(n);
}

void Close(DWORD, void*) {}

void Exercise(std::vector<std::uint8_t>& buffer)
{
    std::vector<std::uint32_t> pixels(16 * 16);
    const SprTarget target{pixels.data(), 16, 0, 16, 0, 16};
    const LONG count = Spr_GetNb(buffer.data());
    // The frame count comes from the loaded data, so the loop stops at 64 frames whatever it
    // claims.
    for (LONG i = 0; i < count && i < 64; ++i) {
        SprRect rect{};
        const SprPoint point{3, 3};
        Spr_AffTrs(buffer.data(), &target, -2, 1, i, 12);
        Spr_AffTexture(buffer.data(), &target, 0, 0, i);
        Spr_Getz(buffer.data(), &target, 0, 0, i, &rect);
        Spr_Collision(buffer.data(), &point, 0, 0, i);
        for (LONG face = 0; face < 6; ++face) {
            Spw_Aff(buffer.data(), &target, i, face);
            Spw_AffTexture(buffer.data(), &target, 0, 0, i, face);
            Spw_Getz(buffer.data(), &target, i, face, &rect);
            Spw_Collision(buffer.data(), &point, i, face);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static because its address is registered only once, as the callbacks' context; later runs
    // refill this same object.
    static Input input;
    static const bool ready = [] {
        const BYTE params[8] = {2, 16, 0, 8, 0, 0, 0, 0};
        return Spr_Init(SPR_INIT_CODE, params, 0) == 0 && Spr_FileFonction(&Open, &Read, &Close, &input) == 0;
    }();
    (void)ready;
    input = {data, size, 0};
    std::vector<std::uint8_t> buffer(size);
    if (Spr_Load("f.spr", buffer.data(), DWORD(size)) == 0)
        Exercise(buffer);
    if (Spw_Load("f.spw", buffer.data(), DWORD(size)) == 0)
        Exercise(buffer);
    return 0;
}
