// zavdump.h: the pieces of the demonstration driver. main.cpp parses the
// command line; each mode lives in a file of its own.
#ifndef ZAVDUMP_H
#define ZAVDUMP_H

#include <string>

#include "zavut_io.h"

struct DumpOptions {
  std::string doc;          // the document path
  std::string password;     // --password P, else ZAVDUMP_PASSWORD
  bool havePassword = false;
  bool list = false;        // --list
  std::string part;         // --part NAME
  std::string decryptOut;   // --decrypt OUT
  bool xmp = false;         // --xmp: doc is an XMP packet
  bool encrypted = false;   // set once the document opened as an encrypted package
};

// Each answers the process exit code: 0 success, 1 library failure (status
// printed), 2 bad usage.

// Opens the document's package stream: the file itself, or, for an
// encrypted package, the decrypted package (decrypt.cpp). *keep receives
// whatever must be closed after the package stream, in order.
int OpenDocument(const DumpOptions& o, HIOFILE* package, void** keep);
void CloseDocument(HIOFILE package, void* keep);
// Why path cannot be opened, in words ("No such file or directory", ...).
std::string OpenFailureWords(const std::string& path);

int DumpList(const DumpOptions& o, HIOFILE package);    // list.cpp
int DumpPart(const DumpOptions& o, HIOFILE package);    // list.cpp
int DumpDecrypt(const DumpOptions& o);                  // decrypt.cpp
int DumpTrace(const DumpOptions& o, HIOFILE package);   // trace.cpp
int DumpXmp(const DumpOptions& o);                      // trace.cpp

#endif
