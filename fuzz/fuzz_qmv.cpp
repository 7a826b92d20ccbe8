// Reads the input as a ".qmv" movie from memory: its header, then every frame's chunk walk,
// its sound chunk and the ADPCM geometry of the first one, as the player's reader does.
#include "sound/movie/QmvFormat.h"

#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::span<const std::uint8_t> file(data, size);
    QmvHeader header;
    if (!ReadQmvHeader(file, header))
        return 0;
    std::size_t at = QmvHeaderSize;
    for (std::uint32_t frame = 0; frame < header.frameCount && size - at >= 4; ++frame) {
        const std::uint32_t frameSize = QmvFrameSize(data[at] | data[at + 1] << 8 | data[at + 2] << 16);
        if (frameSize < 4 || frameSize > size - at)
            return 0;
        std::span<const std::uint8_t> area = file.subspan(at + 4, frameSize - 4);
        std::size_t bytes = 0;
        WalkQmvChunks(area, [&bytes](const QmvChunk& chunk) {
            bytes += chunk.data.size();
            return true;
        });
        QmvChunk sound;
        if (FindQmvSoundChunk(area, static_cast<std::uint8_t>(header.trackCount - 1), sound) == QmvAudioKind::Adpcm) {
            QmvAdpcmLayout layout;
            QmvAdpcmGeometry(sound.data.size(), header.frameCount, layout);
        }
        at += frameSize;
    }
    return 0;
}
