// Ogg Vorbis writer; see vorbis_out.h.
#include "vorbis_out.h"

#include <algorithm>
#include <vorbis/vorbisenc.h>

namespace {

constexpr int VORBIS_OUT_CHUNK = 1024;  // frames handed to the encoder at a time

bool vorbis_out_pages(ogg_stream_state& stream, FILE* file, bool flush)
{
    bool written = true;
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        written = std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), file) ==
                      static_cast<size_t>(page.header_len) &&
                  written;
        written = std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), file) ==
                      static_cast<size_t>(page.body_len) &&
                  written;
    }
    return written;
}

}  // namespace

VorbisOutResult vorbis_out_encode(FILE* file, const VorbisOutStream& out, const std::vector<float>& samples)
{
    vorbis_info info;
    vorbis_info_init(&info);
    if (out.channels <= 0 || vorbis_encode_init_vbr(&info, out.channels, out.rate, out.quality) != 0) {
        vorbis_info_clear(&info);
        return VORBIS_OUT_REFUSED;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const auto& [tag, value] : out.tags)
        vorbis_comment_add_tag(&comment, tag.c_str(), value.c_str());

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, out.serial);

    ogg_packet identification, comments, codebooks;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &comments, &codebooks);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &comments);
    ogg_stream_packetin(&stream, &codebooks);
    bool written = vorbis_out_pages(stream, file, true);  // the audio starts on a page of its own

    const size_t channels = static_cast<size_t>(out.channels);
    const size_t frames = samples.size() / channels;
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        size_t count = std::min<size_t>(VORBIS_OUT_CHUNK, frames - done);
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, VORBIS_OUT_CHUNK);
            for (size_t i = 0; i < count; i++)
                for (size_t c = 0; c < channels; ++c)
                    buffer[c][i] = samples[channels * (done + i) + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                written = vorbis_out_pages(stream, file, false) && written;
                ended = ended || packet.e_o_s;
            }
        }
        if (count == 0 && !ended)
            ended = ogg_stream_eos(&stream) != 0;
    }
    written = vorbis_out_pages(stream, file, true) && written;

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return written ? VORBIS_OUT_WRITTEN : VORBIS_OUT_WRITE_FAILED;
}
