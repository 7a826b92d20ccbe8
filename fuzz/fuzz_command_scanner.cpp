// Reads the input as the argument text of the page viewer's commands against their templates:
// no more fields are read than the template converts, and a word read holds no blank.
#include "game/screens/viewer/CommandScanner.h"

#include <cstdint>
#include <string>

namespace {

bool HasBlank(const std::string& word) { return word.find_first_of(" \t\n\r\v\f") != std::string::npos; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string words[4];
    std::int32_t numbers[6] = {};
    std::uint32_t font = 0;
    const int textRead = CCommandScanner::Scan(
        text, "NAME=%s X=%d Y=%d T=%d ID=%d W=%d H=%d F=%u A=%s",
        {&words[0], &numbers[0], &numbers[1], &numbers[2], &numbers[3], &numbers[4], &numbers[5], &font, &words[1]});
    const int sliderRead = CCommandScanner::Scan(
        text, "NAME=%s X=%d Y=%d W=%d H=%d UP=%s SLIDER=%s DOWN=%s",
        {&words[0], &numbers[0], &numbers[1], &numbers[2], &numbers[3], &words[1], &words[2], &words[3]});
    const int pageRead = CCommandScanner::Scan(text, "%u", {&font});
    if (textRead < 0 || textRead > 9 || sliderRead < 0 || sliderRead > 8 || pageRead < 0 || pageRead > 1)
        __builtin_trap();
    for (const std::string& word : words)
        if (HasBlank(word))
            __builtin_trap();
    return 0;
}
