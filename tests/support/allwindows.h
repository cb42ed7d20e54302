#pragma once
// Registers the windows of every subsystem, as the program does at start-up,
// for the tests and benchmarks that open every window.
void RegisterEveryWindow();
