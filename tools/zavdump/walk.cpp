// The package walk shared by --list and the trace.
#include "walk.h"

#include <deque>
#include <set>

namespace {

bool SameId(const PKGFile* h, uint32_t a, uint32_t b) {
  const PKGRel& x = h->rels[a];
  const PKGRel& y = h->rels[b];
  if (x.idLength != y.idLength) return false;
  for (uint32_t k = 0; k < x.idLength; ++k)
    if (h->pool[x.idOffset + k] != h->pool[y.idOffset + k]) return false;
  return true;
}


std::u16string Text(const char16_t* s, uint32_t n) { return s ? std::u16string(s, n) : std::u16string(); }

uint64_t StreamSize(HIOFILE s) {
  uint64_t size = 0;
  if ((s->Seek(s, kIOSeekEnd, 0) & 0xFFFF) != 0 || (s->Tell(s, &size) & 0xFFFF) != 0) size = 0;
  s->Seek(s, kIOSeekStart, 0);
  return size;
}

// Walks the relationships of one source; queues the parts first reached.
uint32_t WalkSource(PKGFile* package, PKGFile* source, const std::string& name,
                    std::set<std::string>* seen, std::deque<std::string>* queue,
                    const WalkVisitor& visit, bool sizes) {
  // Any lookup loads the table; the answer for an empty Id is 1 once loaded.
  PKGRelAttr probe;
  PKGGetRelAttr(&probe, u"", source);
  if (!source->relsLoaded) return 0;  // no relationships part: nothing to walk
  for (uint32_t i = 0; i < source->relCount; ++i) {
    const PKGRel& e = source->rels[i];
    WalkEntry w;
    w.source = name;
    w.index = i;
    w.id = Text(source->pool + e.idOffset, e.idLength);
    w.type = Text(source->pool + e.typeOffset, e.typeLength);
    w.target = Text(source->pool + e.targetOffset, e.targetLength);
    w.external = e.external != 0;
    // Open by Id, unless an earlier entry has the same Id: that one answers
    // the Id, so this one is opened by its (already resolved) target.
    PKGFile* part = nullptr;
    bool firstOfId = i == 0 || !SameId(source, i - 1, i);
    if (w.external && !firstOfId)
      w.status = 0xFFF4;  // what the Id would answer if it were this one's
    else if (firstOfId)
      w.status = PKGOpenFileByRelId(&part, w.id.c_str(), source) & 0xFFFF;
    else
      w.status = PKGOpenFileByTarget(&part, (u"/" + w.target).c_str(), package) & 0xFFFF;
    if (part) {
      HIOFILE stream = PKGGetHIOFILE(part);
      char path[kIOMaxPath] = {0};
      if ((stream->GetInfo(stream, kIOInfoMemberPath, path) & 0xFFFF) == 0) {
        path[kIOMaxPath - 1] = 0;
        w.part = path;
      } else {
        w.part = WalkUtf8(w.target);
      }
      if (sizes) {
        w.size = StreamSize(stream);
        if (firstOfId)
          w.rangeStatus = PKGGetFileRange(&w.range, w.id.c_str(), source) & 0xFFFF;
        else
          w.rangeStatus = (stream->GetInfo(stream, kIOInfoByteRange, &w.range) & 0xFFFF) ? 0xFFF5 : 0;
      }
      if (seen->insert(w.part).second) {
        w.firstVisit = true;
        queue->push_back(w.part);
      }
    }
    int stop = visit(w, part);
    if (part) PKGCloseFile(part);
    if (stop) return static_cast<uint32_t>(stop);
  }
  return 0;
}

}  // namespace

std::string WalkUtf8(const std::u16string& s) {
  std::string o;
  o.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = s[i];
    if (c < 0x80) {  // most names and types are ASCII
      o.push_back(static_cast<char>(c));
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      o += static_cast<char>(c);
    } else if (c < 0x800) {
      o += static_cast<char>(0xC0 | (c >> 6));
      o += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      o += static_cast<char>(0xE0 | (c >> 12));
      o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      o += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      o += static_cast<char>(0xF0 | (c >> 18));
      o += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      o += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      o += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return o;
}

std::u16string WalkUtf16(const std::string& s) {
  std::u16string o;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size();
  for (size_t i = 0; i < n;) {
    uint32_t c = b[i], need = 0;
    if (c >= 0xF0 && c <= 0xF4) { need = 3; c &= 0x07; }
    else if (c >= 0xE0) { need = 2; c &= 0x0F; }
    else if (c >= 0xC2 && c < 0xE0) { need = 1; c &= 0x1F; }
    bool ok = c < 0x80 || need > 0;
    if (b[i] >= 0x80 && need == 0) ok = false;
    for (uint32_t k = 1; ok && k <= need; ++k) {
      if (i + k >= n || (b[i + k] & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (b[i + k] & 0x3F);
    }
    if (!ok) {
      o += static_cast<char16_t>(b[i]);
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      o += static_cast<char16_t>(0xD800 + (c >> 10));
      o += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      o += static_cast<char16_t>(c);
    }
    i += need + 1;
  }
  return o;
}

uint32_t WalkReadAll(HIOFILE stream, std::string* bytes) {
  bytes->clear();
  uint32_t s = stream->Seek(stream, kIOSeekStart, 0) & 0xFFFF;
  if (s) return s;
  char buf[65536];
  for (;;) {
    uint32_t got = 0;
    s = stream->Read(stream, buf, sizeof buf, &got) & 0xFFFF;
    if (s) return s;
    bytes->append(buf, got);
    if (got < sizeof buf) return 0;
  }
}

uint32_t WalkPackage(PKGFile* package, const WalkVisitor& visit, bool sizes) {
  std::set<std::string> seen;
  std::deque<std::string> queue;
  uint32_t s = WalkSource(package, package, "", &seen, &queue, visit, sizes);
  if (s) return s;
  while (!queue.empty()) {
    std::string name = queue.front();
    queue.pop_front();
    PKGFile* part = nullptr;
    if ((PKGOpenFileByTarget(&part, (u"/" + WalkUtf16(name)).c_str(), package) & 0xFFFF) != 0)
      continue;
    s = WalkSource(package, part, name, &seen, &queue, visit, sizes);
    PKGCloseFile(part);
    if (s) return s;
  }
  return 0;
}
