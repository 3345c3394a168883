#pragma once

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// A shim of tests/shim/ loaded before the C library into the programs that
// the test starts while the object lives, with the settings it reads from
// the environment.
class PreloadedShim {
public:
    PreloadedShim(const char* library, const std::vector<std::pair<std::string, std::string>>& settings)
    {
        Set("LD_PRELOAD", library);
        // The sanitizer's runtime comes first in the program itself.
        Set("ASAN_OPTIONS", "verify_asan_link_order=0");
        for (const auto& [name, value] : settings)
            Set(name, value);
    }
    ~PreloadedShim()
    {
        for (const std::string& name : Names)
            unsetenv(name.c_str());
    }
    PreloadedShim(const PreloadedShim&) = delete;
    PreloadedShim& operator=(const PreloadedShim&) = delete;

private:
    void Set(const std::string& name, const std::string& value)
    {
        setenv(name.c_str(), value.c_str(), 1);
        Names.push_back(name);
    }

    std::vector<std::string> Names;
};
