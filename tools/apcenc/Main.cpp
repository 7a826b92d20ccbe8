// apcenc input.wav output.apc: encodes a WAV file of 16-bit PCM (mono or stereo) as ".apc".

#include "apcenc/ApcEncoder.h"
#include "sound/Adpcm.h"

#include <cstdio>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: apcenc input.wav output.apc\n");
        // Exit code 2 marks a wrong command line; the failures below return 1.
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), {});
    PcmWave wave;
    // A file that did not open leaves in failed and the vector empty, so it gets the same message
    // as one in the wrong format.
    if (!in || !ReadPcmWave(file, wave)) {
        std::fprintf(stderr, "apcenc: %s is not a WAV file of 16-bit PCM, mono or stereo\n", argv[1]);
        return 1;
    }
    Adpcm_Init(AdpcmLibraryVersion);
    std::vector<std::uint8_t> apc = EncodeApc(wave.samples, wave.rate, wave.channels == 2);
    if (apc.empty()) {
        std::fprintf(stderr, "apcenc: %s holds no sample to encode\n", argv[1]);
        return 1;
    }
    // Opened only once there is something to write, so a refused input leaves an existing output
    // file as it was.
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(apc.data()), static_cast<std::streamsize>(apc.size()));
    if (!out) {
        std::fprintf(stderr, "apcenc: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
