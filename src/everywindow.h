#pragma once
// Registers the windows of every subsystem: the program at start-up, and the
// tests and benchmarks that open every window.
void RegisterEveryWindow();
