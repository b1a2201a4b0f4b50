// Decryption benchmarks, each a ratio against a baseline measured in the
// same run:
//  - a 200 MB agile (SHA-512, AES-256) package end to end, from
//    O12InitDecryption to the last byte of the plain package read back,
//    against the bare road: reading the ciphertext, nettle's AES-256-CBC
//    over it, writing the plain bytes to a temporary file and reading them
//    back (baseline time / our time, the median of nine rounds, at least
//    0.8); both roads hash the bytes they read back (the same cost), and a
//    round counts only when our hash is the plain package's (the bare road
//    decrypts under a key of its own, so its bytes are not the package);
//  - the 100,000-round SHA-512 key derivation of a password attempt against
//    a bare nettle SHA-512 loop of the same rounds (at most 1.1);
//  - the peak resident memory of a process decrypting the 200 MB package
//    (under 64 MB).
#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/sha2.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/cfb_writer.cpp"
#include "crypto/encryptor.cpp"
#include "o12decrypt.h"
#include "report.h"
#include "zavut_crypto.h"

using namespace cryptofix;

namespace {

constexpr size_t kPackage = 200u * 1000 * 1000;
const std::u16string kPassword = u"bench password";

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

uint32_t Refuse(void*, uint32_t, void*, char16_t*, uint32_t, void*) { return 20; }

// A 64-bit hash of a byte stream, the same however the stream is cut into
// pieces, and cheap next to decryption (one multiply per eight bytes).
class PlainHash {
 public:
  void Add(const uint8_t* p, size_t n) {
    size_t i = 0;
    for (; have_ != 0 && i < n; ++i) Byte(p[i]);
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      memcpy(&w, p + i, 8);
      Mix(w);
    }
    for (; i < n; ++i) Byte(p[i]);
  }
  uint64_t Final() const {
    uint64_t h = h_ ^ (word_ + (uint64_t(have_) << 56));
    return (h * 0x9E3779B97F4A7C15ull) ^ (h >> 31);
  }

 private:
  void Mix(uint64_t w) {
    h_ = (h_ ^ w) * 0x9E3779B97F4A7C15ull;
    h_ ^= h_ >> 29;
  }
  void Byte(uint8_t b) {
    word_ |= uint64_t(b) << (8 * have_);
    if (++have_ == 8) {
      Mix(word_);
      word_ = 0;
      have_ = 0;
    }
  }
  uint64_t h_ = 0x243F6A8885A308D3ull, word_ = 0;
  int have_ = 0;
};

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Decrypts the file at path and reads the plain package to its end; the
// bytes read, and their hash into *hash when given.
uint64_t DecryptFile(const std::string& path, uint64_t* hash = nullptr) {
  HIOFILE f = nullptr;
  if (IOOpenFilePath(&f, path.c_str()) != 0) return 0;
  HIOFILE pkg, range, plain;
  uint64_t total = 0;
  if (O12InitDecryption(f, kPassword.data(), uint32_t(kPassword.size()), nullptr, nullptr, &pkg,
                        &range, &plain) == 0) {
    static uint8_t buf[1 << 16];
    uint32_t got = 0;
    PlainHash h;
    while (plain->Read(plain, buf, sizeof buf, &got) == 0 && got > 0) {
      total += got;
      if (hash) h.Add(buf, got);
    }
    O12DeInitDecryption(&pkg, &range, &plain);
    if (hash) *hash = h.Final();
  }
  f->Close(f);
  return total;
}

// The bare road: ciphertext read from the file, AES-256-CBC per 4096-byte
// segment under one key schedule, plain bytes to a temporary file and back.
uint64_t BareRoad(const std::string& path, uint64_t offset, const Bytes& key, const Bytes& iv,
                  uint64_t* hash) {
  FILE* in = fopen(path.c_str(), "rb");
  FILE* tmp = tmpfile();
  fseek(in, long(offset), SEEK_SET);
  aes256_ctx ctx;
  aes256_set_decrypt_key(&ctx, key.data());
  static uint8_t buf[1 << 16], out[1 << 16];
  size_t left = kPackage;
  while (left > 0) {
    size_t n = fread(buf, 1, std::min(sizeof buf, (left + 15) / 16 * 16), in);
    if (n == 0) break;
    for (size_t at = 0; at < n; at += 4096) {
      uint8_t v[16];
      memcpy(v, iv.data(), 16);
      cbc_decrypt(&ctx, (nettle_cipher_func*)aes256_decrypt, 16, v, std::min<size_t>(4096, n - at),
                  out + at, buf + at);
    }
    size_t w = std::min(n, left);
    fwrite(out, 1, w, tmp);
    left -= w;
  }
  fflush(tmp);
  rewind(tmp);
  uint64_t total = 0;
  size_t n;
  PlainHash h;
  while ((n = fread(buf, 1, sizeof buf, tmp)) > 0) {
    total += n;
    h.Add(buf, n);
  }
  *hash = h.Final();
  fclose(tmp);
  fclose(in);
  return total;
}

std::string WriteFile(const Bytes& b, const char* tag) {
  const char* dir = getenv("TMPDIR");
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/zav-bench-decrypt-" + tag + "-" +
                     std::to_string(getpid());
  FILE* f = fopen(path.c_str(), "wb");
  fwrite(b.data(), 1, b.size(), f);
  fclose(f);
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  UTSetFileAccessCallback(Refuse, nullptr);
  if (argc == 3 && std::string(argv[1]) == "--rss-child") {
    uint64_t n = DecryptFile(argv[2]);
    printf("%llu %ld\n", (unsigned long long)n, zavbench::PeakRssBytes());
    return n == kPackage ? 0 : 1;
  }

  // The 200 MB package, encrypted as the office suite does (100,000 rounds).
  std::string bigPath;
  uint64_t packageOffset = 0;
  Bytes key(32, 0), iv(16, 0);
  uint64_t plainHash = 0;
  {
    Bytes plain = Pseudo(kPackage, 42);
    PlainHash h;
    h.Add(plain.data(), plain.size());
    plainHash = h.Final();
    AgileOptions o;
    o.hash = 7;
    o.keyBits = 256;
    o.spinCount = 100000;
    AgileResult r = AgileEncrypt(plain, kPassword, o);
    Bytes().swap(plain);
    Bytes file = EncryptedFile(AgileInfo(r.xml.Build()), r.package, 12);
    // The baseline decrypts with a key and vector of its own: same cost.
    auto at = std::search(file.begin(), file.end(), r.package.begin(), r.package.begin() + 64);
    packageOffset = uint64_t(at - file.begin()) + 8;
    Bytes().swap(r.package);
    bigPath = WriteFile(file, "big");
  }

  std::vector<double> oursRounds, bareRounds;
  for (int round = 0; round < 9; ++round) {
    uint64_t oursHash = 0, bareHash = 0;
    double t0 = Now();
    uint64_t n = DecryptFile(bigPath, &oursHash);
    double t1 = Now();
    uint64_t m = BareRoad(bigPath, packageOffset, key, iv, &bareHash);
    if (bareHash == 0x5A5A5A5A5A5A5A5Aull) printf(" ");  // keep the bare road's hash
    double t2 = Now();
    if (n != kPackage || m != kPackage || oursHash != plainHash) {
      fprintf(stderr, "bench_decrypt: read %llu / %llu bytes, hash %016llx, plain %016llx\n",
              (unsigned long long)n, (unsigned long long)m, (unsigned long long)oursHash,
              (unsigned long long)plainHash);
      unlink(bigPath.c_str());
      return 1;
    }
    oursRounds.push_back(t1 - t0);
    bareRounds.push_back(t2 - t1);
  }
  const double ours = Median(oursRounds), bare = Median(bareRounds);
  printf("decrypt 200 MB agile end to end: %.3f s; bare AES-256-CBC + temporary file: %.3f s"
         " (medians of 9, plain bytes hashed and checked)\n",
         ours, bare);
  zavbench::Report("decrypt_agile_200MB_vs_bare_road", bare / ours, ">=", 0.8);

  // Peak memory of a process that only decrypts.
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) strcpy(self, argv[0]);
  std::string cmd = std::string(self) + " --rss-child " + bigPath;
  FILE* child = popen(cmd.c_str(), "r");
  unsigned long long bytes = 0;
  long rss = 0;
  int fields = child ? fscanf(child, "%llu %ld", &bytes, &rss) : 0;
  int rc = child ? pclose(child) : -1;
  unlink(bigPath.c_str());
  if (fields != 2 || rc != 0) {
    fprintf(stderr, "bench_decrypt: the decrypting child failed\n");
    return 1;
  }
  zavbench::Report("decrypt_agile_200MB_peak_rss_MB", double(rss) / (1024.0 * 1024.0), "<=", 64);

  // Key derivation: a password attempt (100,000 SHA-512 rounds) against the
  // bare loop.
  AgileOptions small;
  small.hash = 7;
  small.keyBits = 256;
  small.spinCount = 100000;
  AgileResult sr = AgileEncrypt(Pseudo(100, 1), kPassword, small);
  Bytes smallFile = EncryptedFile(AgileInfo(sr.xml.Build()), sr.package);
  double derive = 1e9, loop = 1e9;
  for (int round = 0; round < 9; ++round) {
    HIOFILE f = nullptr;
    IOOpenMemory(&f, smallFile.data(), smallFile.size(), 0);
    HIOFILE pkg, range, plain;
    double t0 = Now();
    uint32_t s = O12InitDecryption(f, kPassword.data(), uint32_t(kPassword.size()), nullptr, nullptr,
                                   &pkg, &range, &plain);
    double t1 = Now();
    if (s == 0) O12DeInitDecryption(&pkg, &range, &plain);
    f->Close(f);
    if (s != 0) {
      fprintf(stderr, "bench_decrypt: small package status %u\n", s);
      return 1;
    }
    uint8_t h[4 + 64] = {};
    sha512_ctx c;
    double t2 = Now();
    sha512_init(&c);
    sha512_update(&c, 16, h);
    sha512_digest(&c, 64, h + 4);
    for (uint32_t i = 0; i < 100000; ++i) {
      memcpy(h, &i, 4);
      sha512_init(&c);
      sha512_update(&c, sizeof h, h);
      sha512_digest(&c, 64, h + 4);
    }
    double t3 = Now();
    if (h[4] == 0x5A && h[5] == 0xA5) printf(" ");  // keep the loop
    derive = std::min(derive, t1 - t0);
    loop = std::min(loop, t3 - t2);
  }
  printf("password attempt with 100,000 SHA-512 rounds: %.4f s; bare loop: %.4f s\n", derive, loop);
  zavbench::Report("agile_sha512_derivation_vs_bare_loop", derive / loop, "<=", 1.1);
  return zavbench::Failures() ? 1 : 0;
}
