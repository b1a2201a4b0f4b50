// Every diagram of the shared corpus whose drawing part holds shapes goes
// out through Oa12OutputShape on its frame: balanced transform records, one
// shape marker per drawing shape, each shape's text in order, and each
// shape's box, after the transforms in effect, equal to an independent
// reading of the drawing part (drawing_oracle.py).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/corpus_archive.h"
#include "common/corpus_packages.h"
#include "diagrams/dgm_fixture.h"
#include "drawingml/state/tagmaps.h"
#include "oa12shaperead.h"
#include "zavut_io.h"

namespace {

// Rows from the oracle script are gathered by Oracle into frames with their expected shapes, and
// SendFrame then parses the same frame from its package and sends it to a host function table. Two
// tables listen: Trace records shape markers, text and boxes, and PointTexts records the text of
// point objects. Each table carries a pointer to its owner in context1, so the owner must stay in
// place while output runs, though the table itself may be copied. The first test holds Trace
// against the oracle, the second holds Trace against PointTexts for the same frame.
struct OracleShape {
  std::string element, preset, text;
  bool hidden = false;
  double box[4] = {0, 0, 0, 0};
};

// The index counts from zero among the diagram frames of the source part; graphics of other kinds
// do not count. A frame with an empty shape list is skipped by both tests.
struct OracleFrame {
  std::string package, source;
  int index = 0;
  std::vector<OracleShape> shapes;
};

// Turns pairs of hex digits into bytes, so "4142" gives "AB"; an odd last digit is dropped. Text
// in hex cannot split a row, which RunOracle cuts at tabs and line breaks.
std::string Unhex(const std::string& h) {
  std::string s;
  for (size_t i = 0; i + 1 < h.size(); i += 2) s += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
  return s;
}

// An F row opens a frame and the S rows after it belong to that frame, so the order of the rows
// matters. An S row before the first F row, or a row of another shape, is ignored.
std::vector<OracleFrame> Oracle(const std::vector<std::string>& docs) {
  std::vector<OracleFrame> frames;
  for (const std::vector<std::string>& f : dgmtest::RunOracle(DRAWING_ORACLE, docs)) {
    if (f.size() == 6 && f[0] == "F") {
      frames.push_back({f[1], f[2], std::stoi(f[3]), {}});
    } else if (f.size() >= 8 && f[0] == "S" && !frames.empty()) {
      OracleShape s;
      s.element = f[1];
      s.hidden = f[2] == "1";
      s.preset = f[3];
      for (int i = 0; i < 4; ++i) s.box[i] = std::stod(f[4 + i]);
      // RunOracle drops an empty last column, so a shape without text arrives with eight fields
      // and keeps its empty text.
      if (f.size() > 8) s.text = Unhex(f[8]);
      frames.back().shapes.push_back(s);
    }
  }
  return frames;
}

// A transform as the host applies it to a point: the mapping entries of a
// 782 record (group scale and shift, the frame's shift); turns and flips
// move no box corner the test compares.
struct Map {
  // When false, the ratios below are not applied and the entry is a plain shift.
  bool scale = false;
  // The horizontal factor is nx / dx_ and the vertical one ny / dy_, applied before the shift.
  double nx = 1, dx_ = 1, ny = 1, dy_ = 1;
  double sx = 0, sy = 0;
};

// One shape marker's content.
struct Sent {
  std::u16string text;
  // Set by the first usable box record after the marker; later records of the same shape are then
  // ignored.
  bool hasBox = false;
  double box[4] = {0, 0, 0, 0};
  // The allowed error of each box word, which grows with each scaling the corner passes through.
  double tol[4] = {0, 0, 0, 0};
};

// Marker depth tells what output belongs to: depth 1 is the frame's own marker, depth 2 or more a
// drawing shape. Graphics records go through Record, which follows the open transforms and fixes
// the box of the newest shape.
struct Trace {
  HostFunctionTable table{};
  int markerDepth = 0;
  int transformDepth = 0;
  bool unbalanced = false;
  std::vector<std::vector<Map>> stack;  // per open 782 record
  std::vector<Sent> shapes;             // markers inside the frame's marker
  int frames = 0;                       // markers at depth 1

  Trace() {
    table.context1 = this;
    table.HostBeginObject = [](uint32_t code, uint32_t, const void*, void* c, void*) -> uint32_t {
      auto* t = static_cast<Trace*>(c);
      if (code == kOa12ObjShapeMarker) {
        // The outermost marker counts as the frame; a nested one starts a new entry in shapes, so
        // the entries keep the order of output.
        if (++t->markerDepth == 1)
          ++t->frames;
        else
          t->shapes.emplace_back();
      }
      return 0;
    };
    table.HostEndObject = [](uint32_t code, uint32_t, void* c, void*) -> uint32_t {
      auto* t = static_cast<Trace*>(c);
      // The code is tested before the decrement, so other objects leave the depth alone.
      if (code == kOa12ObjShapeMarker && --t->markerDepth < 0) t->unbalanced = true;
      return 0;
    };
    table.HostPutChars = [](const char16_t* chars, uint32_t n, uint32_t, void* c, void*) -> uint32_t {
      auto* t = static_cast<Trace*>(c);
      // Text sent directly in the frame's marker belongs to no shape and is dropped.
      if (t->markerDepth >= 2 && !t->shapes.empty()) t->shapes.back().text.append(chars, n);
      return 0;
    };
    table.HostPutGraphicsRecord = [](uint32_t code, uint32_t size, const void* data, void* c,
                                     void*) -> uint32_t {
      static_cast<Trace*>(c)->Record(code, size, data);
      return 0;
    };
  }

  // The words are copied out first, because the record comes as untyped bytes; a remainder of less
  // than four bytes is ignored.
  void Record(uint32_t code, uint32_t size, const void* data) {
    std::vector<int32_t> w(size / 4);
    if (size) std::memcpy(w.data(), data, w.size() * 4);
    if (code == kOa12RecTransform) {
      ++transformDepth;
      std::vector<Map> maps;
      // Seven header words come first, with the number of entries in word 5, followed by ten words
      // per entry.
      const uint32_t n = w.size() >= 7 ? static_cast<uint32_t>(w[5]) : 0;
      // The second condition stops at an entry that is not wholly inside the record, whatever the
      // count says: the first entry needs 17 words.
      for (uint32_t k = 0; k < n && 7 + 10 * k + 9 < w.size(); ++k) {
        const int32_t* e = &w[7 + 10 * k];
        const uint32_t kind = static_cast<uint32_t>(e[0]);
        Map m;
        if (kind == 60) {
          m.scale = true;
          // One word packs a ratio, numerator in the high half and denominator in the low half:
          // 100 << 16 | 50 doubles x.
          m.nx = static_cast<uint32_t>(e[5]) >> 16;
          m.dx_ = static_cast<uint32_t>(e[5]) & 0xFFFF;
          m.ny = static_cast<uint32_t>(e[6]) >> 16;
          m.dy_ = static_cast<uint32_t>(e[6]) & 0xFFFF;
          m.sx = e[3];
          m.sy = e[4];
          maps.push_back(m);
        } else if (kind == 0x4000000C) {
          m.sx = e[3];
          m.sy = e[4];
          maps.push_back(m);
        }
      }
      // Pushed even when no entry was of use, so that the end record pops the level that belongs
      // to it.
      stack.push_back(maps);
      return;
    }
    if (code == kOa12RecTransformEnd) {
      // The flag stays set, since a later begin record could bring the depth back to zero and hide
      // the stray end.
      if (--transformDepth < 0 || stack.empty()) {
        unbalanced = true;
        return;
      }
      stack.pop_back();
      return;
    }
    if (markerDepth < 2 || shapes.empty() || shapes.back().hasBox) return;
    // The index of the first of four box words; it stays -1 for a record that is no box.
    int first = -1;
    if (code == kOa12RecRectangle || code == kOa12RecRoundRect || code == kOa12RecEllipse ||
        code == kOa12RecLine)
      first = 0;
    else if (code >= kOa12RecPresetFirst && code <= kOa12RecPresetLast)
      first = 2;
    // A short record is passed over before hasBox is set, so a later one can still give the box.
    if (first < 0 || w.size() < static_cast<size_t>(first + 4)) return;
    Sent& s = shapes.back();
    s.hasBox = true;
    for (int corner = 0; corner < 2; ++corner) {
      double x = w[first + 2 * corner], y = w[first + 2 * corner + 1];
      double tx = 0, ty = 0;
      // Innermost record first; each ratio is good to about one part in
      // its smaller term.
      for (auto r = stack.rbegin(); r != stack.rend(); ++r) {
        for (const Map& m : *r) {
          if (m.scale) {
            const double X = x * m.nx / m.dx_, Y = y * m.ny / m.dy_;
            // The error so far is scaled like the coordinate, then the ratio's own error is added.
            // With x = 10000 and 100/50, X is 20000 and the tolerance becomes 20000 / 50 + 1 =
            // 401.
            tx = tx * m.nx / m.dx_ + std::fabs(X) / std::min(m.nx, m.dx_) + 1;
            ty = ty * m.ny / m.dy_ + std::fabs(Y) / std::min(m.ny, m.dy_) + 1;
            x = X;
            y = Y;
          }
          x += m.sx;
          y += m.sy;
        }
      }
      s.box[2 * corner] = x;
      s.box[2 * corner + 1] = y;
      // Two units remain allowed even where no scaling took place.
      s.tol[2 * corner] = tx + 2;
      s.tol[2 * corner + 1] = ty + 2;
    }
  }
};

// Widens byte by byte, which is right for ASCII part names.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Encodes each unit by its size: 0xE9 becomes the bytes C3 A9.
std::string Utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The frame offset and extent the test gives every frame (EMU; 1000 and
// 2000 twips).
constexpr int32_t kFrameX = 635000, kFrameY = 1270000;

// Reads the index-th diagram frame of source and sends it to table; drawn
// tells whether the diagram must have kept its drawing.
bool SendFrame(PKGFile* pkg, const OracleFrame& of, const HostFunctionTable& table, bool drawn = true) {
  PKGFile* part = nullptr;
  if (PKGOpenFileByTarget(&part, Wide(of.source).c_str(), pkg) != 0) return false;
  dgmtest::State state;
  Oa12SetPkgFile(part, state.get());
  UTXMLREADER reader;
  // Zeroed because UTXMLDeInit below runs on the reader even if its set-up fails.
  memset(&reader, 0, sizeof reader);
  bool sent = false;
  int seen = 0;
  // The steps run in order and stop at the first failure; the frame then counts as not sent.
  if (UTXMLInit(&reader, PKGGetHIOFILE(part)) == 0 && Oa12AddTagMaps(&reader) == 0 &&
      UTXMLAddTagMap(&reader, kOa12UriRelationships, kOa12NsRelationships, kOa12GroupRelationships,
                     kOa12RelTagMap, kOa12RelTagRows) == 0) {
    while (!sent) {
      O12TagRecord tag{};
      const uint16_t s = FutStatusWord(UTXMLReadNextTag(&reader, &tag, nullptr));
      if (s == kFutXmlText) continue;
      // The end of the document and a read error both leave the loop here, and the function
      // returns false if the frame was not reached.
      if (s != 0 && s != kFutXmlTag) break;
      if ((tag.flags & kO12TagEnd) || tag.group != kOa12GroupMain || tag.id != kOa12TagGraphic)
        continue;
      // The graphic tag has already been read when the parser is entered, so the stack is rebuilt
      // to hold just that tag.
      O12TagStackReset(&state->tagStack);
      O12TagStackPush(&tag, &state->tagStack);
      Oa12Shape shape;
      memset(&shape, 0, sizeof shape);
      EXPECT_EQ(Oa12ParseGRAPHIC(&reader, &shape, state.get()), 0) << of.source;
      // The counter moves for diagrams alone, since the second test runs only after the kind has
      // matched; index 1 is the second diagram.
      if (shape.kind == kOa12KindDiagram && seen++ == of.index) {
        shape.xfrm.x = kFrameX;
        shape.xfrm.y = kFrameY;
        shape.xfrm.cx = 6350000;
        shape.xfrm.cy = 3175000;
        const auto* d = static_cast<const Oa12Diagram*>(shape.graphicData);
        EXPECT_TRUE(d && (d->flags & kOa12DgmComplete)) << of.source;
        EXPECT_EQ(d && (d->flags & kOa12DgmDrawing), drawn) << of.source;
        state->host = table;
        state->shapeMarker = 1;
        Oa12OutputShape(nullptr, &shape, state.get());
        sent = true;
      }
      // Runs for each parsed graphic, also for those passed over on the way to the wanted one.
      Oa12DestroyShape(&shape);
    }
  }
  // The reader works on the part's handle, so it goes before the part is closed.
  UTXMLDeInit(&reader);
  PKGDeinit(part);
  return sent;
}

TEST(DgmDrawingCorpus, EveryDrawingGoesOutAsItsShapes) {
  const std::vector<std::string> docs = dgmtest::DiagramDocuments();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  const std::vector<OracleFrame> frames = Oracle(docs);
  int drawings = 0, shapes = 0, boxes = 0;
  for (const OracleFrame& of : frames) {
    if (of.shapes.empty()) continue;  // the diagram keeps its data model
    const std::string where = of.package + " " + of.source + " #" + std::to_string(of.index);
    Trace trace;
    {
      // The package is closed at the end of this block; the trace keeps its own copies of what was
      // sent.
      const zavtest::CorpusPackage package(of.package);
      ASSERT_TRUE(package.Opened());
      EXPECT_TRUE(SendFrame(package.pkg(), of, trace.table)) << where;
    }
    ++drawings;

    EXPECT_FALSE(trace.unbalanced) << where;
    EXPECT_EQ(trace.transformDepth, 0) << where;
    EXPECT_EQ(trace.markerDepth, 0) << where;
    EXPECT_EQ(trace.frames, 1) << where;
    std::vector<const OracleShape*> visible;
    for (const OracleShape& s : of.shapes)
      if (!s.hidden) visible.push_back(&s);
    // Fatal on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(trace.shapes.size(), visible.size()) << where;
    for (size_t i = 0; i < visible.size(); ++i) {
      const OracleShape& o = *visible[i];
      const Sent& s = trace.shapes[i];
      SCOPED_TRACE(where + " shape " + std::to_string(i) + " " + o.preset);
      ++shapes;
      // The texts in order: the shape's text as the trace carries it.
      EXPECT_EQ(Utf8(s.text), o.text);
      // A shape that sent no box record is checked by its text alone.
      if (!s.hasBox) continue;
      ++boxes;
      // The oracle's box is relative to the diagram, so both corners are moved by the frame's
      // offset in twips.
      const double frame[4] = {1000, 2000, 1000, 2000};
      for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(s.box[k], o.box[k] + frame[k], s.tol[k]) << "corner word " << k;
    }
  }
  // These floors keep the test from passing when the oracle or the corpus yields next to nothing.
  EXPECT_GT(drawings, 5);
  EXPECT_GT(boxes, 30);
  RecordProperty("drawings", drawings);
  RecordProperty("shapes", shapes);
}

// The texts of the points of a diagram sent as its semantic model, one per
// point object (the bullet prefixes left out).
struct PointTexts {
  HostFunctionTable table{};
  std::vector<std::u16string> texts;
  int pointDepth = 0, bulletDepth = 0, diagrams = 0;
  bool unbalanced = false;

  PointTexts() {
    table.context1 = this;
    table.HostBeginObject = [](uint32_t code, uint32_t, const void*, void* c, void*) -> uint32_t {
      auto* t = static_cast<PointTexts*>(c);
      if (code == 0x202C0010) ++t->diagrams;
      if (code == 0x00340000) ++t->bulletDepth;
      // Only the outermost point object starts a text; a point nested in it adds to the same one.
      if (code == 0x002E0014 && t->pointDepth++ == 0) t->texts.emplace_back();
      return 0;
    };
    table.HostEndObject = [](uint32_t code, uint32_t, void* c, void*) -> uint32_t {
      auto* t = static_cast<PointTexts*>(c);
      if (code == 0x00340000 && --t->bulletDepth < 0) t->unbalanced = true;
      if (code == 0x002E0014 && --t->pointDepth < 0) t->unbalanced = true;
      return 0;
    };
    table.HostPutChars = [](const char16_t* chars, uint32_t n, uint32_t, void* c, void*) -> uint32_t {
      static_cast<PointTexts*>(c)->Add(chars, n);
      return 0;
    };
    // Characters may also come through a buffer lent to the sender; they count as text once they
    // are committed.
    table.HostGetCharBuffer = [](char16_t** buffer, uint32_t n, void* c, void*) -> uint32_t {
      auto* t = static_cast<PointTexts*>(c);
      t->buffer.assign(n, 0);
      *buffer = t->buffer.data();
      return 0;
    };
    table.HostCommitCharBuffer = [](uint32_t n, uint32_t, void* c, void*) -> uint32_t {
      auto* t = static_cast<PointTexts*>(c);
      // The committed length is cut to the size of the buffer that was lent.
      t->Add(t->buffer.data(), n < t->buffer.size() ? n : static_cast<uint32_t>(t->buffer.size()));
      return 0;
    };
  }
  void Add(const char16_t* chars, uint32_t n) {
    if (pointDepth > 0 && bulletDepth == 0 && !texts.empty()) texts.back().append(chars, n);
  }
  std::vector<char16_t> buffer;
};

// The texts of a road without the empty ones, and with the one space that
// stands for an empty run dropped at the ends.
std::vector<std::string> NonEmpty(const std::vector<std::u16string>& texts) {
  // Each text is trimmed on a copy, so " a " gives "a" and a lone space disappears.
  std::vector<std::string> out;
  for (std::u16string t : texts) {
    while (!t.empty() && t.back() == u' ') t.pop_back();
    while (!t.empty() && t.front() == u' ') t.erase(t.begin());
    if (!t.empty()) out.push_back(Utf8(t));
  }
  return out;
}

// The package's members without the drawing parts of diagrams, zipped in
// memory.
std::string WithoutDrawings(const std::string& path, int* removed) {
  // Relationship members stay in the copy; just the drawing parts are counted and left out.
  zavtest::Archive archive(path);
  std::vector<std::pair<std::string, std::string>> members;
  *removed = 0;
  for (const std::string& name : archive.Names()) {
    if (name.find("diagrams/drawing") != std::string::npos && name.find("_rels") == std::string::npos) {
      ++*removed;
      continue;
    }
    std::string bytes;
    if (archive.Read(name, &bytes)) members.emplace_back(name, bytes);
  }
  return zavtest::BuildZip(members);
}

// Every corpus diagram with drawing shapes, sent again from a copy of its
// package without drawing parts, reaches the host as its model: the same
// texts, in the same order, as its drawing's shapes gave.
TEST(DgmDrawingCorpus, BothRoadsSendTheSameTexts) {
  const std::vector<std::string> docs = dgmtest::DiagramDocuments();
  if (docs.empty()) GTEST_SKIP() << "no corpus at " << ZAV_SHARED_DIR;
  int compared = 0, texts = 0;
  for (const OracleFrame& of : Oracle(docs)) {
    if (of.shapes.empty()) continue;
    const std::string where = of.package + " " + of.source + " #" + std::to_string(of.index);
    SCOPED_TRACE(where);
    Trace drawn;
    {
      const zavtest::CorpusPackage package(of.package);
      ASSERT_TRUE(package.Opened());
      EXPECT_TRUE(SendFrame(package.pkg(), of, drawn.table));
    }

    int removed = 0;
    std::string bytes = WithoutDrawings(of.package, &removed);
    // With nothing removed, the second pass would take the same road as the first and prove
    // nothing.
    ASSERT_GT(removed, 0);
    PointTexts model;
    {
      const zavtest::CorpusPackage package(of.package + " without drawings", std::move(bytes));
      ASSERT_TRUE(package.Opened());
      EXPECT_TRUE(SendFrame(package.pkg(), of, model.table, false));
    }

    EXPECT_EQ(model.diagrams, 1);
    EXPECT_FALSE(model.unbalanced);
    std::vector<std::u16string> shapeTexts;
    for (const Sent& s : drawn.shapes) shapeTexts.push_back(s.text);
    // Empty texts go from both lists first, so shapes and points without text cannot shift the
    // order compared.
    const std::vector<std::string> a = NonEmpty(shapeTexts), b = NonEmpty(model.texts);
    EXPECT_EQ(b, a);
    texts += static_cast<int>(a.size());
    ++compared;
  }
  // Guards against a run that compared too little to mean anything.
  EXPECT_GT(compared, 5);
  EXPECT_GT(texts, 20);
  RecordProperty("diagrams", compared);
  RecordProperty("texts", texts);
}

}  // namespace
