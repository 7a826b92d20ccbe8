#pragma once

// Movies made in the test by the ".qmv" writer: small JPEG frames, with ADPCM sound when
// asked, played from memory.

#include "apcenc/VorbisWriter.h"
#include "qmvpack/QmvWriter.h"
#include "sound/Adpcm.h"
#include "sound/movie/QmvSource.h"
#include "support/JpegFixture.h"

#include <cstdint>
#include <vector>

struct MovieShape {
    int frames = 10;
    std::uint16_t period = 8; // 25 frames a second
    bool sound = false;
    // With sound: one Ogg Vorbis stream in "OG" pieces instead of ADPCM.
    bool vorbis = false;
    // Header says sound, but no frame carries any.
    bool soundFlagOnly = false;
    std::uint32_t rate = 22050;
    bool endMarker = true;
};

// Mono ADPCM at 22050 Hz and 25 frames a second: 441 ADPCM bytes, 1,764 PCM bytes a frame.
inline std::vector<std::uint8_t> MakeMovie(const MovieShape& shape)
{
    QmvWriterHeader header;
    header.width = 16;
    header.height = 8;
    header.period = shape.period;
    header.audio = shape.sound || shape.soundFlagOnly;
    QmvWriter writer(header);
    std::vector<std::vector<std::uint8_t>> sound;
    const float fps = 200.0f / static_cast<float>(shape.period);
    if (shape.sound && shape.vorbis) {
        std::vector<std::int16_t> samples(static_cast<std::size_t>(shape.rate) * 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(i % 50 < 25 ? 3000 : -3000);
        sound = SplitQmvVorbis(EncodeVorbis(samples, 1, shape.rate), shape.rate,
                               static_cast<std::uint32_t>(shape.frames), fps);
    } else if (shape.sound) {
        Adpcm_Init(AdpcmLibraryVersion);
        std::vector<std::int16_t> samples(static_cast<std::size_t>(shape.rate) * 2, 1000);
        sound = SplitQmvAdpcm(samples, shape.rate, false, static_cast<std::uint32_t>(shape.frames), fps);
    }
    const std::vector<std::uint8_t> picture = FlatJpeg(16, 8, 200, 100, 50);
    for (int frame = 0; frame < shape.frames; ++frame) {
        std::vector<QmvWriterChunk> chunks;
        chunks.push_back({"JP", 0, picture, false});
        // The frame number, for the data callback.
        chunks.push_back({"NB", 0, {static_cast<std::uint8_t>(frame), static_cast<std::uint8_t>(frame >> 8)}, true});
        if (!sound.empty() && !sound[static_cast<std::size_t>(frame)].empty())
            chunks.push_back({shape.vorbis ? "OG" : "AA", 0, sound[static_cast<std::size_t>(frame)], false});
        writer.AddFrame(chunks);
    }
    return writer.Finish(shape.endMarker);
}

// Keeps the bytes and the record that Open's name points at for the memory source.
struct MemoryMovie {
    explicit MemoryMovie(std::vector<std::uint8_t> file) : bytes(std::move(file)), record{bytes.data(), bytes.size()} {}
    const char* Name() const { return reinterpret_cast<const char*>(&record); }

    std::vector<std::uint8_t> bytes;
    QmvMemoryMovie record;
};
