/*
 * Turns the chunks of one frame slot into a picture and one stretch of PCM. DecodePicture picks a
 * destination, decodes an MPEG-4 or JPEG chunk into it, then blends it over a background or
 * enlarges it on the way to the target. The two sound decoders fill exactly the bytes asked for,
 * with silence where data is missing, and carry their state from call to call, so frames must come
 * in order. Loop state 2 makes them start a new pass from frame 0's sound. Failures inside the
 * sound are kept with KeepError rather than returned.
 */
#include "sound/movie/QmvPlayer.h"

#include "sound/movie/QmvScalers.h"

#include <xvid.h>

#include <algorithm>
#include <cstring>

// ---- the picture ----

void QmvPlayer::KeepError(int code)
{
    // The first failure wins: a later one does not replace the code that GetError reports.
    if (code != Ok && m_error == Ok)
        m_error = code;
}

// Makes one xvidcore call, which may consume only part of the data, so DecodeXvid calls again from
// the returned offset. Rows are written without gaps at the movie's width: a 640-pixel row takes
// 1280 bytes in 16-bit formats and 2560 in the 32-bit one.
int QmvPlayer::DecodeVideoFrame(const std::uint8_t* bitstream, void* destination, int length, int* type)
{
    xvid_dec_frame_t frame{};
    frame.version = XVID_VERSION;
    frame.general = 0;
    frame.bitstream = const_cast<std::uint8_t*>(bitstream);
    frame.length = length;
    switch (m_bits[1]) {
    case 5:
        frame.output.csp = XVID_CSP_RGB555;
        frame.output.stride[0] = m_width * 2;
        break;
    case 6:
        frame.output.csp = XVID_CSP_RGB565;
        frame.output.stride[0] = m_width * 2;
        break;
    case 8:
        frame.output.csp = XVID_CSP_BGRA;
        frame.output.stride[0] = m_width * 4;
        break;
    default:
        // xvidcore 1.3 hands out no pointers to its own planes, so they are copied into ours:
        // one YV12 picture of rows without gaps, as its colour-space conversion reads them.
        frame.output.csp = XVID_CSP_PLANAR;
        PlanesLayout(frame.output.plane, frame.output.stride);
        break;
    }
    // Planar output already points at m_planes, and destination is ignored there.
    if (frame.output.csp != XVID_CSP_PLANAR)
        frame.output.plane[0] = destination;
    xvid_dec_stats_t stats{};
    stats.version = XVID_VERSION;
    const int used = xvid_decore(m_videoDecoder, XVID_DEC_DECODE, &frame, &stats);
    if (used < 0)
        return -1;
    if (type)
        *type = stats.type;
    // Only a header was read and no picture written; the sizes are kept for DecodeXvid to compare
    // before the next call.
    if (stats.type == XVID_TYPE_VOL) {
        m_videoWidth = stats.data.vol.width;
        m_videoHeight = stats.data.vol.height;
        return used;
    }
    // Positive types are real pictures. When the decoder reports nothing decoded, the previous
    // image description stays.
    if (stats.type > 0) {
        m_videoImage.colourSpace = frame.output.csp;
        std::copy(std::begin(frame.output.plane), std::end(frame.output.plane), m_videoImage.plane);
        std::copy(std::begin(frame.output.stride), std::end(frame.output.stride), m_videoImage.stride);
    }
    return used;
}

// For 640x480 the luma takes 307,200 bytes and each chroma plane 76,800, so V starts at 307,200
// and U at 384,000. xvidcore numbers U as plane 1 and V as plane 2, hence the crossed offsets.
void QmvPlayer::PlanesLayout(void* (&plane)[4], int (&stride)[4])
{
    std::uint8_t* y = m_planes.data();
    const std::size_t luma = std::size_t(m_width) * std::size_t(m_height);
    const std::size_t chroma = std::size_t(m_width / 2) * std::size_t(m_height / 2);
    plane[0] = y;
    plane[1] = y + luma + chroma;
    plane[2] = y + luma;
    stride[0] = m_width;
    stride[1] = m_width / 2;
    stride[2] = m_width / 2;
}

int QmvPlayer::DecodeXvid(std::span<const std::uint8_t> data, void* destination)
{
    // Without an output format the picture goes to m_planes, and no destination is needed.
    if (!destination && m_bits[1] != 0)
        return NoPicture;
    if (!m_videoDecoder && !InitVideoDecoder(true))
        return NoPicture;
    if (m_bits[1] == 0) {
        // With odd sides the decoder's chroma rows are one sample longer than the halved
        // stride, and there is one row more: the slack keeps the last of them inside.
        const std::size_t bytes = std::size_t(m_width) * std::size_t(m_height) +
                                  2 * std::size_t(m_width / 2) * std::size_t(m_height / 2) + std::size_t(m_width) + 2;
        try {
            // Reallocating only on a change of size keeps the pointers in m_videoImage valid from
            // frame to frame.
            if (m_planes.size() != bytes)
                m_planes.assign(bytes, 0);
        } catch (const std::bad_alloc&) {
            return NoMemory;
        }
    }
    // With a 40-byte VOL header in a 1000-byte chunk, the first call returns 40 and the second
    // decodes the picture from the remaining 960.
    std::size_t at = 0;
    // A VOL header comes back on its own; the picture follows in the next call.
    for (int call = 0; call < 4 && at < data.size(); ++call) {
        // Pictures of another size than the header's would be written past the buffers.
        if (m_videoWidth != 0 && (m_videoWidth != m_width || m_videoHeight != m_height))
            return NoPicture;
        int type = 0;
        const int used = DecodeVideoFrame(data.data() + at, destination, static_cast<int>(data.size() - at), &type);
        if (used < 0)
            return NoPicture;
        // A call that used no bytes would only repeat itself, so it ends the loop too.
        if (type != XVID_TYPE_VOL || used == 0)
            return Ok;
        at += static_cast<std::size_t>(used);
    }
    // Reached when no picture followed the headers, or the chunk was empty. It passes if the
    // stream's known size is the movie's, and the destination keeps what it held.
    return m_videoWidth == m_width && m_videoHeight == m_height ? Ok : NoPicture;
}

bool QmvPlayer::DecodeJpegFrame(const std::uint8_t* data, void* destination, std::uint32_t length)
{
    if (!m_jpegReady || !destination)
        return false;
    m_jpeg.JPGBytes = data;
    m_jpeg.JPGSizeBytes = length;
    // Reads the parameters alone first, so the size is compared before a single pixel is written
    // to a destination made for the movie's size.
    if (ijlRead(&m_jpeg, IJL_JBUFF_READPARAMS) != IJL_OK)
        return false;
    if (m_jpeg.JPGWidth != m_width || m_jpeg.JPGHeight != m_height)
        return false;
    m_jpeg.DIBWidth = m_jpeg.JPGWidth;
    m_jpeg.DIBHeight = m_jpeg.JPGHeight;
    // Three bytes a pixel and no row padding: the width x height x 3 bytes that DecodePicture
    // checks room for.
    m_jpeg.DIBChannels = 3;
    m_jpeg.DIBPadBytes = 0;
    m_jpeg.DIBBytes = static_cast<std::uint8_t*>(destination);
    m_jpeg.DIBColor = m_rgbOrder ? IJL_RGB : IJL_BGR;
    return ijlRead(&m_jpeg, IJL_JBUFF_READWHOLEIMAGE) == IJL_OK;
}

int QmvPlayer::DecodePicture(const Slot& slot)
{
    // With no playback mode there is nothing to draw into, and that counts as success.
    if (m_mode != WindowMode && m_mode != BufferMode)
        return Ok;
    QmvChunk alpha;
    // A frame without an "AL" chunk skips the blend even when a callback is set.
    const bool blended = m_alphaCallback && FindQmvChunk(slot.data, "AL", 0, alpha);
    const bool scaled = m_fullScreenSize != 0;
    // The target of format 0 is the caller's 32-bit picture; the work buffers hold 3-byte
    // pixels at least.
    const std::size_t pixels = std::size_t(m_width) * std::size_t(m_height);
    // A plain frame decodes straight into the target. A blended one goes to m_ownBuffer first, and
    // one that is only enlarged to m_fullScreenBuffer.
    std::uint8_t* into = static_cast<std::uint8_t*>(m_target);
    std::size_t capacity = pixels * std::size_t(m_bytesPerPixel == 0 ? 4 : m_bytesPerPixel);
    if (blended || scaled) {
        std::vector<std::uint8_t>& work = blended ? m_ownBuffer : m_fullScreenBuffer;
        try {
            // SetPixelFormat sized the buffer for the output format, and two bytes a pixel cannot
            // hold a JPEG's three. At 640x480 it grows from 614,400 to 1,228,800 bytes, once.
            if (work.size() < pixels * 4)
                work.assign(pixels * 4, 0);
        } catch (const std::bad_alloc&) {
            return NoMemory;
        }
        into = work.data();
        capacity = work.size();
    }
    QmvChunk picture;
    if (FindQmvChunk(slot.data, "XV", 0, picture)) {
        if (const int code = DecodeXvid(picture.data, into); code != Ok)
            return code;
    } else if (FindQmvChunk(slot.data, "JP", 0, picture)) {
        // A window's bitmap takes the output format's pixels, not the decoder's three bytes.
        const bool converted = m_mode == WindowMode;
        std::uint8_t* rows = converted ? m_windowRows.data() : into;
        // In buffer mode a plain JPEG frame with a 16-bit format fails here, as the target has two
        // bytes a pixel where three are needed.
        const std::size_t room = converted ? m_windowRows.size() : capacity;
        if (room < pixels * 3 ||
            !DecodeJpegFrame(picture.data.data(), rows, static_cast<std::uint32_t>(picture.data.size())))
            return NoPicture;
        if (converted)
            ConvertRgbRows(rows, into);
    } else {
        return NoPicture;
    }
    // AlphaRoad does its own enlarging, so the two steps are alternatives.
    if (blended)
        AlphaRoad(alpha.data);
    else if (scaled)
        ScaleToTarget(into);
    return Ok;
}

void QmvPlayer::AlphaRoad(std::span<const std::uint8_t> alpha)
{
    const void* background = nullptr;
    // Preset to the movie's width, so a callback that leaves it alone describes rows without gaps.
    int pitch = m_width;
    m_alphaCallback(&background, 0, &pitch, m_context);
    const bool scaled = m_fullScreenSize != 0;
    auto* blendInto = scaled ? m_fullScreenBuffer.data() : static_cast<std::uint8_t*>(m_target);
    const std::size_t row = std::size_t(m_width) * std::size_t(m_bytesPerPixel);
    // Without a usable background the picture is blended over whatever the destination already
    // holds.
    if (background && blendInto && pitch >= m_width) {
        // Copied row by row because the background may be wider: with a pitch of 700 and 640
        // pixels of two bytes, each step moves 1400 bytes in the source and 1280 in the
        // destination.
        for (int y = 0; y < m_height; ++y)
            std::memcpy(blendInto + std::size_t(y) * row,
                        static_cast<const std::uint8_t*>(background) +
                            std::size_t(y) * std::size_t(pitch) * std::size_t(m_bytesPerPixel),
                        row);
    }
    // Covers a callback set before the pixel format was known, when SetAlphaCallback built no
    // tables.
    if (m_bytesPerPixel == 2 && !m_alphaTables) {
        m_alphaTables = std::make_unique<QmvAlphaTables>();
        BuildAlphaTables(*m_alphaTables, m_bits[1] == 6);
    }
    if (blendInto)
        BlendAlpha(m_ownBuffer.data(), blendInto, alpha, m_width, m_height, m_width, m_bytesPerPixel,
                   m_alphaTables ? *m_alphaTables : QmvAlphaTables{});
    if (scaled)
        ScaleToTarget(m_fullScreenBuffer.data());
    const void* shown = m_target;
    int width = scaled ? m_outputWidth : m_width;
    m_alphaCallback(&shown, 1, &width, m_context);
}

void QmvPlayer::ScaleToTarget(const std::uint8_t* picture)
{
    // The enlargers take 640-pixel rows, and the full-screen sizes hold 480 of them.
    if (!m_target || m_width != QmvScalerSourceWidth || m_height > 480 || m_bytesPerPixel == 0)
        return;
    // The factors are 1.6 and 1.25: 640x480 becomes 1024x768 or 800x600.
    const bool wide = m_fullScreenSize == 1024;
    if (m_bytesPerPixel == 4) {
        auto* in = reinterpret_cast<const std::uint32_t*>(picture);
        auto* out = static_cast<std::uint32_t*>(m_target);
        (wide ? ScaleMovie32To1024 : ScaleMovie32To800)(in, out, m_height, m_outputWidth);
        return;
    }
    auto* in = reinterpret_cast<const std::uint16_t*>(picture);
    auto* out = static_cast<std::uint16_t*>(m_target);
    if (m_bits[1] == 6)
        (wide ? ScaleMovie565To1024 : ScaleMovie565To800)(in, out, m_height, m_outputWidth);
    else
        (wide ? ScaleMovie555To1024 : ScaleMovie555To800)(in, out, m_height, m_outputWidth);
}

// ---- the sound ----

void QmvPlayer::DecodeAdpcmSound(const Slot& slot, int frame, std::uint8_t* sound, std::uint32_t bytes)
{
    const std::uint32_t channels = m_stereo ? 2 : 1;
    // In a looping 100-frame movie, frame 69 has 31 left and plays slice 0 of the saved chunk,
    // frame 99 plays slice 30, and frame 0 of the next pass plays slice 31. The slots' own sound
    // chunks are not consulted for those last 31 frames.
    const int left = m_frameCount - frame;
    const std::uint8_t* source = nullptr;
    const std::uint8_t* end = nullptr;
    QmvChunk chunk;
    // The last 31 frames of a pass replay the saved first chunk's pre-roll, from its start.
    const bool replay = m_loopState == 2 && left >= 1 && left <= 31 && !m_firstAdpcmChunk.empty();
    if (replay) {
        // The decoder restarts from the saved header once, at the first replayed frame; the
        // following ones continue its state.
        if (left == 31 && Adpcm_DecodeBegin(m_firstAdpcmChunk.data(), &m_adpcm) != AdpcmOk)
            KeepError(SoundDecoding);
        // Computed before bytes is clipped below, because slices are spaced by a full frame's
        // codes. For 5880 PCM bytes a slice is 1470 codes.
        source = m_firstAdpcmChunk.data() + 32 + std::size_t(31 - left) * (bytes / 4);
        end = m_firstAdpcmChunk.data() + m_firstAdpcmChunk.size();
    } else if (!FindQmvAdpcmChunk(slot.data, m_selectedStream, chunk)) {
        std::memset(sound, 0, bytes);
        return;
    }
    // The stream may end inside this frame. With 5880 stereo bytes asked, or 1470 sample frames,
    // and 1000 left, 4000 bytes are decoded and the other 1880 stay silent.
    if (bytes / (2 * channels) > m_adpcm.framesLeft) {
        std::memset(sound, 0, bytes);
        bytes = m_adpcm.framesLeft * 2 * channels;
        if (bytes == 0)
            return;
    }
    if (!replay) {
        source = chunk.data.data();
        end = source + chunk.data.size();
        if (frame == 0) {
            if (m_loopState == 2 && !m_firstAdpcmChunk.empty()) {
                // Slices 0 to 30 were already played at the end of the previous pass, so this one
                // begins with the last.
                source = m_firstAdpcmChunk.data() + 32 + std::size_t(31) * (bytes / 4);
                end = m_firstAdpcmChunk.data() + m_firstAdpcmChunk.size();
            } else {
                if (m_loopState == 1) {
                    // Copied, because the replay needs these bytes long after frame 0's slot has
                    // been given up.
                    m_firstAdpcmChunk.assign(chunk.data.begin(), chunk.data.end());
                    m_loopState = 2;
                }
                source = chunk.data.data() + 32;
            }
        }
    }
    // Four PCM bytes from each ADPCM byte; a chunk shorter than its frame leaves silence.
    const std::size_t available = source < end ? std::size_t(end - source) : 0;
    // If 1200 of 1470 codes are present, 4800 bytes are decoded and the last 1080 zeroed.
    if (available < bytes / 4) {
        std::memset(sound + available * 4, 0, bytes - available * 4);
        bytes = static_cast<std::uint32_t>(available * 4);
        KeepError(SoundDecoding);
    }
    // Only the code pointer moves to the new chunk; the rest of the decoder's state runs on from
    // the frame before.
    m_adpcm.codes = source;
    auto* pcm = reinterpret_cast<std::int16_t*>(sound);
    std::uint32_t shortfall = 0;
    if (Adpcm_DecodeContinue(&pcm, &m_adpcm, bytes / (2 * channels), &shortfall) != AdpcmOk)
        KeepError(SoundDecoding);
}

// Chunks and PCM are not matched one to one: each frame's chunk is added to the ring, and ov_read
// then draws as much from it as this frame's sound needs.
void QmvPlayer::DecodeVorbisSound(const Slot& slot, int frame, std::uint8_t* sound, std::uint32_t bytes)
{
    QmvChunk chunk;
    const bool found = FindQmvChunk(slot.data, "OG", m_selectedStream, chunk);
    if (frame == 0 && m_loopState == 2 && found) {
        // A new pass: the stream starts again from frame 0's chunk, which holds its headers.
        CloseVorbis();
        // The ring is refilled before OpenVorbis, which reads the stream's headers from it.
        if (!m_ring.Reset(chunk.data, m_ring.Capacity()) || !OpenVorbis())
            KeepError(SoundDecoding);
    } else if (frame == 0) {
        // Play put frame 0's chunk in the ring already.
        if (m_loopState == 1)
            m_loopState = 2;
    } else if (found && !m_ring.Append(chunk.data)) {
        KeepError(SoundDecoding);
    }
    std::uint32_t done = 0;
    // ov_read may return less than asked, so it is called until the frame is full, the data runs
    // out or an error comes.
    while (done < bytes && m_vorbisOpen) {
        int section = 0;
        // The arguments ask for little-endian, 16-bit, signed samples.
        const long got = ov_read(&m_vorbis, reinterpret_cast<char*>(sound + done), static_cast<int>(bytes - done), 0, 2,
                                 1, &section);
        if (got < 0)
            KeepError(SoundDecoding);
        if (got <= 0)
            break;
        done += static_cast<std::uint32_t>(got);
    }
    // The end of the stream, or of the data come so far: silence.
    std::memset(sound + done, 0, bytes - done);
}
