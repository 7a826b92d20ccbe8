// Reads arbitrary bytes as an input sequence, served from memory by the file manager of a
// developer-mode core link, and plays it to its end on a clock that jumps far ahead each frame.
#include "FuzzLink.h"

#include "core/InputRecorder.h"
#include "display/input/Input.h"
#include "display/input/KeyTable.h"
#include "platform/win32/Time.h"

#include <cstdint>
#include <span>

namespace {

// The core link, the key table and the clock, made once for the whole run.
struct Setup {
    Setup()
    {
        const auto pairs = GetDirectInputKeyPairs();
        SetKeyTranslation(pairs.data(), pairs.size(), NoKeyCharacter);
        SetTestClock(&clock);
    }
    ~Setup() { SetTestClock(nullptr); }

    FuzzLink link;
    TestClock clock;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    setup.link.files.AddMemoryFile("scp/fuzz.rec", std::span(data, size));
    CInputRecorder recorder;
    recorder.PlaySequence("scp/fuzz.rec");
    for (int frame = 0; frame < 4 && recorder.IsPlaying(); ++frame) {
        setup.clock.now += 0x40000000u;
        recorder.Update(0);
    }
    return 0;
}
