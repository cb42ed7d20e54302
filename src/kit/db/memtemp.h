#pragma once
// The engine's nameless files (sort runs, the temporary database, statement
// journals) kept in the program's memory instead of on disk: the database is
// enciphered, and what it sorts must not lie in the clear in a temporary
// folder. With them in memory the connections can sort as they would on
// disk, in runs of the cache's size merged after, which is much quicker on
// a million rows than one list of them all. The same layer reads the
// database file itself ahead (kit/db/readahead.h).
struct sqlite3;

// Before the first connection is opened; once is enough, again does nothing.
void KeepTempFilesInMemory();

// On each connection, once opened: its sorts and temporary tables use those files.
void SortThroughTempFiles(sqlite3* db);
