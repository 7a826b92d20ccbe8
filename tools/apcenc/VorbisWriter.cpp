/*
 * Encodes interleaved 16-bit samples into an Ogg Vorbis stream held in memory. Samples go to the
 * analysis buffer as floats, come out as blocks, pass the bitrate stage as packets and are
 * collected into Ogg pages, whose bytes are appended to the result. The three header packets go in
 * before the audio, and the page marked as the stream's end stops the loop.
 */
#include "apcenc/VorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>

namespace {

void Append(std::vector<std::uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<std::uint8_t> EncodeVorbis(std::span<const std::int16_t> samples, int channels, long rate)
{
    std::vector<std::uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // The channel count is checked first because it divides the sample count below.
    if (channels < 1 || vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_page page;
    ogg_packet header, commentPacket, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebooks);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebooks);
    // Vorbis audio must begin on a fresh page, so the headers are flushed out even when they do
    // not fill one.
    while (ogg_stream_flush(&stream, &page))
        Append(out, page);
    const auto width = static_cast<std::size_t>(channels);
    const std::size_t frames = samples.size() / width;
    std::size_t done = 0;
    for (bool ended = false; !ended;) {
        // A write of 0 frames tells the encoder the input ended.
        const std::size_t take = std::min<std::size_t>(1024, frames - done);
        // 2,500 frames go in as 1,024, 1,024 and 452; the next pass takes 0.
        if (take > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(take));
            for (std::size_t i = 0; i < take; ++i)
                for (std::size_t c = 0; c < width; ++c)
                    buffer[c][i] = samples[(done + i) * width + c] / 32768.0f;
            done += take;
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(take));
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    Append(out, page);
                    ended = ended || ogg_page_eos(&page);
                }
            }
        }
    }
    // dsp keeps a pointer to info, so info is cleared after it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
