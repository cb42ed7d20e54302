#pragma once
// Pairs of benchmarks whose times are printed as a ratio after the run: a
// figure of the program beside the raw limit of the same work, measured in
// the same run so that a busy machine slows both alike.
#include <string>

// Registers the pair; returns true so that it can initialise a static.
// Runs with the same arguments ("big:1") are paired.
bool CompareWithLimit(const std::string& figure, const std::string& limit);
