#pragma once
// The database's pages enciphered as the engine would, only quicker: its own
// way sets up the cipher and the page check anew for every page it reads or
// writes, which on a file of years took a third of a whole-table reading.
// Same cipher, same check, same file: a file written either way reads either way.

// Before the first connection is opened; once is enough, again does nothing.
// Where the engine installed is not the one these pages are known for, it
// keeps its own way: false then.
bool CipherPagesQuickly();
