// The Linux folder of `ombrel publish` and its archive; see publish_parts.h.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/publish.h"
#include "tools/publish_parts.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The shared libraries of the program that go with it, by the start of their names: SDL
// and the Ogg and Vorbis decoders, which a desktop may lack. The C and C++ runtimes, the
// window system's and the sound server's libraries, which SDL links, are every desktop's.
constexpr const char* PUBLISH_LIBRARIES[] = {"libSDL2-2.0.so", "libogg.so", "libvorbisidec.so"};

// The shared libraries of `program` whose names PUBLISH_LIBRARIES lists, as the system's
// loader finds them (ldd): their paths.
bool publish_libraries(const fs::path& program, std::vector<fs::path>& found)
{
    const std::string command = "ldd '" + program.string() + "' 2>/dev/null";
    FILE* pipe = program.string().find('\'') == std::string::npos ? popen(command.c_str(), "r") : nullptr;
    if (!pipe)
        return publish_fail("cannot run ldd on " + program.string());
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
        char name[256], path[768];
        if (std::sscanf(line, " %255s => %767s", name, path) != 2 || path[0] != '/')
            continue;
        for (const char* wanted : PUBLISH_LIBRARIES)
            if (std::strncmp(name, wanted, std::strlen(wanted)) == 0)
                found.push_back(path);
    }
    if (pclose(pipe) != 0)
        return publish_fail("ldd could not list the libraries of " + program.string());
    return true;
}

}  // namespace

bool publish_linux(const fs::path& program, const fs::path& folder, const std::string& name)
{
    std::error_code error;
    const fs::path engine = folder / "engine";
    fs::create_directories(engine / "lib", error);
    if (error || !fs::copy_file(program, engine / "wellnote", fs::copy_options::overwrite_existing, error))
        return publish_fail((engine / "wellnote").string() + ": cannot be copied from " + program.string());
    std::vector<fs::path> libraries;
    if (!publish_libraries(program, libraries))
        return false;
    for (const fs::path& library : libraries)
        if (!fs::copy_file(fs::canonical(library, error), engine / "lib" / library.filename(),
                           fs::copy_options::overwrite_existing, error))
            return publish_fail((engine / "lib" / library.filename()).string() + ": cannot be copied from " +
                                library.string());
    const fs::path launcher = folder / name;
    if (!publish_write(launcher, publish_launcher(name)))
        return false;
    fs::permissions(launcher, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add, error);
    return !error || publish_fail(launcher.string() + ": cannot be made executable");
}

// OUT/NAME-linux.tar.gz from OUT/linux, its files under NAME/ and owned by no one in
// particular, in the order of their names.
bool publish_archive(const fs::path& out, const std::string& name)
{
    const std::string archive = (out / (name + "-linux.tar.gz")).string();
    const std::string transform = "s,^linux," + name + ",";
    const std::string folder = out.string();
    std::vector<std::string> words = {"tar", "--create", "--gzip", "--file", archive, "--sort=name", "--owner=0",
                                      "--group=0", "--numeric-owner", "--transform", transform, "-C", folder,
                                      "linux"};
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    pid_t child;
    int status = 0;
    if (posix_spawnp(&child, "tar", nullptr, nullptr, arguments.data(), environ) != 0)
        return publish_fail("cannot run tar to make " + archive);
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return publish_fail("tar could not make " + archive);
    return true;
}
