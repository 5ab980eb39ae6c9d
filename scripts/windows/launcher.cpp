// Starts Wellnote #1 as the installer put it, from its Start menu entry. The program reads
// data/ and prop_config in its working folder and writes log.txt and its marker files
// there, and no user may write in Program Files; so each user gets a working folder of
// their own, %LOCALAPPDATA%\Wellnote, made when missing, and the program starts there with
// --data naming the data installed beside this launcher. The launcher's own arguments
// follow, so a shortcut or cmd may add flags, and its standard handles are the program's.
// It waits for the program and ends with its exit status; what cannot be done is said in
// a box and ends it with status 1.
#include <windows.h>
#include <shlobj.h>

#include <string>

static constexpr const wchar_t* LAUNCHER_TITLE = L"Wellnote #1";
static constexpr const wchar_t* LAUNCHER_WORK_FOLDER = L"Wellnote";
static constexpr const wchar_t* LAUNCHER_PROGRAM = L"wellnote.exe";
static constexpr const wchar_t* LAUNCHER_DATA = L"data";

static int launcher_fail(const std::wstring& text)
{
    MessageBoxW(nullptr, text.c_str(), LAUNCHER_TITLE, MB_OK | MB_ICONERROR);
    return 1;
}

// The system's sentence for an error code, without its line end.
static std::wstring launcher_reason(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring reason = length ? std::wstring(text, length) : L"error " + std::to_wstring(error);
    LocalFree(text);
    while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L' '))
        reason.pop_back();
    return reason;
}

// The folder this exe is in, without a closing backslash; empty when the system cannot say.
static std::wstring launcher_own_folder()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\'));
}

static bool launcher_blank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// What follows the program's name in a command line, without the blanks before it.
// Windows ends that name at the closing quote when it opens with one, otherwise at the
// first blank.
static const wchar_t* launcher_arguments(const wchar_t* line)
{
    if (*line == L'"') {
        ++line;
        while (*line && *line != L'"')
            ++line;
        if (*line)
            ++line;
    } else {
        while (*line && !launcher_blank(*line))
            ++line;
    }
    while (launcher_blank(*line))
        ++line;
    return line;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    const std::wstring folder = launcher_own_folder();
    if (folder.empty())
        return launcher_fail(L"The launcher cannot find the folder it was installed in: " +
                             launcher_reason(GetLastError()));
    wchar_t local[MAX_PATH];
    const HRESULT found = SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                           SHGFP_TYPE_CURRENT, local);
    if (FAILED(found))
        return launcher_fail(L"Windows gives no local application data folder for you, where the working folder "
                             L"of Wellnote #1 goes: " + launcher_reason(DWORD(found)));
    const std::wstring work = std::wstring(local) + L"\\" + LAUNCHER_WORK_FOLDER;
    if (!CreateDirectoryW(work.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return launcher_fail(L"Cannot create the working folder " + work + L": " + launcher_reason(GetLastError()));

    const std::wstring program = folder + L"\\" + LAUNCHER_PROGRAM;
    std::wstring command = L"\"" + program + L"\" --data \"" + folder + L"\\" + LAUNCHER_DATA + L"\"";
    const wchar_t* arguments = launcher_arguments(GetCommandLineW());
    if (*arguments)
        command += std::wstring(L" ") + arguments;
    STARTUPINFOW start{};
    start.cb = sizeof start;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, work.c_str(), &start,
                        &process))
        return launcher_fail(L"Cannot start " + program + L" in " + work + L": " + launcher_reason(GetLastError()));
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    return int(status);
}
