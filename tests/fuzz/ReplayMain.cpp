// Runs a fuzz target over stored inputs without the fuzzer: each file named on the command line,
// or each file below a folder named there, goes through the target once, in name order. The
// target's checks abort on the first input that fails them, so any exit but 0 is a failure. The
// ordinary test build runs every target over its seed corpus this way, so each kept finding stays
// a regression test with its input as the fixture.
#include "fuzz/FuzzRig.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main (int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;

    for (int i = 1; i < argc; ++i)
    {
        const fs::path named (argv[i]);

        if (fs::is_directory (named))
        {
            for (const auto& entry : fs::recursive_directory_iterator (named))
                if (entry.is_regular_file())
                    inputs.push_back (entry.path());
        }
        else if (fs::is_regular_file (named))
        {
            inputs.push_back (named);
        }
        else
        {
            std::fprintf (stderr, "no such input: %s\n", argv[i]);
            return 2;
        }
    }

    if (inputs.empty())
    {
        std::fprintf (stderr, "usage: %s <input file or folder>...\n", argc > 0 ? argv[0] : "replay");
        return 2;
    }

    std::sort (inputs.begin(), inputs.end());

    for (const auto& path : inputs)
    {
        std::ifstream stream (path, std::ios::binary);
        const std::vector<char> bytes ((std::istreambuf_iterator<char> (stream)), std::istreambuf_iterator<char>());

        if (! stream.eof() && stream.fail())
        {
            std::fprintf (stderr, "cannot read %s\n", path.c_str());
            return 2;
        }

        std::printf ("%s\n", path.filename().c_str());
        std::fflush (stdout);
        LLVMFuzzerTestOneInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
    }

    std::printf ("%zu inputs passed every check\n", inputs.size());
    return 0;
}
