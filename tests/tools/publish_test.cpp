// `ombrel publish` and `ombrel pack`: a published starter issue holds every file a static
// host and a Linux reader need, the site's engine files as the engine folder has them and
// its page titled with the issue, the hosts' header files ask for both isolation headers,
// the data package unpacks to the data folder byte for byte, the Linux folder's launcher
// starts its program from anywhere, and its archive unpacks into a folder of the issue's
// name. A missing engine is named with what it lacks, and a folder that is not a publish's
// is never cleared.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

int run(const std::string& command)
{
    const int status = std::system((command + " >out.txt 2>err.txt").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int ombrel(const std::string& arguments)
{
    return run(std::string(OMBREL_TOOL_PATH) + " " + arguments);
}

void write_file(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The files of a folder and below, by their paths inside it, with their bytes.
std::map<std::string, std::string> folder_files(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(folder).generic_string()] = read_file(entry.path());
    return files;
}

// A data package unpacked by its loader's file list: each name with its bytes of data.data.
std::map<std::string, std::string> unpack(const fs::path& site, size_t& declared_size)
{
    const std::string loader = read_file(site / "data.js");
    const std::string package = read_file(site / "data.data");
    std::smatch size;
    declared_size = std::regex_search(loader, size, std::regex(R"(const size = (\d+);)")) ? std::stoul(size[1]) : 0;
    std::map<std::string, std::string> files;
    const std::regex entry(R"re(\["([^"\\]*)", (\d+), (\d+)\])re");
    for (auto it = std::sregex_iterator(loader.begin(), loader.end(), entry); it != std::sregex_iterator(); ++it) {
        const size_t start = std::stoul((*it)[2]);
        const size_t end = std::stoul((*it)[3]);
        files[(*it)[1]] = end <= package.size() && start <= end ? package.substr(start, end - start) : "<out of range>";
    }
    return files;
}

// A web engine folder as the web build leaves it: its files, an extra one the site takes
// too, and a data package of another issue, which the site must not take.
const std::map<std::string, std::string> ENGINE_FILES = {
    {"index.html", "<html><head><title>Wellnote #1 (2006)</title></head>"
                   "<body><canvas aria-label=\"Wellnote #1 (2006)\"></canvas></body></html>\n"},
    {"manifest.webmanifest", "{\n  \"name\": \"Wellnote #1 (2006)\",\n  \"short_name\": \"Wellnote #1\",\n"
                             "  \"start_url\": \"./\"\n}\n"},
    {"page.js", "// page\n"},
    {"wellnote.js", "// program\n"},
    {"wellnote.wasm", std::string("\0asm\1\0\0\0", 8)},
    {"wellnote.worker.js", "// worker\n"},
    {"extra.css", "body {}\n"},
};

void make_engine(const fs::path& folder)
{
    for (const auto& [name, bytes] : ENGINE_FILES)
        write_file(folder / name, bytes);
    write_file(folder / "data.js", "// another issue's loader\n");
    write_file(folder / "data.data", "another issue's data");
}

class ToolPublish : public testing::Test {
protected:
    TempWorkDir dir;
    void SetUp() override
    {
        make_engine("engine");
        ASSERT_EQ(ombrel("new starter"), 0) << read_file("err.txt");
    }
    int publish(const std::string& out)
    {
        return ombrel("publish --web engine --program " OMBREL_ENGINE_PROGRAM_PATH " starter " + out);
    }
};

TEST_F(ToolPublish, WritesTheSiteAndTheLinuxFolder)
{
    ASSERT_EQ(publish("out"), 0) << read_file("err.txt");

    std::set<std::string> site_names;
    for (const auto& [name, bytes] : folder_files("out/site"))
        site_names.insert(name);
    EXPECT_EQ(site_names, (std::set<std::string>{"index.html", "page.js", "wellnote.js", "wellnote.wasm",
                                                 "wellnote.worker.js", "extra.css", "data.js", "data.data",
                                                 "_headers", ".htaccess", "vercel.json", "firebase.json",
                                                 "README.txt", "text.html", "manifest.webmanifest"}));
    EXPECT_NE(read_file("out/site/text.html").find("<title>My issue #1</title>"), std::string::npos)
        << "the site's text edition is the issue's";
    for (const auto& [name, bytes] : ENGINE_FILES) {
        if (name != "index.html" && name != "manifest.webmanifest") {
            EXPECT_EQ(read_file("out/site/" + name), bytes) << name;
        }
    }
    EXPECT_EQ(read_file("out/site/index.html"), "<html><head><title>My issue #1</title></head>"
                                                "<body><canvas aria-label=\"My issue #1\"></canvas></body></html>\n");
    EXPECT_EQ(read_file("out/site/manifest.webmanifest"),
              "{\n  \"name\": \"My issue #1\",\n  \"short_name\": \"My issue #1\",\n  \"start_url\": \"./\"\n}\n")
        << "the app is named after the issue";

    const std::map<std::string, std::string> data = folder_files("out/linux/data");
    ASSERT_TRUE(data.count("issue.dat"));
    size_t declared = 0;
    EXPECT_EQ(unpack("out/site", declared), data) << "the data package holds the data folder byte for byte";
    EXPECT_EQ(declared, fs::file_size("out/site/data.data"));

    EXPECT_EQ(read_file("out/linux/engine/wellnote"), read_file(OMBREL_ENGINE_PROGRAM_PATH));
    EXPECT_TRUE(fs::exists("out/linux/engine/lib/libSDL2-2.0.so.0"));
    EXPECT_TRUE(fs::exists("out/linux/engine/lib/libogg.so.0"));
    ASSERT_TRUE(fs::exists("out/my-issue-1-linux.tar.gz"));

    // The archive unpacked elsewhere: its launcher starts the program from another folder.
    ASSERT_EQ(run("mkdir reader && tar -xzf out/my-issue-1-linux.tar.gz -C reader"), 0) << read_file("err.txt");
    EXPECT_EQ(folder_files("reader/my-issue-1/data"), data);
    ASSERT_EQ(run("(cd / && env -i HOME=" + dir.path().string() + " " +
                  (dir.path() / "reader/my-issue-1/my-issue-1").string() + " --version)"),
              0)
        << read_file("err.txt");
    EXPECT_EQ(read_file("out.txt").rfind("wellnote ", 0), 0u) << read_file("out.txt");
    EXPECT_NE(read_file("reader/my-issue-1/my-issue-1").find("LD_LIBRARY_PATH"), std::string::npos);

    // Published again over itself, the folder is made afresh.
    write_file("out/site/stale.txt", "");
    ASSERT_EQ(publish("out"), 0) << read_file("err.txt");
    EXPECT_FALSE(fs::exists("out/site/stale.txt"));
}

// A title with markup characters and a backslash: references in the page, a JSON escape
// in the app manifest.
TEST_F(ToolPublish, ATitleIsEscapedForThePageAndTheManifest)
{
    std::string manifest = read_file("starter/issue.txt");
    const size_t at = manifest.find("title \"My issue #1\"");
    ASSERT_NE(at, std::string::npos);
    manifest.replace(at, std::string("title \"My issue #1\"").size(), "title \"Tom & <Jerry> \\ 1\"");
    write_file("starter/issue.txt", manifest);
    ASSERT_EQ(publish("out"), 0) << read_file("err.txt");
    EXPECT_EQ(read_file("out/site/index.html"), "<html><head><title>Tom &amp; &lt;Jerry&gt; \\ 1</title></head>"
                                                "<body><canvas aria-label=\"Tom &amp; &lt;Jerry&gt; \\ 1\"></canvas>"
                                                "</body></html>\n");
    EXPECT_EQ(read_file("out/site/manifest.webmanifest"), "{\n  \"name\": \"Tom & <Jerry> \\\\ 1\",\n"
                                                          "  \"short_name\": \"Tom & <Jerry> \\\\ 1\",\n"
                                                          "  \"start_url\": \"./\"\n}\n");
}

TEST_F(ToolPublish, EveryHostsFileAsksForBothIsolationHeaders)
{
    ASSERT_EQ(publish("out"), 0) << read_file("err.txt");
    const std::regex headers[] = {std::regex("Cross-Origin-Opener-Policy[\",: ]+(value\": \")?same-origin"),
                                  std::regex("Cross-Origin-Embedder-Policy[\",: ]+(value\": \")?require-corp")};
    for (const char* file : {"_headers", ".htaccess", "vercel.json", "firebase.json", "README.txt"}) {
        const std::string text = read_file(fs::path("out/site") / file);
        for (const std::regex& header : headers)
            EXPECT_TRUE(std::regex_search(text, header)) << file << ":\n" << text;
    }
    EXPECT_EQ(read_file("out/site/_headers").rfind("/*\n", 0), 0u) << "every path of the site";
}

TEST_F(ToolPublish, NamesWhatIsMissingAndKeepsForeignFolders)
{
    fs::create_directories("lacking");
    write_file("lacking/index.html", "<title></title>");
    struct Case {
        const char* arguments;
        const char* environment;
        const char* said;
    };
    const Case cases[] = {
        {"--web nowhere", "", "nowhere: no such folder"},
        {"--web lacking", "", "lacking: no page.js"},
        {"", "OMBREL_WEB_ENGINE=lacking", "lacking: no page.js"},
        {"--web engine --program nowhere", "", "nowhere: no such file"},
        {"--web engine --program engine/page.js", "", "engine/page.js: not executable"},
    };
    for (const Case& c : cases) {
        const std::string command = std::string("env ") + c.environment + " " + OMBREL_TOOL_PATH + " publish " +
                                    c.arguments + " starter out";
        EXPECT_EQ(run(command), 1) << c.arguments;
        EXPECT_NE(read_file("err.txt").find(c.said), std::string::npos) << c.arguments << ": " << read_file("err.txt");
        EXPECT_FALSE(fs::exists("out")) << c.arguments << ": nothing is written without an engine";
    }
    write_file("mine/notes.txt", "an author's notes");
    EXPECT_EQ(publish("mine"), 1);
    EXPECT_NE(read_file("err.txt").find("notes.txt"), std::string::npos) << read_file("err.txt");
    EXPECT_EQ(read_file("mine/notes.txt"), "an author's notes");
}

TEST(ToolPack, UnpacksToTheFolderItPacked)
{
    TempWorkDir dir;
    write_file("data/b.bin", std::string("\0\1\2\xff", 4));
    write_file("data/a.txt", "hello");
    write_file("data/empty", "");
    write_file("data/sub/deeper.txt", "below");
    ASSERT_EQ(ombrel("pack data site"), 0) << read_file("err.txt");
    size_t declared = 0;
    EXPECT_EQ(unpack("site", declared), folder_files("data"));
    EXPECT_EQ(declared, 14u);
    EXPECT_EQ(ombrel("pack nowhere site"), 1);
    EXPECT_NE(read_file("err.txt").find("nowhere"), std::string::npos) << read_file("err.txt");
    EXPECT_EQ(ombrel("pack data"), 2);
}

}  // namespace
