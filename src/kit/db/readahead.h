#pragma once
// The database file read several pages at a call where its pages are read
// one after another (a table read whole, an index built), instead of one
// call to the system for each page: on a file of years those calls took a
// fifth of a whole-table reading.
//
// What was read ahead is kept only while this connection holds the file
// against writers (from its first read lock until it lets go), which is
// where no other connection, here or on another computer, can write it; its
// own writes go into what was read ahead too. A file kept with a write-ahead
// log, whose pages others write while it is read, is read as it comes.
struct sqlite3_vfs;
struct sqlite3_file;

// The room a file needs with the layer in front of the disk's own.
int ReadAheadFileSize(const sqlite3_vfs* disk);

// Opens a main database file through the disk's layer, with reading ahead.
int OpenReadingAhead(sqlite3_vfs* disk, const char* name, sqlite3_file* f, int flags, int* outFlags);
