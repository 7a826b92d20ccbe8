/*
 * Turns RGB pictures into MPEG-4 frames through one xvidcore encoder instance. Create must succeed
 * first; it opens the instance and fixes the picture size that Encode then checks. Encode's
 * results depend on earlier calls, because a frame may be predicted from those before it. The
 * destructor closes the instance.
 */
#include "qmvpack/XvidEncoder.h"

#include <xvid.h>

QmvXvidEncoder::~QmvXvidEncoder()
{
    if (m_handle)
        xvid_encore(m_handle, XVID_ENC_DESTROY, nullptr, nullptr);
}

bool QmvXvidEncoder::Create(int width, int height, int framesPerSecond, int quantiser)
{
    // A second Create is refused while a handle is held, which would otherwise be lost.
    if (m_handle || width <= 0 || height <= 0 || width % 2 != 0 || height % 2 != 0 || framesPerSecond <= 0)
        return false;
    xvid_gbl_init_t init{};
    init.version = XVID_VERSION;
    xvid_global(nullptr, XVID_GBL_INIT, &init, nullptr);
    xvid_enc_create_t create{};
    create.version = XVID_VERSION;
    create.width = width;
    create.height = height;
    // One picture lasts fincr / fbase seconds, so 1/25 at 25 frames per second.
    create.fincr = 1;
    create.fbase = framesPerSecond;
    create.max_key_interval = framesPerSecond;
    create.max_bframes = 0;
    if (xvid_encore(nullptr, XVID_ENC_CREATE, &create, nullptr) < 0)
        return false;
    m_handle = create.handle;
    m_width = width;
    m_height = height;
    m_quantiser = quantiser;
    return true;
}

std::vector<std::uint8_t> QmvXvidEncoder::Encode(const std::vector<std::uint8_t>& rgb)
{
    if (!m_handle || rgb.size() != std::size_t(m_width) * std::size_t(m_height) * 3)
        return {};
    // xvidcore reads blue, green, red.
    std::vector<std::uint8_t> bgr(rgb.size());
    for (std::size_t at = 0; at < rgb.size(); at += 3) {
        bgr[at] = rgb[at + 2];
        bgr[at + 1] = rgb[at + 1];
        bgr[at + 2] = rgb[at];
    }
    // Room for 6 bytes a pixel plus 1024: 1844224 bytes at 640 x 480, cut to the real length after
    // encoding.
    std::vector<std::uint8_t> bitstream(std::size_t(m_width) * std::size_t(m_height) * 6 + 1024);
    xvid_enc_frame_t frame{};
    frame.version = XVID_VERSION;
    frame.vop_flags = XVID_VOP_HALFPEL | XVID_VOP_INTER4V;
    frame.motion = XVID_ME_ADVANCEDDIAMOND16;
    frame.input.csp = XVID_CSP_BGR;
    frame.input.plane[0] = bgr.data();
    frame.input.stride[0] = m_width * 3;
    frame.type = XVID_TYPE_AUTO;
    frame.quant = m_quantiser;
    frame.bitstream = bitstream.data();
    frame.length = static_cast<int>(bitstream.size());
    const int bytes = xvid_encore(m_handle, XVID_ENC_ENCODE, &frame, nullptr);
    // With B-frames off a picture is not held back, so zero bytes also counts as failure.
    if (bytes <= 0)
        return {};
    bitstream.resize(static_cast<std::size_t>(bytes));
    return bitstream;
}
