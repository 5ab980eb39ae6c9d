// Ogg Vorbis writer; see vorbis_out.h.
#include "vorbis_out.h"

#include "config.h"

#include <cstdio>
#include <vorbis/vorbisenc.h>

namespace {

constexpr int VORBIS_OUT_CHUNK = 1024;  // frames handed to the encoder at a time

void vorbis_out_pages(ogg_stream_state& stream, FILE* file, bool flush)
{
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file);
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file);
    }
}

}  // namespace

void vorbis_out_write(const std::string& path, const Score& score, const std::vector<float>& samples)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 2, score.rate, static_cast<float>(score.quality)) != 0)
        content_fail(path + ": the encoder refuses rate " + std::to_string(score.rate));
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", score.title.c_str());
    vorbis_comment_add_tag(&comment, "ARTIST", "Ombrel");

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, score.serial);

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        content_fail("cannot write " + path);
    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    vorbis_out_pages(stream, file, true);  // the audio starts on a page of its own

    size_t frames = samples.size() / 2;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        size_t count = std::min<size_t>(VORBIS_OUT_CHUNK, frames - done);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, VORBIS_OUT_CHUNK);
            for (size_t i = 0; i < count; i++) {
                buffer[0][i] = samples[2 * (done + i)];
                buffer[1][i] = samples[2 * (done + i) + 1];
            }
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                vorbis_out_pages(stream, file, false);
                ended = ended || packet.e_o_s;
            }
        }
        if (count == 0 && !ended)
            ended = ogg_stream_eos(&stream) != 0;
    }
    vorbis_out_pages(stream, file, true);
    bool failed = std::fclose(file) != 0;

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    if (failed)
        content_fail("cannot write " + path);
}
