// No test may touch the user's own files, yet opening the editor creates the user preset folder
// in the documents folder, as the plug-in does for its users. So for this test program the home
// folder is a scratch folder of its own, set before any test runs and removed when it ends.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
class ScratchHome
{
public:
    ScratchHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ondrel-tests-home-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort(); // better no test at all than one that writes into the real home folder
        folder = pattern;
        setenv("HOME", folder.c_str(), 1);
    }

    ~ScratchHome()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

private:
    std::filesystem::path folder;
};

const ScratchHome scratchHome;
} // namespace
