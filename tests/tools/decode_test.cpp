// `ombrel decode`: PPM and PGM output of the decoder's bytes, the reference switch, the
// one-line refusals, and pictures from ImageMagick's encoder decoded alike by both; and
// the usage errors of the tool and its commands.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "image/jpeg_fixtures.h"
#include "support/temp_dir.h"

namespace {

int run(const std::string& arguments)
{
    const std::string command = std::string(OMBREL_TOOL_PATH) + " " + arguments + " 2> err.txt";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

FixtureOptions options(bool grey)
{
    FixtureOptions o;
    o.width = 37;
    o.height = 21;
    o.grey = grey;
    return o;
}

// A colour picture as PPM, a grey one as PGM: the header, then the decoder's bytes, from
// the engine and from the reference alike.
TEST(ToolDecode, PicturesAsPpmOrPgm)
{
    const struct {
        bool grey;
        const char* out;
        const char* header;
    } cases[] = {{false, "out.ppm", "P6\n37 21\n255\n"}, {true, "out.pgm", "P5\n37 21\n255\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        TempWorkDir dir;
        const std::string file = fixture_jpeg(options(c.grey));
        write_file("in.jpg", file);
        const Decoded decoded = decode_engine(file);
        ASSERT_TRUE(decoded.ok);
        const std::string expected = c.header + std::string(decoded.pixels.begin(), decoded.pixels.end());
        for (const char* flag : {"", "--reference "}) {
            ASSERT_EQ(run(std::string("decode ") + flag + "in.jpg " + c.out), 0) << flag << read_file("err.txt");
            EXPECT_EQ(read_file(c.out), expected) << flag;
        }
    }
}

TEST(ToolDecode, RefusalsNameTheFileAndTheReason)
{
    TempWorkDir dir;
    std::string progressive = fixture_jpeg(options(false));
    progressive[progressive.find("\xFF\xC0") + 1] = '\xC2';
    write_file("progressive.jpg", progressive);
    write_file("text.jpg", "hello");
    struct Case {
        const char* file;
        const char* reason;
    };
    std::filesystem::create_directory("folder.jpg");
    ASSERT_EQ(mkfifo("fifo.jpg", 0644), 0);
    for (const Case& c : {Case{"progressive.jpg", "not a baseline JPEG"}, Case{"text.jpg", "expected a marker"},
                          Case{"missing.jpg", "cannot open the file"}, Case{"folder.jpg", "is a directory"},
                          Case{"fifo.jpg", "not a regular file"}}) {
        for (const char* flag : {"", "--reference "}) {
            EXPECT_EQ(run(std::string("decode ") + flag + c.file + " out.ppm"), 1) << c.file;
            EXPECT_EQ(read_file("err.txt"), std::string("ombrel decode: ") + c.file + ": " + c.reason + "\n");
            EXPECT_FALSE(std::filesystem::exists("out.ppm"));
        }
    }
    write_file("in.jpg", fixture_jpeg(options(false)));
    EXPECT_EQ(run("decode in.jpg no/such/dir/out.ppm"), 1);
    EXPECT_EQ(read_file("err.txt"), "ombrel decode: no/such/dir/out.ppm: cannot open for writing\n");
}

// The rows are written band by band as they are decoded: a file cut inside its scan
// data gives the engine's bytes, the missing part filled; a large frame that its data
// cannot hold is refused before OUT exists.
TEST(ToolDecode, CutFilesStreamOrAreRefusedBeforeAnyOutput)
{
    TempWorkDir dir;
    FixtureOptions o = options(false);
    o.width = 160;
    o.height = 120;
    const std::string file = fixture_jpeg(o);
    const size_t header_end = file.find("\xFF\xDA") + 14;
    for (const size_t length : {header_end + 100, file.size() / 2, file.size() * 9 / 10}) {
        const std::string cut = file.substr(0, length);
        write_file("cut.jpg", cut);
        const Decoded decoded = decode_engine(cut);
        ASSERT_TRUE(decoded.ok) << length;
        for (const char* flag : {"", "--reference "}) {
            ASSERT_EQ(run(std::string("decode ") + flag + "cut.jpg out.ppm"), 0) << read_file("err.txt");
            EXPECT_EQ(read_file("out.ppm"), "P6\n160 120\n255\n" + std::string(decoded.pixels.begin(), decoded.pixels.end()))
                << length << flag;
        }
    }
    std::filesystem::remove("out.ppm");
    write_file("short.jpg", jpeg_flat_grey(16384, 16384, 145));
    for (const char* flag : {"", "--reference "}) {
        EXPECT_EQ(run(std::string("decode ") + flag + "short.jpg out.ppm"), 1);
        EXPECT_EQ(read_file("err.txt"), "ombrel decode: short.jpg: scan data too short for the frame size\n");
        EXPECT_FALSE(std::filesystem::exists("out.ppm"));
    }
}

// OUT that stops taking bytes part way (a file size limit, with its signal ignored so that
// the write fails instead): exit 1 naming OUT, and the part written is removed.
TEST(ToolDecode, WriteFailureMidStreamRemovesThePartWritten)
{
    TempWorkDir dir;
    FixtureOptions o = options(false);
    o.width = 200;
    o.height = 160;
    write_file("in.jpg", fixture_jpeg(o));
    for (const char* flag : {"", "--reference "}) {
        // 40 blocks of 512 bytes: two of the ten bands of 16 rows (9600 bytes each) fit.
        const std::string command = "trap '' XFSZ; ulimit -f 40; " + std::string(OMBREL_TOOL_PATH) + " decode " + flag + "in.jpg out.ppm 2> err.txt";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << flag;
        EXPECT_EQ(read_file("err.txt"), "ombrel decode: out.ppm: write failed\n") << flag;
        EXPECT_FALSE(std::filesystem::exists("out.ppm")) << flag;
    }
    ASSERT_EQ(run("decode in.jpg out.ppm"), 0) << read_file("err.txt");
    EXPECT_EQ(std::filesystem::file_size("out.ppm"), 15u + 200u * 160u * 3u);
}

// Every usage error of the tool and its commands begins with a line that says what is
// wrong and names the argument; the usage follows.
TEST(ToolUsage, ErrorsNameTheArgument)
{
    TempWorkDir dir;
    const struct {
        const char* arguments;
        const char* first_line;
    } cases[] = {
        {"", "ombrel: no command given"},
        {"frobnicate", "ombrel: unknown command 'frobnicate'"},
        {"decode", "ombrel decode: missing IN.jpg and OUT"},
        {"decode in.jpg", "ombrel decode: missing OUT after 'in.jpg'"},
        {"decode --reference in.jpg", "ombrel decode: missing OUT after 'in.jpg'"},
        {"decode in.jpg out.ppm extra", "ombrel decode: unexpected argument 'extra'"},
        {"decode --fast in.jpg out.ppm", "ombrel decode: unknown option '--fast'"},
        {"shot --data data out.ppm", "ombrel shot: missing --page N"},
        {"shot --page 3 out.ppm", "ombrel shot: missing --data DIR"},
        {"shot --data data --page 3", "ombrel shot: missing OUT.ppm"},
        {"shot --data data --page 10 out.ppm", "ombrel shot: bad value '10' for --page"},
        {"shot --data data --page 3 --size 10 out.ppm", "ombrel shot: bad value '10' for --size"},
        {"shot --data data --page 3 --scroll x out.ppm", "ombrel shot: bad value 'x' for --scroll"},
        {"shot --data data --page 3 --what 1 out.ppm", "ombrel shot: unknown option '--what'"},
        {"shot --data data --page 3 a.ppm b.ppm", "ombrel shot: unexpected argument 'a.ppm'"},
        {"shot --data data --page", "ombrel shot: missing value for --page"},
        {"build", "ombrel build: missing SRC and OUT"},
        {"build src", "ombrel build: missing OUT"},
        {"build src out more", "ombrel build: unexpected argument 'more'"},
        {"build --quick src out", "ombrel build: unknown option '--quick'"},
        {"build src out --depfile", "ombrel build: missing FILE after '--depfile'"},
        {"new", "ombrel new: missing DIR"},
        {"new --here", "ombrel new: unknown option '--here'"},
        {"new a b", "ombrel new: unexpected argument 'b'"},
        {"menu --data", "ombrel menu: missing DIR after '--data'"},
        {"menu --date data", "ombrel menu: unexpected argument '--date'"},
        {"menu --data data more", "ombrel menu: unexpected argument 'more'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.arguments), 2) << c.arguments;
        const std::string said = read_file("err.txt");
        EXPECT_EQ(said.substr(0, said.find('\n')), c.first_line) << c.arguments;
        EXPECT_NE(said.find("\nusage:"), std::string::npos) << c.arguments;
    }
}

// Another encoder's choices (its own tables, sampling notation, restart settings): the
// engine and the reference still give the same bytes.
TEST(ToolDecode, ImageMagickPicturesDecodeAlike)
{
    TempWorkDir dir;
    if (std::system("convert -version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "ImageMagick's convert is not installed";
    const char* settings[] = {
        "-quality 92",
        "-quality 75 -sampling-factor 4:4:4",
        "-quality 60 -sampling-factor 4:2:2",
        "-quality 30 -sampling-factor 2x2 -define jpeg:restart-interval=3",
        "-quality 97 -colorspace Gray",
        "-quality 85 -define jpeg:optimize-coding=true -define jpeg:restart-interval=13",
        "-quality 10",
    };
    int index = 0;
    for (const char* setting : settings) {
        const std::string jpeg = "im" + std::to_string(index++) + ".jpg";
        const std::string make = "convert -size 131x77 -seed 4 plasma:fractal " + std::string(setting) + " " + jpeg;
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
        ASSERT_EQ(run("decode " + jpeg + " fast.ppm"), 0) << setting << ": " << read_file("err.txt");
        ASSERT_EQ(run("decode --reference " + jpeg + " reference.ppm"), 0) << setting;
        const std::string fast = read_file("fast.ppm");
        EXPECT_GT(fast.size(), 131u * 77u);
        EXPECT_TRUE(fast == read_file("reference.ppm")) << setting;
    }
}

}  // namespace
