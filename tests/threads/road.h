// road.h: one document read as zavdump reads it (the package, decrypted
// with its known password when it is an encrypted one, the document
// properties, every drawing) into the text of its host calls, and a pool of
// threads that reads many documents at once, each thread with its own
// recording host. Shared by the threaded test and its benchmark.
#ifndef ZAV_THREADS_ROAD_H
#define ZAV_THREADS_ROAD_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zavthreads {

struct CorpusDocument {
  std::string name;      // the manifest's file column
  std::string path;      // where it is read from
  std::string password;  // UTF-8; empty for a plain package
};

// The documents of corpusDir's MANIFEST.tsv in manifest order, without the
// encrypted ones whose password the manifest does not give. Empty when there
// is no manifest.
std::vector<CorpusDocument> CorpusDocuments(const std::string& corpusDir);

// Every host call made while reading doc, one line each, followed by the
// status of each step and the verdict of the begin/end pair check.
std::string ReadDocument(const CorpusDocument& doc);

// Calls job(i) for every i below count, `threads` calls at a time, each on
// a thread of its own; returns when all are done.
void RunConcurrently(size_t count, unsigned threads, const std::function<void(size_t)>& job);

// Reads docs[order[i]] for every i, `threads` documents at a time, each
// reading on a thread of its own with a host of its own; (*traces)[i]
// receives what ReadDocument answers for it.
void ReadConcurrently(const std::vector<CorpusDocument>& docs, const std::vector<size_t>& order,
                      unsigned threads, std::vector<std::string>* traces);

}  // namespace zavthreads

#endif
