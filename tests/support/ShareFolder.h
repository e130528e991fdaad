#pragma once
// Makes the test program's folders behave as a network share's: the test program that links
// ShareFolder.cpp defines open and its relatives, write and unlink itself, so that Qt and the program
// reach them there first. No file is made nameless (a share refuses O_TMPFILE), so a rewrite names its
// temporary file as it does there; and a folder's server can die as a file is made or written in it.
//
// Link the test with ENABLE_EXPORTS, so that the libraries loaded find the definitions.
namespace ShareFolder {

// From the next write to a file opened under folder on, its server is dead: that write, every later
// one there and every removal there fail as on a share whose server died, until revive().
void dieAtNextWrite(const char *folder);
// The same from the next create of a file under folder: the server makes the file, and dies before its
// answer comes (the create fails).
void dieAtNextCreate(const char *folder);
void revive();

} // namespace ShareFolder
