#pragma once

// ".qmv" movies made in the test by the movie writer: 15 frames a second, JPEG pictures of
// one colour each, with or without ADPCM sound (a loud square wave).

#include "platform/dsound/SoundOutput.h"
#include "qmvpack/QmvWriter.h"
#include "sound/Adpcm.h"
#include "support/JpegFixture.h"

#include <cstdint>
#include <vector>

constexpr DWORD MovieSoundRate = 22050;
constexpr float MovieFrameRate = 15.0f;
// The output frames of one movie frame.
constexpr std::size_t MovieFrameSteps = MovieSoundRate / 15;
constexpr std::int16_t MovieLoudness = 3000;

struct MovieColour {
    std::uint8_t r, g, b;
};

// frame k shows colours[k % count]; the sound, when there is one, a square wave of that
// loudness (0: silence).
inline std::vector<std::uint8_t> MakeTestMovie(int width, int height, int frames, bool sound,
                                               const std::vector<MovieColour>& colours,
                                               std::int16_t loudness = MovieLoudness)
{
    QmvWriterHeader header;
    header.width = static_cast<std::uint16_t>(width);
    header.height = static_cast<std::uint16_t>(height);
    header.period = 0;
    header.audio = sound;
    std::vector<std::vector<std::uint8_t>> blocks;
    if (sound) {
        std::vector<std::int16_t> samples(MovieFrameSteps * std::size_t(frames + 32));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(i % 40 < 20 ? loudness : -loudness);
        Adpcm_Init(AdpcmLibraryVersion);
        blocks = SplitQmvAdpcm(samples, MovieSoundRate, false, std::uint32_t(frames), MovieFrameRate);
    }
    QmvWriter writer(header);
    for (int frame = 0; frame < frames; ++frame) {
        const MovieColour& c = colours[std::size_t(frame) % colours.size()];
        std::vector<QmvWriterChunk> chunks;
        chunks.push_back({"JP", 0, FlatJpeg(width, height, c.r, c.g, c.b), false});
        if (!blocks.empty() && !blocks[std::size_t(frame)].empty())
            chunks.push_back({"AA", 0, blocks[std::size_t(frame)], false});
        writer.AddFrame(chunks);
    }
    return writer.Finish();
}
