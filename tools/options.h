#pragma once
// The "--flag value" pairs of the stress tools' command lines.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

// Hands each value to its flag's reader; an unknown flag ends the program
// with status 2.
inline void ReadOptions(int argc, char** argv,
                        const std::map<std::string, std::function<void(const char*)>>& readers) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const auto it = readers.find(argv[i]);
        if (it == readers.end()) {
            std::fprintf(stderr, "unknown option %s\n", argv[i]);
            std::exit(2);
        }
        it->second(argv[i + 1]);
    }
}
