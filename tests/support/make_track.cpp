// Writes an Ogg Vorbis test track of a known signal: channel c carries a sine of
// frequency * (c + 1) Hz at amplitude 0.5, or with "noisy" that sine at 0.25 plus white
// noise at 0.25, which needs many more bits, like real music. A separate program because
// the encoder's library exports the same vorbis_* names as the decoder the engine links.
//   make_track OUT.ogg RATE CHANNELS FRAMES FREQUENCY [noisy]
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <string>

static bool write_page(FILE* out, const ogg_page& page)
{
    return std::fwrite(page.header, 1, page.header_len, out) == size_t(page.header_len) &&
           std::fwrite(page.body, 1, page.body_len, out) == size_t(page.body_len);
}

int main(int argc, char** argv)
{
    if (argc != 6 && !(argc == 7 && std::string(argv[6]) == "noisy")) {
        std::fprintf(stderr, "usage: make_track OUT.ogg RATE CHANNELS FRAMES FREQUENCY [noisy]\n");
        return 1;
    }
    const long rate = std::atol(argv[2]);
    const int channels = std::atoi(argv[3]);
    const long frames = std::atol(argv[4]);
    const double frequency = std::atof(argv[5]);
    const bool noisy = argc == 7;
    uint32_t noise_state = 1;
    FILE* out = std::fopen(argv[1], "wb");
    if (!out || rate <= 0 || channels <= 0 || frames < 0) {
        std::fprintf(stderr, "make_track: cannot write %s\n", argv[1]);
        return 1;
    }

    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.6f) != 0) {
        std::fprintf(stderr, "make_track: encoder refuses %ld Hz, %d channels\n", rate, channels);
        return 1;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    bool ok = true;
    while (ogg_stream_flush(&stream, &page))
        ok = ok && write_page(out, page);

    const long chunk = 1024;
    long done = 0;
    bool end = false;
    while (!end) {
        const long count = frames - done < chunk ? frames - done : chunk;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c) {
                    const double sine = std::sin(2.0 * M_PI * frequency * (c + 1) * double(done + i) / double(rate));
                    noise_state = noise_state * 1664525u + 1013904223u;
                    const double noise = double(noise_state >> 8) / double(1 << 24) * 2.0 - 1.0;
                    buffer[c][i] = static_cast<float>(noisy ? 0.25 * sine + 0.25 * noise : 0.5 * sine);
                }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        } else {
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    ok = ok && write_page(out, page);
                    if (ogg_page_eos(&page))
                        end = true;
                }
            }
        }
    }

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    ok = std::fclose(out) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "make_track: write error on %s\n", argv[1]);
    return ok ? 0 : 1;
}
