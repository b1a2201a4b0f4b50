// One document's road and the pool of reading threads (road.h).
#include "road.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "docprops.h"
#include "drawings.h"
#include "o12decrypt.h"
#include "pkg.h"
#include "recording_host.h"
#include "walk.h"
#include "zavut_io.h"

namespace zavthreads {
namespace {

// Reads documents into comparable text traces, one at a time or on several threads.
// CorpusDocuments supplies the list; ReadDocument opens an entry, decrypts it first when it is a
// compound file, and hands the resulting stream to ReadPackage, which appends status lines to the
// recorded host calls. ReadConcurrently runs ReadDocument through RunConcurrently and gives each
// position in the order its own result slot. The workers therefore need no lock: in this code the
// job counter is the only variable that several of them write.
std::string StatusLine(const char* step, uint32_t status) {
  char line[64];
  std::snprintf(line, sizeof line, "%s: status 0x%X\n", step, status & 0xFFFF);
  return line;
}

bool IsCompoundFile(HIOFILE f) {
  uint8_t sig[4] = {};
  uint32_t got = 0;
  const bool yes = f->Read(f, sig, sizeof sig, &got) == 0 && got == 4 && sig[0] == 0xD0 &&
                   sig[1] == 0xCF && sig[2] == 0x11 && sig[3] == 0xE0;
  // Rewinds even after a short read, because the package reader or the decryption takes the same
  // stream next.
  f->Seek(f, kIOSeekStart, 0);
  return yes;
}

// The properties and drawings of an opened package, as zavdump's trace.
std::string ReadPackage(HIOFILE stream) {
  PKGFile* package = nullptr;
  const uint32_t s = PKGInit(stream, &package);
  if ((s & 0xFFFF) != 0) return StatusLine("package", s);
  zavhost::RecordingHost host;
  const uint32_t props =
      MSOXPutDocPropsImp(package, nullptr, nullptr, host.table(), host.context1(), host.context2());
  const int drawings = DumpDrawings(package, host);
  // Taken after both steps, so the trace holds the calls of the properties and of the drawings; a
  // failed properties step does not stop the drawings.
  std::string out = host.Trace();
  out += StatusLine("properties", props);
  out += drawings == 0 ? "drawings: all read\n" : "drawings: a part failed\n";
  out += "pairs: " + zavhost::CheckPairs(host) + "\n";
  PKGDeinit(package);
  return out;
}

}  // namespace

std::vector<CorpusDocument> CorpusDocuments(const std::string& corpusDir) {
  std::vector<CorpusDocument> docs;
  std::ifstream in(corpusDir + "/MANIFEST.tsv");
  std::string line;
  // Drops the heading row.
  if (!std::getline(in, line)) return docs;
  // Columns: file, size, sha256, repo, path, features, application,
  // password, plain_sha256.
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream cells(line);
    std::string cell;
    while (std::getline(cells, cell, '\t')) f.push_back(cell);
    if (f.empty() || f[0].empty()) continue;
    CorpusDocument d;
    d.name = f[0];
    d.path = corpusDir + "/" + f[0];
    // getline gives no cell after a trailing tab, so a row whose last columns are empty can be
    // shorter than the heading.
    if (f.size() > 7) d.password = f[7];
    const bool encrypted = f.size() > 5 && f[5].find("encrypted") != std::string::npos;
    if (encrypted && d.password.empty()) continue;
    docs.push_back(std::move(d));
  }
  return docs;
}

std::string ReadDocument(const CorpusDocument& doc) {
  HIOFILE file = nullptr;
  uint32_t s = IOOpenFilePath(&file, doc.path.c_str());
  if ((s & 0xFFFF) != 0 || !file) return StatusLine("open", s);
  std::string out;
  if (!IsCompoundFile(file)) {
    out = ReadPackage(file);
  } else {
    // The password goes straight to the decryption, as zavdump passes
    // --password; no password request is installed, so a wrong one fails.
    std::u16string password = WalkUtf16(doc.password);
    HIOFILE package = nullptr, range = nullptr, plain = nullptr;
    s = O12InitDecryption(file, doc.password.empty() ? nullptr : password.data(),
                          static_cast<uint32_t>(password.size()), nullptr, nullptr, &package, &range,
                          &plain);
    if ((s & 0xFFFF) != 0) {
      out = StatusLine("decryption", s);
    } else {
      out = ReadPackage(plain);
      // Released only now, since ReadPackage reads from plain.
      O12DeInitDecryption(&package, &range, &plain);
    }
  }
  file->Close(file);
  return out;
}

void RunConcurrently(size_t count, unsigned threads, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    // fetch_add hands each index to exactly one thread. Each thread also draws one index too many
    // before it stops: 3 jobs on 2 threads leave the counter at 5.
    for (size_t i; (i = next.fetch_add(1)) < count;) job(i);
  };
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  // The workers hold references to next and job, so the function must not return before they end.
  for (std::thread& t : pool) t.join();
}

void ReadConcurrently(const std::vector<CorpusDocument>& docs, const std::vector<size_t>& order,
                      unsigned threads, std::vector<std::string>* traces) {
  // Sized before the threads start, so no string moves while another thread fills its own.
  traces->assign(order.size(), std::string());
  RunConcurrently(order.size(), threads, [&](size_t i) { (*traces)[i] = ReadDocument(docs[order[i]]); });
}

}  // namespace zavthreads
