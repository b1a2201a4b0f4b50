// Opening the document, decrypting it when it is an encrypted package (a
// compound file): the password comes from --password or ZAVDUMP_PASSWORD,
// else from the terminal when there is one; otherwise the request refuses.
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "o12decrypt.h"
#include "zavdump.h"
#include "zavut_crypto.h"

namespace {

struct Decrypted {
  HIOFILE file = nullptr;
  HIOFILE package = nullptr;
  HIOFILE range = nullptr;
  HIOFILE plain = nullptr;
};

std::u16string FromUtf8(const std::string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size();) {
    uint32_t c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
    c &= n == 0 ? 0x7F : n == 1 ? 0x1F : n == 2 ? 0x0F : 0x07;
    for (int k = 1; k <= n && i + k < s.size(); ++k)
      c = c << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += n + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// What the password requests of one opening saw: each request after the
// first password tried means that password did not verify.
struct Requests {
  int asked = 0;
};

// The password request: asks on the terminal with echo off; refuses (20)
// when standard input is not a terminal or the user gives nothing. The
// first request value is the opening's Requests.
uint32_t AskTerminal(void*, uint32_t kind, void* value1, char16_t* buffer, uint32_t bytes, void*) {
  if (value1) ++static_cast<Requests*>(value1)->asked;
  if (kind != 1 || !isatty(STDIN_FILENO)) return kUTFileAccessCancelled;
  std::fprintf(stderr, "Password: ");
  std::fflush(stderr);
  termios old{};
  bool restore = tcgetattr(STDIN_FILENO, &old) == 0;
  if (restore) {
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  int c;
  while ((c = std::fgetc(stdin)) != EOF && c != '\n') line += static_cast<char>(c);
  if (restore) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  std::fprintf(stderr, "\n");
  if (line.empty() && c == EOF) return kUTFileAccessCancelled;
  std::u16string p = FromUtf8(line);
  explicit_bzero(line.data(), line.size());
  size_t units = bytes / sizeof(char16_t);
  std::memset(buffer, 0, bytes);
  std::memcpy(buffer, p.data(), (p.size() < units ? p.size() : units) * sizeof(char16_t));
  explicit_bzero(p.data(), p.size() * sizeof(char16_t));
  return 0;
}

bool IsCompoundFile(HIOFILE f) {
  uint8_t sig[4] = {};
  uint32_t got = 0;
  bool yes = f->Read(f, sig, sizeof sig, &got) == 0 && got == 4 && sig[0] == 0xD0 &&
             sig[1] == 0xCF && sig[2] == 0x11 && sig[3] == 0xE0;
  f->Seek(f, kIOSeekStart, 0);
  return yes;
}

}  // namespace

std::string OpenFailureWords(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return std::error_code(errno, std::generic_category()).message();
  struct stat st {};
  const bool directory = fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
  ::close(fd);
  return directory ? "is a directory" : "cannot be read";
}

int OpenDocument(const DumpOptions& o, HIOFILE* package, void** keep) {
  *keep = nullptr;
  *package = nullptr;
  HIOFILE file = nullptr;
  uint32_t s = IOOpenFilePath(&file, o.doc.c_str());
  if ((s & 0xFFFF) != 0) {
    std::fprintf(stderr, "zavdump: cannot open %s: %s (status 0x%X)\n", o.doc.c_str(),
                 OpenFailureWords(o.doc).c_str(), s & 0xFFFF);
    return 1;
  }
  if (!IsCompoundFile(file)) {
    *package = file;
    return 0;
  }
  UTSetFileAccessCallback(AskTerminal, nullptr);
  auto* d = new Decrypted;
  d->file = file;
  std::u16string password = o.havePassword ? FromUtf8(o.password) : std::u16string();
  const bool gave = o.havePassword && !password.empty();
  Requests requests;
  s = O12InitDecryption(file, gave ? password.data() : nullptr,
                        static_cast<uint32_t>(password.size()), &requests, nullptr, &d->package,
                        &d->range, &d->plain);
  explicit_bzero(password.data(), password.size() * sizeof(char16_t));
  if ((s & 0xFFFF) != 0) {
    // A request made after a password was tried (the given one, or an
    // earlier answer on the terminal) says that password did not verify.
    const bool tried = requests.asked > (gave ? 0 : 1);
    if ((s & 0xFFFF) == kFutPasswordCancelled && tried)
      std::fprintf(stderr, "zavdump: %s: the password is wrong (status 0x%X)\n", o.doc.c_str(),
                   s & 0xFFFF);
    else if ((s & 0xFFFF) == kFutPasswordCancelled)
      std::fprintf(stderr, "zavdump: %s: password required (status 0x%X)\n", o.doc.c_str(),
                   s & 0xFFFF);
    else
      std::fprintf(stderr, "zavdump: cannot decrypt %s: status 0x%X\n", o.doc.c_str(),
                   s & 0xFFFF);
    file->Close(file);
    delete d;
    return 1;
  }
  *package = d->plain;
  *keep = d;
  return 0;
}

void CloseDocument(HIOFILE package, void* keep) {
  auto* d = static_cast<Decrypted*>(keep);
  if (!d) {
    if (package) package->Close(package);
    return;
  }
  O12DeInitDecryption(&d->package, &d->range, &d->plain);
  d->file->Close(d->file);
  delete d;
}

int DumpDecrypt(const DumpOptions& o) {
  HIOFILE package = nullptr;
  void* keep = nullptr;
  int rc = OpenDocument(o, &package, &keep);
  if (rc != 0) return rc;
  if (!keep) {
    std::fprintf(stderr, "zavdump: %s is not an encrypted package\n", o.doc.c_str());
    CloseDocument(package, keep);
    return 1;
  }
  // The package goes to a temporary file beside OUT, renamed into place
  // only once all of it was written: a failed decryption leaves nothing.
  std::string temp = o.decryptOut + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  std::FILE* out = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (!out) {
    std::fprintf(stderr, "zavdump: cannot write %s: %s\n", o.decryptOut.c_str(),
                 std::error_code(errno, std::generic_category()).message().c_str());
    if (fd >= 0) {
      ::close(fd);
      unlink(temp.c_str());
    }
    CloseDocument(package, keep);
    return 1;
  }
  std::string buf(65536, '\0');
  uint32_t s = 0;
  for (;;) {
    uint32_t got = 0;
    s = package->Read(package, buf.data(), static_cast<uint32_t>(buf.size()), &got);
    if ((s & 0xFFFF) != 0 || got == 0) break;
    if (std::fwrite(buf.data(), 1, got, out) != got) {
      s = 0xFFFF;
      break;
    }
  }
  rc = std::fclose(out) == 0 && (s & 0xFFFF) == 0 ? 0 : 1;
  if (rc == 0 && std::rename(temp.c_str(), o.decryptOut.c_str()) != 0) {
    std::fprintf(stderr, "zavdump: cannot write %s: %s\n", o.decryptOut.c_str(),
                 std::error_code(errno, std::generic_category()).message().c_str());
    rc = 1;
  } else if (rc != 0) {
    std::fprintf(stderr, "zavdump: writing %s failed (status 0x%X)\n", o.decryptOut.c_str(), s & 0xFFFF);
  }
  if (rc != 0) unlink(temp.c_str());
  CloseDocument(package, keep);
  return rc;
}
