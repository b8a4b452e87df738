#pragma once
// A desktop of a test's own: data and config folders, a PATH folder and the ".dcv" association,
// so that the viewer lookup (and the xdg-mime it runs) sees nothing of the machine's own
// associations. Shared by the tests of the lookup, the page flow and the command line.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tabulor::testing {

class TPrivateDesktop {
public:
    // Everything lives below `root`: config/ (XDG_CONFIG_HOME), share/ (XDG_DATA_HOME),
    // system/ (XDG_DATA_DIRS), bin/ (first on PATH).
    explicit TPrivateDesktop(std::filesystem::path root) : root_(std::move(root))
    {
        for (const char* folder : {"config", "share/applications", "system/applications", "bin"})
            std::filesystem::create_directories(root_ / folder);
    }

    const std::filesystem::path& root() const { return root_; }

    // An executable script at `relativePath` below the root that records how it was started:
    // its argument count, each argument on a line of its own, PV_MODE from its environment and
    // where its standard output and error go.
    std::string AddViewer(const std::string& relativePath) const
    {
        const std::filesystem::path script = root_ / relativePath;
        std::filesystem::create_directories(script.parent_path());
        const std::string record = (root_ / "record").string();
        std::ofstream(script) << "#!/bin/sh\nout=$(readlink /proc/$$/fd/1); err=$(readlink /proc/$$/fd/2)\n"
                                 "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; "
                                 "echo \"PV_MODE=$PV_MODE\"; echo \"streams=$out $err\"; } > '"
                              << record << ".part' && mv '" << record << ".part' '" << record
                              << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        return script.string();
    }

    // A desktop file with `execLine` declaring the ".dcv" type, at `relativePath` below the
    // applications folder of the data home (or of the data dirs, `system`), made the default
    // for the type in mimeapps.list under `desktopId`.
    void Register(const std::string& desktopId, const std::string& relativePath,
                  const std::string& execLine, bool system = false) const
    {
        const std::filesystem::path file =
            root_ / (system ? "system" : "share") / "applications" / relativePath;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=Plotvue\nExec=" << execLine
                            << "\nMimeType=application/x-veltrin-dcv;\n"
                               "[Desktop Action Other]\nExec=/wrong %f\n";
        std::ofstream(root_ / "config" / "mimeapps.list")
            << "[Default Applications]\napplication/x-veltrin-dcv=" << desktopId << "\n";
    }

    // The variables that point a process at this desktop; an empty value means unset.
    std::vector<std::string> Environment() const
    {
        const std::string r = root_.string();
        return {"PATH=" + r + "/bin:/usr/bin:/bin", "XDG_CONFIG_HOME=" + r + "/config",
                "XDG_CONFIG_DIRS=" + r + "/no-config", "XDG_DATA_HOME=" + r + "/share",
                "XDG_DATA_DIRS=" + r + "/system", "XDG_CURRENT_DESKTOP=", "XDG_MENU_PREFIX=",
                "KDE_FULL_SESSION=", "GNOME_DESKTOP_SESSION_ID=", "MATE_DESKTOP_SESSION_ID=",
                "DESKTOP_SESSION="};
    }

    // What the viewer recorded, one item a line. The detached viewer starts when the machine gets
    // to it: on a loaded one that may take seconds, so the wait is long; a viewer that runs ends it.
    std::string Recorded() const
    {
        for (int i = 0; i < 3000; ++i) {
            std::ifstream in(root_ / "record");
            if (in)
                return std::string(std::istreambuf_iterator<char>(in), {});
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "(the viewer did not run)";
    }

private:
    std::filesystem::path root_;
};

// Sets variables ("NAME=value", an empty value unsets) for the life of a scope.
class TScopedEnvironment {
public:
    explicit TScopedEnvironment(const std::vector<std::string>& assignments)
    {
        for (const std::string& a : assignments) {
            const std::string name = a.substr(0, a.find('='));
            const std::string value = a.substr(a.find('=') + 1);
            if (!saved_.count(name)) {
                const char* old = std::getenv(name.c_str());
                saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
            }
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~TScopedEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace tabulor::testing
