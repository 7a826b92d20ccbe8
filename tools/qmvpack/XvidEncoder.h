#pragma once

// MPEG-4 frames for ".qmv" movies through xvidcore's encoder: fixed quantiser, no B-frames
// (one frame out for each frame in, as the player decodes them), a key frame every second.

#include <cstdint>
#include <vector>

class QmvXvidEncoder {
public:
    QmvXvidEncoder() = default;
    QmvXvidEncoder(const QmvXvidEncoder&) = delete;
    QmvXvidEncoder& operator=(const QmvXvidEncoder&) = delete;
    ~QmvXvidEncoder();

    // Sides must be even. False when xvidcore refuses.
    bool Create(int width, int height, int framesPerSecond, int quantiser = 3);
    // rgb: width x height x 3 bytes (red, green, blue), top row first. Empty on failure.
    std::vector<std::uint8_t> Encode(const std::vector<std::uint8_t>& rgb);

private:
    void* m_handle = nullptr;
    int m_width = 0;
    int m_height = 0;
    int m_quantiser = 3;
};
