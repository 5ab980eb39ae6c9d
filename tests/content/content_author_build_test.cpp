// An author's own pictures and recordings through `ombrel build`, on the starter issue of
// `ombrel new`: a page's picture is set centred as the figures' light and shadow; each kind
// of recording at each rate becomes a stereo track at a rate the engine plays, of the
// recording's length and carrying its signal; and a file that is missing, broken or past a
// bound stops the build with the line, the file and the reason.
#include "support/jpeg_encode.h"
#include "support/temp_dir.h"
#include "support/tremor_decode.h"

#include "app/issue.h"
#include "image/image.h"
#include "recording_signal.h"

#include <gtest/gtest.h>
#include <png.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The starter issue in `issue`, built into `out` by build(); standard error in err.txt.
class ContentAuthorBuild : public testing::Test {
protected:
    TempWorkDir dir;
    void SetUp() override { ASSERT_EQ(shell(std::string(OMBREL_TOOL_PATH) + " new issue > /dev/null"), 0); }
    int build() { return shell(std::string(OMBREL_TOOL_PATH) + " build issue out 2> err.txt"); }
};

// Replaces `original` in the issue's file `name` by `replacement`.
void edit(const std::string& name, const std::string& original, const std::string& replacement)
{
    std::string text = read_file("issue/" + name);
    const size_t at = text.find(original);
    ASSERT_NE(at, std::string::npos) << original << " is not in " << name;
    write_file("issue/" + name, text.replace(at, original.size(), replacement));
}

// A test recording of the known signal, written by make_recording.
void make_recording(const std::string& path, const std::string& kind, int rate, int channels, double seconds)
{
    ASSERT_EQ(shell(std::string(MAKE_RECORDING_PATH) + " " + path + " " + kind + " " + std::to_string(rate) + " " +
                    std::to_string(channels) + " " + std::to_string(seconds)),
              0);
}

// Half black and half white, 96 x 48: set at its own size, its halves take the figures'
// box tone (70) and line tone (235), the page around it stays neutral (128). The picture
// fills whole blocks of the page's JPEG, so that the checks away from its edges and rim
// see none of the blocks' ringing.
TEST_F(ContentAuthorBuild, APagesPictureIsSetCentredInTheFiguresTones)
{
    {
        FILE* file = std::fopen("issue/pictures/halves.png", "wb");
        ASSERT_NE(file, nullptr);
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_init_io(png, file);
        png_set_IHDR(png, info, 96, 48, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(96, 0);
        std::fill(row.begin() + 48, row.end(), 255);
        for (int y = 0; y < 48; y++)
            png_write_row(png, row.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
    }
    write_file("issue/pages/first.txt", "@nopanel\n@at 48\n@picture pictures/halves.png 96 48\n");
    ASSERT_EQ(build(), 0) << read_file("err.txt");
    Image* page = image_load("out/first.jpg", IMAGE_GREY);
    ASSERT_NE(page, nullptr);
    auto tone = [&](int x, int y) { return int(page->pixels[size_t(y) * page->width + x]); };
    // The picture spans columns 272 to 367 and rows 48 to 95; its rim reaches two pixels out.
    const struct {
        int x0, x1, y0, y1, tone;
    } areas[] = {{276, 316, 52, 92, 70},    {324, 364, 52, 92, 235},   {0, 256, 0, 300, 128},
                 {384, 640, 0, 300, 128}, {256, 384, 0, 32, 128}, {256, 384, 112, 300, 128}};
    for (const auto& area : areas)
        for (int y = area.y0; y < area.y1; y++)
            for (int x = area.x0; x < area.x1; x++)
                ASSERT_NEAR(tone(x, y), area.tone, 3) << "at " << x << ", " << y;
    image_free(page);
}

// The starter's picture background: its 320 x 200 picture scaled to 640 wide, in proportion.
TEST_F(ContentAuthorBuild, APictureBackgroundTakesItsSizeLine)
{
    ASSERT_EQ(build(), 0) << read_file("err.txt");
    Image* background = image_load("out/harbour.jpg", IMAGE_RGB);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->width, 640);
    EXPECT_EQ(background->height, 400);
    image_free(background);
    edit("backgrounds.txt", "size 640 0\n", "");
    ASSERT_EQ(build(), 0) << read_file("err.txt");
    background = image_load("out/harbour.jpg", IMAGE_RGB);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->width, 320) << "without a size line, its own size";
    EXPECT_EQ(background->height, 200);
    image_free(background);
}

struct RecordingCase {
    const char* name;
    const char* kind;  // make_recording's
    int rate;
    int channels;
    long track_rate;  // the built track's
};

void PrintTo(const RecordingCase& c, std::ostream* out)
{
    *out << c.kind << " " << c.rate << " Hz, " << c.channels << " channels";
}

class ContentAuthorRecording : public ContentAuthorBuild, public testing::WithParamInterface<RecordingCase> {};

TEST_P(ContentAuthorRecording, BecomesAStereoTrackOfItsLengthAndSignal)
{
    const RecordingCase& c = GetParam();
    constexpr double SECONDS = 3;
    const std::string name = std::string("recordings/test.") + (c.kind[0] == 'w' ? "wav" : c.kind);
    make_recording("issue/" + name, c.kind, c.rate, c.channels, SECONDS);
    edit("issue.txt", "track theme.txt\ntrack recordings/harbour.wav\n", "track " + name + "\n");
    ASSERT_EQ(build(), 0) << read_file("err.txt");
    Issue issue;
    char reason[256] = "";
    ASSERT_EQ(issue_load("out", &issue, reason, sizeof reason), ISSUE_READ) << reason;
    ASSERT_EQ(issue.track_count, 1);
    EXPECT_STREQ(issue.tracks[0], "test.ogg");

    const ReferenceTrack track = tremor_decode("out/test.ogg");
    ASSERT_EQ(track.channels, 2);
    EXPECT_EQ(track.rate, c.track_rate);
    const size_t frames = track.samples.size() / 2;
    EXPECT_EQ(frames, size_t(std::lround(SECONDS * c.track_rate)));
    // Each side against the signal at its time: a mono recording plays on both.
    for (int side = 0; side < 2; side++) {
        double both = 0, built = 0, wanted = 0;
        for (size_t n = 0; n < frames; n++) {
            const double got = track.samples[2 * n + side] / 32768.0;
            const double want = recording_signal(std::min(side, c.channels - 1), double(n) / c.track_rate);
            both += got * want;
            built += got * got;
            wanted += want * want;
        }
        EXPECT_GT(both / std::sqrt(built * wanted), 0.97) << "side " << side;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ContentAuthorRecording,
    testing::Values(RecordingCase{"Wav16At44100", "wav16", 44100, 2, 44100},
                    RecordingCase{"Wav16At22050Mono", "wav16", 22050, 1, 22050},
                    RecordingCase{"Wav16At48000", "wav16", 48000, 2, 44100},
                    RecordingCase{"WavFloatAt44100Mono", "wavfloat", 44100, 1, 44100},
                    RecordingCase{"WavFloatAt22050", "wavfloat", 22050, 2, 22050},
                    RecordingCase{"WavFloatAt48000", "wavfloat", 48000, 2, 44100},
                    RecordingCase{"FlacAt44100", "flac", 44100, 2, 44100},
                    RecordingCase{"FlacAt22050", "flac", 22050, 2, 22050},
                    RecordingCase{"FlacAt48000Mono", "flac", 48000, 1, 44100},
                    RecordingCase{"OggAt44100", "ogg", 44100, 2, 44100},
                    RecordingCase{"OggAt22050Mono", "ogg", 22050, 1, 22050},
                    RecordingCase{"OggAt48000", "ogg", 48000, 2, 44100},
                    RecordingCase{"Wav16At16000Mono", "wav16", 16000, 1, 22050},
                    RecordingCase{"Wav16At96000", "wav16", 96000, 2, 44100}),
    [](const testing::TestParamInfo<RecordingCase>& info) { return std::string(info.param.name); });

struct FaultCase {
    const char* name;
    std::function<void()> make;  // breaks the starter issue
    std::vector<const char*> messages;  // each in the error line
};

void PrintTo(const FaultCase& c, std::ostream* out)
{
    *out << c.name;
}

class ContentAuthorFault : public ContentAuthorBuild, public testing::WithParamInterface<FaultCase> {};

TEST_P(ContentAuthorFault, StopsTheBuildWithTheFileAndTheReason)
{
    GetParam().make();
    EXPECT_EQ(build(), 1);
    const std::string error = read_file("err.txt");
    for (const char* message : GetParam().messages)
        EXPECT_NE(error.find(message), std::string::npos) << message << "\n" << error;
    EXPECT_FALSE(fs::exists("out/" + std::string(ISSUE_FILE))) << "a build that stops writes no manifest";
}

// The background's picture replaced by `bytes` in a file of its own (the first page shows
// the starter's picture too).
void background_picture(const std::string& name, const std::string& bytes)
{
    write_file("issue/pictures/" + name, bytes);
    edit("backgrounds.txt", "picture pictures/harbour.png", "picture pictures/" + name);
}

void truncated_jpeg()
{
    JpegEncodeOptions options;
    options.width = 64;
    options.height = 64;
    background_picture("cut.jpg", jpeg_encode(std::vector<uint8_t>(64 * 64 * 3, 90), options).substr(0, 400));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentAuthorFault,
    testing::Values(
        FaultCase{"MissingBackgroundPicture",
                  [] { edit("backgrounds.txt", "pictures/harbour.png", "pictures/none.png"); },
                  {"backgrounds.txt:", ": pictures/none.png: cannot open: No such file or directory"}},
        FaultCase{"CutPng",
                  [] { background_picture("cut.png", read_file("issue/pictures/harbour.png").substr(0, 600)); },
                  {"backgrounds.txt:", ": pictures/cut.png: the file ends before its picture does"}},
        FaultCase{"TextAsAPicture", [] { background_picture("text.png", "not a picture\n"); },
                  {"backgrounds.txt:", ": pictures/text.png: not a PNG or JPEG picture"}},
        FaultCase{"CutPagePicture", [] { write_file("issue/pictures/harbour.png", "\x89PNG\r\n\x1a\n"); },
                  {"first.txt:", ": pictures/harbour.png: the file ends before its picture does"}},
        FaultCase{"CutJpeg", truncated_jpeg, {"backgrounds.txt:", ": pictures/cut.jpg: Premature end of JPEG file"}},
        FaultCase{"BackgroundTooLarge", [] { edit("backgrounds.txt", "size 640 0", "size 20000 0"); },
                  {"backgrounds.txt:", "pictures/harbour.png would be 20000 x 12500 pixels; the engine shows "
                                       "backgrounds of at most 16384 a side"}},
        FaultCase{"PictureWithANoiseLine",
                  [] { edit("backgrounds.txt", "size 640 0", "size 640 0\nnoise 3 3 2 0.35 11"); },
                  {"backgrounds.txt:", "a picture background takes file, picture, size and quality lines, not 'noise'"}},
        FaultCase{"MissingPagePicture", [] { edit("pages/first.txt", "pictures/harbour.png", "pictures/none.png"); },
                  {"first.txt:", ": pictures/none.png: cannot open: No such file or directory"}},
        FaultCase{"PagePictureTooWide", [] { edit("pages/first.txt", "harbour.png 320 0", "harbour.png 700 0"); },
                  {"first.txt:", ": pictures/harbour.png would be 700 pixels wide; the page is 640"}},
        FaultCase{"PagePictureWithoutSize", [] { edit("pages/first.txt", "harbour.png 320 0", "harbour.png"); },
                  {"first.txt:", ": a page picture is: @picture FILE WIDTH HEIGHT"}},
        FaultCase{"MissingRecording", [] { fs::remove("issue/recordings/harbour.wav"); },
                  {"issue.txt:", ": no file 'recordings/harbour.wav' in"}},
        FaultCase{"TextAsARecording", [] { write_file("issue/recordings/harbour.wav", "not a sound\n"); },
                  {"issue.txt:", ": recordings/harbour.wav: Format not recognised."}},
        FaultCase{"ThreeChannels", [] { make_recording("issue/recordings/harbour.wav", "wav16", 44100, 3, 1); },
                  {"issue.txt:", ": recordings/harbour.wav: 3 channels; the engine plays mono or stereo"}},
        FaultCase{"LongerThanATrack", [] { make_recording("issue/recordings/harbour.wav", "wav16", 1000, 1, 601); },
                  {"issue.txt:", ": recordings/harbour.wav: longer than a track's 600 seconds"}},
        FaultCase{"RecordingNamedAsTheScoresTrack",
                  [] {
                      fs::rename("issue/recordings/harbour.wav", "issue/recordings/theme.wav");
                      edit("issue.txt", "track recordings/harbour.wav", "track recordings/theme.wav");
                  },
                  {"issue.txt:", ": 'theme.ogg' is written by", "theme.txt:"}}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

}  // namespace
